#include "ftp/NetworkManager.h"

#include <QRegularExpression>

namespace ftp {

namespace {

bool holdsLineBreakOrNul(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// A single replace pass can leave doubles: "a///b" becomes "a//b", so it repeats until none
// remain, giving "a/b".
QString collapseSlashes(QString text) {
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    return text;
}

} // namespace

NetworkManager& NetworkManager::sharedInstance() {
    static NetworkManager instance;
    return instance;
}

QUrl NetworkManager::smartURLForString(const QString& text) const {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || holdsLineBreakOrNul(trimmed))
        return {};

    // A typed scheme: "ftp://" (any case) is dropped, any other gives no address.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    if (const auto match = scheme.match(trimmed); match.hasMatch()) {
        if (match.captured(1).compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0)
            return {};
        trimmed = trimmed.mid(match.capturedLength());
    }
    // Collapsing after the scheme is cut keeps its own "//" untouched; the second trim removes
    // spaces the cut exposed.
    trimmed = collapseSlashes(trimmed).trimmed();
    if (trimmed.isEmpty())
        return {};

    // Everything before the first "/" is the authority; text without "/" gives an address with no
    // path.
    const qsizetype slash = trimmed.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? trimmed : trimmed.left(slash);
    const QString path = slash < 0 ? QString() : trimmed.mid(slash + 1);
    if (authority.isEmpty() || authority.contains(QLatin1Char('@')))
        return {};

    QByteArray encodedPath;
    // Each segment is encoded on its own, keeping ":". A trailing "/" leaves an empty last
    // segment, so "host/a b/" gives the path "/a%20b/".
    if (slash >= 0) {
        const QStringList segments = path.split(QLatin1Char('/'));
        for (qsizetype i = 0; i < segments.size(); ++i) {
            encodedPath += '/';
            encodedPath += QUrl::toPercentEncoding(segments[i], ":");
        }
    }

    const QUrl url(QStringLiteral("ftp://") + authority + QString::fromLatin1(encodedPath), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("ftp") ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

QUrl NetworkManager::urlForEntry(const QUrl& folderUrl, const FtpEntry& entry) {
    const QByteArray& name = entry.rawName;
    if (!folderUrl.isValid() || folderUrl.scheme() != QLatin1String("ftp") || name.isEmpty() || name == "." ||
        name == ".." || name.contains('/') || name.contains('\r') || name.contains('\n') ||
        name.contains('\0'))
        return {};
    QByteArray path = folderUrl.path(QUrl::FullyEncoded).toLatin1();
    if (!path.endsWith('/'))
        path += '/';
    // Each byte outside the unreserved set is escaped, so a non-UTF-8 byte such as 0xE9 goes out
    // as "%E9".
    path += name.toPercentEncoding();
    if (!entry.isFile())
        path += '/';
    QUrl url = folderUrl;
    url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace ftp
