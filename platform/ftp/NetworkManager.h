#pragma once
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

    // Copies a local file to the temporary folder under its own name, replacing
    // an older copy, and answers the copy's path (empty when it cannot be made).
    static QString pathForTestImage(const QString& path);

    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

private:
    NetworkManager() = default;
};

} // namespace ftp
