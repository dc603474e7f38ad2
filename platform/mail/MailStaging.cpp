/*
 * Writes a message's attachments as owner-only files into a fresh folder under the temporary area,
 * and clears such folders left by earlier runs. newFolder picks a name made of the mail- prefix
 * and a random UUID. stage creates that folder and writes each attachment through write, which
 * either stores the given bytes or copies the file at the attachment's path. Any failure removes
 * the whole folder, so a Result either lists every file or carries an error and no files.
 * removeLeftovers finds folders by the same prefix.
 */
#include "mail/MailStaging.h"

#include "foundation/FileOps.h"
#include "foundation/FileStream.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sys/stat.h>

namespace mail {

namespace {
const QString kPrefix = QStringLiteral("mail-");
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// One attachment into `target`, readable by the owner only from the moment it exists.
bool write(const MailAttachment& attachment, const QString& target, QString* error) {
    QFile out(target);
    // NewOnly makes the open fail if the name already exists, so an existing file is never
    // overwritten, and the owner-only permissions apply at creation.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile)) {
        *error = out.errorString();
        return false;
    }
    if (attachment.path.isEmpty()) {
        // A short write counts as failure: if 10 bytes are asked for and 7 are written, the
        // attachment fails.
        if (out.write(attachment.data) != attachment.data.size()) {
            *error = out.errorString();
            return false;
        }
        return true;
    }
    QFile in(attachment.path);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("\"%1\" cannot be read: %2").arg(attachment.fileName, in.errorString());
        return false;
    }
    return fnd::FileStream::copy(in, out, error);
}
} // namespace

QString MailStaging::newFolder() {
    return fnd::FileOps::appendingPathComponent(fnd::Paths::tmp(),
                                                kPrefix + QUuid::createUuid().toString(QUuid::Id128));
}

MailStaging::Result MailStaging::stage(const QString& folder, const QList<MailAttachment>& attachments) {
    Result result;
    result.folder = folder;
    // Made owner-only at once: no moment in which others could look in.
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0) {
        result.error =
            QStringLiteral("The attachments could not be prepared: %1").arg(qt_error_string(errno));
        return result;
    }
    for (const MailAttachment& attachment : attachments) {
        const auto target = fnd::FileOps::childPath(
            folder,
            fnd::FileOps::firstFreeName(folder, attachment.fileName.isEmpty() ? QStringLiteral("Attachment")
                                                                              : attachment.fileName));
        QString error;
        // childPath gives no path when the chosen name cannot become a child of the folder, and
        // that fails the whole stage just like a write error.
        if (!target)
            error = QStringLiteral("\"%1\" cannot be used as an attachment's name.").arg(attachment.fileName);
        else if (write(attachment, *target, &error))
            result.files << *target;
        if (!error.isEmpty()) {
            // The folder goes with everything already written, so a failed stage leaves no partial
            // attachments behind.
            fnd::FileOps::removeRecursively(folder);
            result.files.clear();
            result.error = QStringLiteral("The attachments could not be prepared: %1").arg(error);
            return result;
        }
    }
    return result;
}

void MailStaging::removeLeftovers() {
    const QDir tmp(fnd::Paths::tmp());
    for (const QString& name : tmp.entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden))
        fnd::FileOps::removeRecursively(tmp.filePath(name));
}

} // namespace mail
