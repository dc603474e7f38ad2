#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

// A legacy encrypted-data format, kept so old files can be read: AES-256 on each 16-byte
// block alone (ECB), the key the passphrase's UTF-8 bytes (at most 32) padded with zero
// bytes, the last block padded with spaces that decryption keeps. It has no salt, no IV
// and no integrity check: it is a file format, not protection.
class DataAES {
  public:
    static QByteArray AESEncryptWithPassphrase(const QByteArray& data, const QString& passphrase);
    // Whole blocks only; a trailing partial block is dropped.
    static QByteArray AESDecryptWithPassphrase(const QByteArray& data, const QString& passphrase);
};

// The file variants, block by block. Errors: domain "AES Encryption", code 1000, with
// "description" the localized "File Open Error" or "File write error".
struct AESError {
    QString domain;
    int code = 0;
    QString description;
};

class FileManagerAES {
  public:
    // These read and write whole files where they are called: off the GUI thread only.
    static bool AESEncryptFileToFileUsingPassphraseError(const QString& source, const QString& destination,
                                                         const QString& passphrase, AESError* error);
    // Stops at the first incomplete block and still answers true (the format has no length).
    static bool AESDecryptFileToFileUsingPassphraseError(const QString& source, const QString& destination,
                                                         const QString& passphrase, AESError* error);

    // The same on a worker thread: `done` gets the outcome on the GUI thread, and is dropped
    // when `receiver` has gone by then (the file is still written whole or not at all).
    using Done = std::function<void(bool ok, const AESError& error)>;
    static void encryptFileInBackground(const QString& source, const QString& destination,
                                        const QString& passphrase, QObject* receiver, Done done);
    static void decryptFileInBackground(const QString& source, const QString& destination,
                                        const QString& passphrase, QObject* receiver, Done done);
};
