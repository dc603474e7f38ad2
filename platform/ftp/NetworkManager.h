#pragma once
#include "ftp/FtpEntry.h"

#include <QString>
#include <QUrl>

namespace ftp {

// The FTP service object the screens share: address forming.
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

    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

  private:
    NetworkManager() = default;
};

} // namespace ftp
