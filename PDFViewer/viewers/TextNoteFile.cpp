/*
 * Reads a note into a status-tagged result and writes one back as UTF-8. read tries strict UTF-8
 * first and, on any invalid sequence, returns a Windows-1252 reading marked NotUtf8 so the caller
 * can keep it from being saved; write encodes the text and passes the bytes to
 * FileOps::writeAtomically.
 */
#include "viewers/TextNoteFile.h"

#include "foundation/FileOps.h"

#include <QFile>
#include <QStringDecoder>

TextNoteFile::ReadResult TextNoteFile::read(const QString& path) {
    ReadResult result;
    QFile file(path);
    // An absent file is not an error: the result is Missing with empty text.
    if (!file.exists()) {
        result.status = ReadResult::Status::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadResult::Status::Unreadable;
        result.error = file.errorString();
        return result;
    }
    const QByteArray data = file.readAll();
    // readAll can stop partway; a device error here means the text would be incomplete.
    if (file.error() != QFileDevice::NoError) {
        result.status = ReadResult::Status::Unreadable;
        result.error = file.errorString();
        return result;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A leading byte-order mark is dropped by the decoder.
    QString text = decoder.decode(data);
    if (decoder.hasError()) {
        result.status = ReadResult::Status::NotUtf8;
        QStringDecoder western("windows-1252", QStringDecoder::Flag::Stateless);
        // Without that table (a build without ICU), Latin-1 still reads most of it.
        result.text = western.isValid() ? western.decode(data) : QString::fromLatin1(data);
        return result;
    }
    result.text = std::move(text);
    return result;
}

TextNoteFile::WriteResult TextNoteFile::write(const QString& path, const QString& text) {
    WriteResult result;
    QString error;
    if (!fnd::FileOps::writeAtomically(path, text.toUtf8(), &error)) {
        result.ok = false;
        // A failure that comes back without an error text still gets a message a user can read.
        result.error = error.isEmpty() ? QStringLiteral("The file could not be written.") : error;
    }
    return result;
}
