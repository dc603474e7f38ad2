#pragma once
#include <QString>

namespace ftp {

// Log-in of a stream. An empty user name logs in anonymously; the password is
// then ignored. Handed to curl as options only, never put in an address or a log.
struct FtpCredentials {
    QString userName;
    QString password;

    bool isAnonymous() const { return userName.isEmpty(); }
};

} // namespace ftp
