/*
 * Runs the legacy block format over OpenSSL's EVP interface, for byte arrays and for files.
 * BlockCipher holds one AES-256-ECB context with padding off. The in-memory calls pad or trim the
 * data to whole blocks and run it once. transformFile streams a file through one context, 64 KiB
 * at a time, into a QSaveFile. The background variants run that on a worker through
 * fnd::Background and turn the returned error key into an AESError for `done`.
 */
#include "common/DataAES.h"

#include "foundation/Background.h"
#include "foundation/Localized.h"

#include <QFile>
#include <QSaveFile>
#include <openssl/evp.h>

#include <array>
#include <memory>

namespace {
constexpr int kBlock = 16;

std::array<unsigned char, 32> keyFrom(const QString& passphrase) {
    // Example: the passphrase "abc" gives 3 key bytes followed by 29 zero bytes; anything past 32
    // UTF-8 bytes is cut.
    std::array<unsigned char, 32> key{};
    const QByteArray bytes = passphrase.toUtf8().left(32);
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

// One cipher context for a run of whole blocks, padding off.
class BlockCipher {
  public:
    BlockCipher(const QString& passphrase, bool encrypt) : m_ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free) {
        const auto key = keyFrom(passphrase);
        // m_ok is false if the context could not be made or either setup call fails; run then
        // answers empty.
        m_ok = m_ctx &&
               EVP_CipherInit_ex(m_ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr,
                                 encrypt ? 1 : 0) == 1 &&
               EVP_CIPHER_CTX_set_padding(m_ctx.get(), 0) == 1;
    }
    // `in` holds whole blocks; the answer is as long, or empty on failure.
    QByteArray run(const QByteArray& in) {
        // With padding off, ECB writes exactly as many bytes as it reads, so `out` is sized to the
        // input.
        QByteArray out(in.size(), Qt::Uninitialized);
        int written = 0;
        // Empty input skips the update and gives an empty answer, the same as a failure.
        if (!m_ok ||
            (!in.isEmpty() &&
             EVP_CipherUpdate(m_ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                              reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1))
            return {};
        out.truncate(written);
        return out;
    }

  private:
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> m_ctx;
    bool m_ok = false;
};

QByteArray padded(QByteArray data) {
    // Example: 20 bytes leave a rest of 4, so 12 spaces are added, making 32. A multiple of 16,
    // empty included, stays as it is.
    if (const int rest = int(data.size() % kBlock))
        data.append(QByteArray(kBlock - rest, ' '));
    return data;
}

void setError(AESError* error, const char* key) {
    if (error)
        *error = {QStringLiteral("AES Encryption"), 1000, fnd::Localized::string(QString::fromLatin1(key))};
}

constexpr const char* kOpenError = "File Open Error";
constexpr const char* kWriteError = "File write error";

// The key of the error's text, or nullptr on success. Reads only files and the cipher: it may
// run on any thread.
const char* transformFile(const QString& source, const QString& destination, const QString& passphrase,
                          bool encrypt) {
    QFile in(source);
    // Written beside the destination and moved into place: a failure never leaves half a file.
    QSaveFile out(destination);
    // If either file will not open, the result is the open error; the QSaveFile is never
    // committed, so the destination is untouched.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return kOpenError;
    BlockCipher cipher(passphrase, encrypt);
    // 64 KiB is a multiple of 16, so every full read is whole blocks.
    constexpr qint64 kChunk = 64 * 1024;
    while (true) {
        QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (encrypt)
            chunk = padded(chunk); // only the last chunk can be partial
        else
            chunk.truncate(chunk.size() - chunk.size() % kBlock);
        const QByteArray result = cipher.run(chunk);
        // A short cipher result or a short write both count as a write error; cancelWriting throws
        // away the temporary file.
        if (result.size() != chunk.size() || out.write(result) != result.size()) {
            out.cancelWriting();
            return kWriteError;
        }
        // A chunk shorter than a full read means the end of the file was reached.
        if (!encrypt && chunk.size() < kChunk)
            break; // the first incomplete block ends decryption
    }
    // commit moves the finished file into place; if that fails the result is the write error.
    return out.commit() ? nullptr : kWriteError;
}

bool transformFile(const QString& source, const QString& destination, const QString& passphrase, bool encrypt,
                   AESError* error) {
    const char* problem = transformFile(source, destination, passphrase, encrypt);
    if (problem)
        setError(error, problem);
    return !problem;
}

void transformFileInBackground(const QString& source, const QString& destination, const QString& passphrase,
                               bool encrypt, QObject* receiver, FileManagerAES::Done done) {
    fnd::Background::run(
        receiver, [=] { return transformFile(source, destination, passphrase, encrypt); },
        [done = std::move(done)](const char* problem) {
            // On success `done` gets a default AESError: empty text and code 0.
            AESError error;
            if (problem)
                setError(&error, problem);
            done(!problem, error);
        });
}
} // namespace

QByteArray DataAES::AESEncryptWithPassphrase(const QByteArray& data, const QString& passphrase) {
    return BlockCipher(passphrase, true).run(padded(data));
}

QByteArray DataAES::AESDecryptWithPassphrase(const QByteArray& data, const QString& passphrase) {
    // Example: 35 bytes are cut to 32 before decryption.
    return BlockCipher(passphrase, false).run(data.left(data.size() - data.size() % kBlock));
}

bool FileManagerAES::AESEncryptFileToFileUsingPassphraseError(const QString& source,
                                                              const QString& destination,
                                                              const QString& passphrase, AESError* error) {
    return transformFile(source, destination, passphrase, true, error);
}

bool FileManagerAES::AESDecryptFileToFileUsingPassphraseError(const QString& source,
                                                              const QString& destination,
                                                              const QString& passphrase, AESError* error) {
    return transformFile(source, destination, passphrase, false, error);
}

void FileManagerAES::encryptFileInBackground(const QString& source, const QString& destination,
                                             const QString& passphrase, QObject* receiver, Done done) {
    transformFileInBackground(source, destination, passphrase, true, receiver, std::move(done));
}

void FileManagerAES::decryptFileInBackground(const QString& source, const QString& destination,
                                             const QString& passphrase, QObject* receiver, Done done) {
    transformFileInBackground(source, destination, passphrase, false, receiver, std::move(done));
}
