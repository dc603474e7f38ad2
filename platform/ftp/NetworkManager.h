#pragma once
#include "ftp/FtpEntry.h"

#include <QString>
#include <QUrl>

namespace ftp {

// The FTP service object the screens share: address forming and the local
// copy an upload reads from.
class NetworkManager {
  public:
    static NetworkManager& sharedInstance();

    // Turns host text, or a folder or file address built from it by joining
    // names with "/", into an ftp:// address. Returns an empty QUrl when no
    // address can be formed: empty text, another scheme, a log-in inside the
    // text, a name holding CR, LF or NUL, or no valid host. Doubled slashes
    // collapse; a trailing "/" (a folder) is kept; names are percent-encoded.
    QUrl smartURLForString(const QString& text) const;

    // The address of an entry listed in the folder at `folderUrl`, made from the
    // entry's raw name bytes so names that are not UTF-8 reach the server as
    // listed; ends in "/" for everything but a file. Empty for "." and "..",
    // names holding "/", CR, LF or NUL, or an unusable folder address.
    static QUrl urlForEntry(const QUrl& folderUrl, const FtpEntry& entry);

    // Copies a local file under its own name into the private upload folder,
    // replacing an older copy, and answers the copy's path (empty when it cannot be
    // made). The uploader removes the copy when its file is done.
    static QString pathForTestImage(const QString& path);
    // The owner-only (0700) folder for upload copies, made when missing; empty on failure.
    static QString uploadCopyFolder();

    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

  private:
    NetworkManager() = default;
};

} // namespace ftp
