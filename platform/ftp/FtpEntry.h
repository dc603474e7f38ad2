#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace ftp {

// Type codes of a listing entry (directory-entry types). Everything but
// File counts as a folder in the browsers.
enum FtpEntryType : int {
    FtpEntryTypeUnknown = 0,
    FtpEntryTypeFifo = 1,
    FtpEntryTypeCharDevice = 2,
    FtpEntryTypeFolder = 4,
    FtpEntryTypeBlockDevice = 6,
    FtpEntryTypeFile = 8,
    FtpEntryTypeLink = 10,
    FtpEntryTypeSocket = 12,
};

// One parsed line of a server folder listing.
struct FtpEntry {
    QString kCFFTPResourceName;
    int kCFFTPResourceType = FtpEntryTypeUnknown;
    std::optional<quint64> kCFFTPResourceSize; // none: the line gave no size (DOS folders)
    QDateTime kCFFTPResourceModDate;
    QString kCFFTPResourceOwner;
    int kCFFTPResourceMode = 0;

    // The name exactly as the server sent it, so a name that is not UTF-8 can
    // still be addressed on the server.
    QByteArray rawName;
    // For links: the target after "->" (raw bytes), cut from the name.
    QByteArray linkTarget;

    bool isFile() const { return kCFFTPResourceType == FtpEntryTypeFile; }
};

} // namespace ftp
