/*
 * Runs a fake Dropbox service on one loopback port, backed by a temporary folder of real files and
 * a spool folder for request bodies. Requests arrive through the FakeHttpServer handler and go to
 * handle(). handle() answers the PKCE authorize page and the token endpoint itself, then checks
 * the Content-Type, the argument (a Dropbox-API-Arg header for content endpoints, a JSON body
 * otherwise) and the bearer token. It then dispatches to listing, download, upload or
 * upload-session code, which read and write the files under root() directly. Tokens, codes,
 * sessions and revisions live in shared sets and hashes. One serial counter numbers tokens, codes
 * and sessions alike.
 */
#include "support/fakes/FakeDropboxServer.h"

#include "cloud/DropboxSession.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrlQuery>

namespace {

// Formats a time as UTC to the second with a trailing Z, the form used for client_modified and
// server_modified.
QString stamp(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

// JSON for a response header: non-ASCII characters escaped, as the service does.
QByteArray headerSafe(const QJsonObject& o) {
    const QString json = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    QByteArray out;
    for (const QChar c : json)
        out += c.unicode() < 0x7f
                   ? QByteArray(1, char(c.unicode()))
                   : QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toLatin1();
    return out;
}

// A header argument must be plain ASCII (escaped JSON).
std::optional<QJsonObject> headerArg(const FakeHttpRequest& r) {
    // Mirrors headerSafe: any byte at or above 0x7f fails the call, so a client must escape
    // non-ASCII characters itself rather than send raw UTF-8.
    const QByteArray raw = r.header("dropbox-api-arg");
    for (const char c : raw)
        if (uchar(c) >= 0x7f)
            return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Builds a Dropbox-style union value: tagged("path", "path", tagged("not_found")) gives
// {".tag":"path","path":{".tag":"not_found"}}. An empty innerKey leaves only the tag.
QJsonObject tagged(const QString& tag, const QString& innerKey = {}, const QJsonObject& inner = {}) {
    QJsonObject o{{QStringLiteral(".tag"), tag}};
    if (!innerKey.isEmpty())
        o.insert(innerKey, inner);
    return o;
}

// The 409 answer for a missing or malformed path, shared by listing and download.
FakeHttpResponse notFound() {
    return FakeDropboxServer::apiError(
        409, QStringLiteral("path/not_found/"),
        tagged(QStringLiteral("path"), QStringLiteral("path"), tagged(QStringLiteral("not_found"))));
}

// A cursor is base64url of compact JSON holding the folder path and the index of the next entry.
// continue decodes it, so the server keeps no listing state between pages.
QString cursorFor(const QString& path, int offset) {
    return QString::fromLatin1(
        QJsonDocument(QJsonObject{{QStringLiteral("p"), path}, {QStringLiteral("o"), offset}})
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

// Both folders sit inside m_dir, so everything written during a test goes away when the server is
// destroyed.
FakeDropboxServer::FakeDropboxServer(const QString& appKey) : m_appKey(appKey) {
    m_root = m_dir.path() + QStringLiteral("/files");
    m_spool = m_dir.path() + QStringLiteral("/spool");
    QDir().mkpath(m_root);
    QDir().mkpath(m_spool);
    // Large request bodies are spooled into m_spool. The upload code then renames those spool
    // files into place instead of copying them.
    m_http.spoolDir = m_spool;
    m_http.handler = [this](FakeHttpRequest& r) { return handle(r); };
    // Chunks of an upload session go straight onto the session's file when the offset fits.
    m_http.bodyTarget = [this](const FakeHttpRequest& r) {
        // Only append_v2 and finish may write into a session file. Every other request keeps its
        // body in memory or in the spool.
        if (r.path != "/2/files/upload_session/append_v2" && r.path != "/2/files/upload_session/finish")
            return QString();
        const auto arg = headerArg(r);
        const QJsonObject cursor = arg ? arg->value(QStringLiteral("cursor")).toObject() : QJsonObject();
        // An unknown session id yields an empty path, and an empty path leaves the body where it
        // would normally go.
        const QString staging = m_sessions.value(cursor.value(QStringLiteral("session_id")).toString());
        // The body is written straight onto the session file only if the cursor offset equals the
        // file's current size. On a mismatch it goes elsewhere, and uploadSession then answers
        // incorrect_offset.
        if (staging.isEmpty() ||
            QFileInfo(staging).size() != qint64(cursor.value(QStringLiteral("offset")).toDouble()))
            return QString();
        return staging;
    };
}

// Fails if the temporary directory could not be created or no port could be bound. Call it before
// baseUrl() is used.
bool FakeDropboxServer::start() {
    return m_dir.isValid() && m_http.listen();
}

// The authorize page, the RPC endpoints and the content endpoints all share the one server
// address.
void FakeDropboxServer::configure(DropboxSession& session) const {
    session.authorizeEndpoint = baseUrl().resolved(QUrl(QStringLiteral("/oauth2/authorize")));
    session.apiBase = baseUrl();
    session.contentBase = baseUrl();
}

// Builds Dropbox's error shape: a slash-separated error_summary next to a structured error union.
FakeHttpResponse FakeDropboxServer::apiError(int status, const QString& summary, const QJsonObject& error) {
    return FakeHttpResponse::json(
        status, {{QStringLiteral("error_summary"), summary}, {QStringLiteral("error"), error}});
}

// Access tokens carry the serial and the current milliseconds, so no two are alike even across
// servers. m_serial is also consumed by codes and sessions, so the numbers in tokens are not
// consecutive.
QString FakeDropboxServer::issue(QString* refresh) {
    ++m_serial;
    const QString access =
        QStringLiteral("sl.access-%1-%2").arg(m_serial).arg(QDateTime::currentMSecsSinceEpoch());
    m_access.insert(access);
    // Refresh tokens are issued only when asked for. The refresh grant passes nullptr and keeps
    // the old refresh token valid.
    if (refresh) {
        *refresh = QStringLiteral("refresh-%1").arg(m_serial);
        m_refresh.insert(*refresh);
    }
    return access;
}

// Issues a pair through the same path as the token endpoint, so the refresh token works with
// grant_type=refresh_token.
QString FakeDropboxServer::grantTokens(QString* refreshToken) {
    QString refresh;
    const QString access = issue(&refresh);
    if (refreshToken)
        *refreshToken = refresh;
    return access;
}

// Expired tokens are remembered apart from unknown ones, so handle() can answer
// expired_access_token for them and invalid_access_token for everything else.
void FakeDropboxServer::expireAccessTokens() {
    m_expired.unite(m_access);
    m_access.clear();
}

// Only refresh tokens are dropped. Access tokens already issued keep working until they expire or
// are revoked.
void FakeDropboxServer::revokeRefreshTokens() {
    m_refresh.clear();
}

// Plays the browser: the authorize URL is answered in-process, without going through HTTP or being
// logged in calls.
QUrl FakeDropboxServer::visitAuthorize(const QUrl& authorizeUrl) {
    FakeHttpRequest r;
    r.method = "GET";
    r.path = authorizeUrl.path().toUtf8();
    r.query = authorizeUrl.query(QUrl::FullyEncoded).toUtf8();
    // Only the path and query are used; the URL's host and port are ignored.
    const FakeHttpResponse answer = authorize(r);
    for (const auto& [name, value] : answer.headers)
        if (name == "Location")
            return QUrl::fromEncoded(value);
    // An empty URL means there was no redirect. That happens on a 400, or when no redirect_uri was
    // given and the code went to shownCode.
    return {};
}

// Refuses a visit unless it names this app key, asks for a code and carries an S256 PKCE
// challenge. A plain challenge or a missing one is a 400.
FakeHttpResponse FakeDropboxServer::authorize(const FakeHttpRequest& request) {
    const QUrlQuery q(QString::fromUtf8(request.query));
    const auto value = [&q](const char* k) { return q.queryItemValue(QLatin1String(k), QUrl::FullyDecoded); };
    if (value("client_id") != m_appKey || value("response_type") != QLatin1String("code") ||
        value("code_challenge_method") != QLatin1String("S256") || value("code_challenge").isEmpty())
        return FakeHttpResponse::text(400, "bad authorize request");
    // The service's desktop paths: back to a loopback address, or the code shown on the page.
    const QUrl back(value("redirect_uri"));
    if (!back.isEmpty() && (back.scheme() != QLatin1String("http") ||
                            back.host() != QLatin1String("127.0.0.1") || back.port() <= 0))
        return FakeHttpResponse::text(400, "redirect_uri not registered");
    QUrlQuery answer;
    if (denyAuthorize) {
        answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        answer.addQueryItem(QStringLiteral("error_description"),
                            QStringLiteral("The user chose not to give access"));
    } else {
        // Each code stores the challenge and redirect it was issued for, so token() can check both
        // when the code is exchanged.
        const QString code = QStringLiteral("code-%1").arg(++m_serial);
        m_codes.insert(code, {value("code_challenge"), value("redirect_uri")});
        // With no redirect_uri the code is shown on an HTML page and also kept in shownCode, so a
        // test can type it in as a user would.
        if (back.isEmpty()) {
            shownCode = code;
            return FakeHttpResponse::text(200, "<html><body><p>Paste this code into the app:</p><code>" +
                                                   code.toUtf8() + "</code></body></html>");
        }
        answer.addQueryItem(QStringLiteral("code"), code);
    }
    // The state is echoed back to the redirect, both on a grant and on a denial.
    answer.addQueryItem(QStringLiteral("state"),
                        QString::fromLatin1(QUrl::toPercentEncoding(value("state"))));
    QUrl location = back;
    location.setQuery(answer);
    FakeHttpResponse r = FakeHttpResponse::text(302, "");
    r.header("Location", location.toEncoded());
    return r;
}

// Requires a form-encoded body and this app key. No client secret is checked, as fits a PKCE
// client.
FakeHttpResponse FakeDropboxServer::token(const FakeHttpRequest& request) {
    if (!request.header("content-type").startsWith("application/x-www-form-urlencoded"))
        return FakeHttpResponse::text(400, "bad content type");
    const QUrlQuery q(QString::fromUtf8(request.body));
    const auto value = [&q](const char* k) { return q.queryItemValue(QLatin1String(k), QUrl::FullyDecoded); };
    const auto invalid = [](const char* why) {
        return FakeHttpResponse::json(400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")},
                                            {QStringLiteral("error_description"), QLatin1String(why)}});
    };
    if (value("client_id") != m_appKey)
        return invalid("unknown client");
    QString refresh;
    if (value("grant_type") == QLatin1String("authorization_code")) {
        // take() spends the code even when a later check fails, so a second exchange answers "code
        // doesn't exist".
        const auto grant = m_codes.take(value("code"));
        // An unknown code yields a default grant with an empty challenge, which is how absence is
        // detected here.
        if (grant.challenge.isEmpty())
            return invalid("code doesn't exist or has expired");
        // The verifier must hash to the stored challenge: SHA-256, then base64url with the
        // trailing '=' dropped, as PKCE S256 requires.
        const QByteArray digest =
            QCryptographicHash::hash(value("code_verifier").toLatin1(), QCryptographicHash::Sha256);
        if (digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) !=
            grant.challenge.toLatin1())
            return invalid("invalid code verifier");
        // The redirect must match the one used at authorize. If neither request had one, both are
        // empty and match.
        if (value("redirect_uri") != grant.redirectUri)
            return invalid("redirect_uri mismatch");
        const QString access = issue(&refresh);
        return FakeHttpResponse::json(200, {{QStringLiteral("access_token"), access},
                                            {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                            {QStringLiteral("expires_in"), 14400},
                                            {QStringLiteral("refresh_token"), refresh},
                                            {QStringLiteral("account_id"), accountId()},
                                            {QStringLiteral("uid"), QStringLiteral("12345")}});
    }
    // A refresh token can be used any number of times until revokeRefreshTokens(). The answer
    // carries a new access token but no new refresh token.
    if (value("grant_type") == QLatin1String("refresh_token")) {
        if (!m_refresh.contains(value("refresh_token")))
            return invalid("refresh token is invalid");
        return FakeHttpResponse::json(200, {{QStringLiteral("access_token"), issue(nullptr)},
                                            {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                            {QStringLiteral("expires_in"), 14400}});
    }
    return FakeHttpResponse::json(400, {{QStringLiteral("error"), QStringLiteral("unsupported_grant_type")}});
}

// Maps an API path onto the disk. "" is the root, and any other path must start with '/', must not
// end with one, and must not contain empty, "." or ".." segments. For example "/a/b" becomes
// root()+"/a/b", while "/", "/a/" and "/a/../b" yield nullopt.
std::optional<QString> FakeDropboxServer::localPath(const QString& remote) const {
    if (remote.isEmpty())
        return m_root;
    if (!remote.startsWith(QLatin1Char('/')) || remote.endsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList parts = remote.mid(1).split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
    return m_root + remote;
}

// Builds the JSON for one entry from the file on disk. `local` must lie below m_root, since its
// remote path is found by cutting off the root prefix.
QJsonObject FakeDropboxServer::metadata(const QString& local) const {
    const QFileInfo info(local);
    const QString remote = local.mid(m_root.size());
    // The id is an MD5 of the remote path, so it stays the same across listings but changes when
    // an item is renamed or moved.
    QJsonObject o{
        {QStringLiteral(".tag"), info.isDir() ? QStringLiteral("folder") : QStringLiteral("file")},
        {QStringLiteral("name"), info.fileName()},
        {QStringLiteral("id"),
         QStringLiteral("id:") +
             QString::fromLatin1(QCryptographicHash::hash(remote.toUtf8(), QCryptographicHash::Md5).toHex())},
        {QStringLiteral("path_lower"), remote.toLower()},
        {QStringLiteral("path_display"), remote}};
    // Only files get times, size and rev; folders carry just tag, name, id and paths.
    if (!info.isDir()) {
        o.insert(QStringLiteral("client_modified"), stamp(info.lastModified()));
        o.insert(QStringLiteral("server_modified"), stamp(info.lastModified()));
        // listedSizes lets a test report a size other than the one on disk, keyed by the remote
        // path.
        o.insert(QStringLiteral("size"), listedSizes.value(remote, QJsonValue(info.size())));
        // The rev is the first 12 hex digits of a SHA-1 over path, size and modification time, so
        // rewriting a file normally gives it a new rev.
        const QString rev = QString::fromLatin1(
            QCryptographicHash::hash(remote.toUtf8() + QByteArray::number(info.size()) +
                                         QByteArray::number(info.lastModified().toMSecsSinceEpoch()),
                                     QCryptographicHash::Sha1)
                .toHex()
                .left(12));
        // Every rev handed out is remembered, so download can later resolve "rev:<rev>" even if
        // the path has since changed.
        m_revs.insert(rev, local);
        o.insert(QStringLiteral("rev"), rev);
    }
    return o;
}

// The order matters: authorize and token are matched before any argument or bearer check, since
// they use neither.
FakeHttpResponse FakeDropboxServer::handle(FakeHttpRequest& request) {
    if (request.path == "/oauth2/authorize" && request.method == "GET")
        return authorize(request);
    if (request.method != "POST")
        return FakeHttpResponse::text(405, "method not allowed");
    if (request.path == "/oauth2/token")
        return token(request);

    const QByteArray endpoint = request.path;
    // Content endpoints are download and everything under /2/files/upload, sessions included. They
    // take their argument from the Dropbox-API-Arg header and leave the body free for file data.
    const bool content = endpoint == "/2/files/download" || endpoint.startsWith("/2/files/upload");
    std::optional<QJsonObject> arg;
    if (content) {
        arg = headerArg(request);
        if (!arg)
            return FakeHttpResponse::text(400, "Error in call: bad Dropbox-API-Arg header");
        const QByteArray type = request.header("content-type");
        // An upload must be exactly application/octet-stream. A download may use any type except a
        // form.
        if (endpoint != "/2/files/download" && type != "application/octet-stream")
            return FakeHttpResponse::text(400, "Bad HTTP \"Content-Type\" header");
        if (type.startsWith("application/x-www-form-urlencoded"))
            return FakeHttpResponse::text(400, "Bad HTTP \"Content-Type\" header");
    } else {
        if (!request.header("content-type").startsWith("application/json"))
            return FakeHttpResponse::text(400, "Bad HTTP \"Content-Type\" header");
        arg = request.json();
    }
    // Every call that gets past the content checks is logged, before the token check, so calls
    // also holds calls later refused for a bad or expired token.
    calls << QString::fromUtf8(endpoint) + QLatin1Char(' ') + arg->value(QStringLiteral("path")).toString();

    // Tokens: the header only, never in a URL.
    const QByteArray auth = request.header("authorization");
    // Only the Authorization header is read. A missing header or a non-Bearer scheme gives an
    // empty string, which never matches.
    const QString bearer = auth.startsWith("Bearer ") ? QString::fromUtf8(auth.mid(7)) : QString();
    if (m_expired.contains(bearer))
        return apiError(401, QStringLiteral("expired_access_token/"),
                        tagged(QStringLiteral("expired_access_token")));
    if (!m_access.contains(bearer))
        return apiError(401, QStringLiteral("invalid_access_token/"),
                        tagged(QStringLiteral("invalid_access_token")));
    // The hook sees only calls that passed authentication, with the endpoint and its decoded
    // argument. A returned answer replaces the normal one.
    if (intercept)
        if (auto answer = intercept(endpoint, *arg))
            return *answer;

    if (endpoint == "/2/auth/token/revoke") {
        ++m_revokes;
        // A revoked token is just dropped, so using it later gives invalid_access_token rather
        // than expired_access_token.
        m_access.remove(bearer);
        return FakeHttpResponse::json(200, {});
    }
    if (endpoint == "/2/files/list_folder") {
        const QString path = arg->value(QStringLiteral("path")).toString();
        // As the service does, "/" is refused; the root must be named as "".
        if (path == QLatin1String("/"))
            return FakeHttpResponse::text(400,
                                          "Specify the root folder as an empty string rather than as \"/\".");
        return listFolder(path, 0);
    }
    if (endpoint == "/2/files/list_folder/continue") {
        const QJsonObject cursor =
            QJsonDocument::fromJson(
                QByteArray::fromBase64(arg->value(QStringLiteral("cursor")).toString().toLatin1(),
                                       QByteArray::Base64UrlEncoding))
                .object();
        // A cursor that doesn't decode to a JSON object gives an empty object and the reset error.
        if (cursor.isEmpty())
            return apiError(409, QStringLiteral("reset/"), tagged(QStringLiteral("reset")));
        return listFolder(cursor.value(QStringLiteral("p")).toString(),
                          cursor.value(QStringLiteral("o")).toInt());
    }
    if (endpoint == "/2/files/download")
        return download(request, *arg);
    if (endpoint == "/2/files/upload")
        return upload(request, *arg, QString());
    if (endpoint.startsWith("/2/files/upload_session/"))
        return uploadSession(endpoint, request, *arg);
    return FakeHttpResponse::text(404, "unknown endpoint");
}

// Reads the folder afresh on each page, so changes made between pages shift the offsets the cursor
// holds.
FakeHttpResponse FakeDropboxServer::listFolder(const QString& path, int offset) {
    const auto local = localPath(path);
    if (!local || !QFileInfo(*local).isDir())
        return notFound();
    // Hidden entries are included. Entries are sorted by name, which keeps page boundaries stable
    // while nothing changes.
    const QFileInfoList all =
        QDir(*local).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // With pageSize 2 and 5 entries, offset 0 gives entries 0-1 with cursor offset 2 and has_more
    // true; offset 4 gives entry 4 and has_more false. A pageSize of 0 or less returns everything
    // at once.
    const int end = pageSize > 0 ? std::min<int>(offset + pageSize, int(all.size())) : int(all.size());
    QJsonArray entries;
    for (int i = offset; i < end; ++i)
        entries.append(metadata(all[i].filePath()));
    return FakeHttpResponse::json(200, {{QStringLiteral("entries"), entries},
                                        {QStringLiteral("cursor"), cursorFor(path, end)},
                                        {QStringLiteral("has_more"), end < all.size()}});
}

FakeHttpResponse FakeDropboxServer::download(const FakeHttpRequest& request, const QJsonObject& arg) {
    const QString path = arg.value(QStringLiteral("path")).toString();
    // "rev:" paths are looked up among revisions handed out by metadata(). An unknown rev yields
    // an empty path, which the next check refuses.
    std::optional<QString> local = path.startsWith(QLatin1String("rev:"))
                                       ? std::optional<QString>(m_revs.value(path.mid(4)))
                                       : localPath(path);
    if (!local || local->isEmpty() || !QFileInfo(*local).isFile())
        return notFound();
    FakeHttpResponse r;
    r.bodyFile = *local;
    // "Range: bytes=a-b" (b optional) gives that part with 206.
    const QByteArray range = request.header("range");
    // Every download is logged with its raw Range header, which is empty when none was sent.
    ranges << path + QLatin1Char(' ') + QString::fromLatin1(range);
    // For a 10-byte file, "bytes=4-" serves 4-9 as 6 bytes with "bytes 4-9/10". "bytes=3-100" is
    // clipped to 3-9. A first byte at or past 10 gives 416.
    if (range.startsWith("bytes=")) {
        const qint64 size = QFileInfo(*local).size();
        const QList<QByteArray> ends = range.mid(6).split('-');
        const qint64 first = ends.value(0).toLongLong();
        const qint64 last =
            std::min(size - 1, ends.value(1).isEmpty() ? size - 1 : ends.value(1).toLongLong());
        if (first >= size || last < first)
            return FakeHttpResponse::text(416, "range not satisfiable")
                .header("Content-Range", "bytes */" + QByteArray::number(size));
        r.status = 206;
        r.bodyOffset = first;
        r.bodyLength = last - first + 1;
        r.header("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                                      '/' + QByteArray::number(size));
    }
    // The hold applies to every download, ranged or not.
    r.holdAfter = holdDownloadsAfter;
    r.header("Content-Type", "application/octet-stream");
    // The file's metadata goes in a header, escaped to ASCII, because the body is the raw file.
    r.header("Dropbox-API-Result", headerSafe(metadata(*local)));
    return r;
}

// Stores a file at the commit path. `staged` is a finished session file; when it is empty, the
// request body is used instead.
FakeHttpResponse FakeDropboxServer::upload(FakeHttpRequest& request, const QJsonObject& commit,
                                           const QString& staged) {
    const QString path = commit.value(QStringLiteral("path")).toString();
    const auto local = localPath(path);
    // The path must be valid and not the root, and its parent folder must already exist. Folders
    // are never created here.
    if (!local || path.isEmpty() || !QFileInfo(QFileInfo(*local).path()).isDir())
        return apiError(409, QStringLiteral("path/malformed_path/"),
                        tagged(QStringLiteral("path"), QStringLiteral("reason"),
                               tagged(QStringLiteral("malformed_path"))));
    QString target = *local;
    // An existing file is kept. Without autorename the upload fails with a conflict.
    if (QFileInfo::exists(target)) {
        if (!commit.value(QStringLiteral("autorename")).toBool())
            return apiError(
                409, QStringLiteral("path/conflict/file/"),
                tagged(QStringLiteral("path"), QStringLiteral("reason"), tagged(QStringLiteral("conflict"))));
        // The number goes before the last suffix: "/a/report.txt" becomes "report (1).txt", then
        // "report (2).txt", and "x.tar.gz" becomes "x.tar (1).gz".
        const QFileInfo info(*local);
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        for (int n = 1; QFileInfo::exists(target); ++n)
            target = info.path() + QLatin1Char('/') + info.completeBaseName() +
                     QStringLiteral(" (%1)").arg(n) + suffix;
    }
    bool ok;
    // The body comes from one of three places: a staged session file, a spooled body, or memory.
    // The first two are moved by rename, not copied.
    if (!staged.isEmpty()) {
        ok = QFile::rename(staged, target);
    } else if (!request.bodyFile.isEmpty()) {
        // The spool path is cleared, so the request no longer points at a file that now belongs to
        // the account.
        ok = QFile::rename(request.bodyFile, target);
        request.bodyFile.clear();
    } else {
        QFile f(target);
        ok = f.open(QIODevice::WriteOnly) && f.write(request.body) == request.body.size();
    }
    if (!ok)
        return FakeHttpResponse::text(500, "could not store");
    // The upload answer is file metadata without the .tag field.
    QJsonObject meta = metadata(target);
    meta.remove(QStringLiteral(".tag"));
    return FakeHttpResponse::json(200, meta);
}

// start opens a session; append_v2 and finish add a chunk at the cursor's offset, and finish then
// commits the session file through upload().
FakeHttpResponse FakeDropboxServer::uploadSession(const QByteArray& endpoint, FakeHttpRequest& request,
                                                  const QJsonObject& arg) {
    // Adds this request's body to the session file, unless bodyTarget already wrote it there.
    const auto append = [&request](const QString& staging) {
        if (request.appendedTo == staging)
            return true;
        // A first chunk that was spooled becomes the session's file as it is.
        if (!request.bodyFile.isEmpty() && QFileInfo(staging).size() == 0 && QFile::remove(staging) &&
            QFile::rename(request.bodyFile, staging)) {
            request.bodyFile.clear();
            return true;
        }
        // Otherwise the chunk is appended, either from memory or by copying the spool file in 1
        // MiB blocks.
        QFile f(staging);
        if (!f.open(QIODevice::Append))
            return false;
        if (request.bodyFile.isEmpty())
            return f.write(request.body) == request.body.size();
        QFile in(request.bodyFile);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 20);
            if (f.write(block) != block.size())
                return false;
        }
        return true;
    };
    // start is not one of bodyTarget's paths, so its first chunk always arrives in memory or in
    // the spool.
    if (endpoint == "/2/files/upload_session/start") {
        const QString id = QStringLiteral("session-%1").arg(++m_serial);
        const QString staging = m_spool + QLatin1Char('/') + id;
        // Creates the empty session file that append() and later size checks rely on.
        QFile(staging).open(QIODevice::WriteOnly);
        m_sessions.insert(id, staging);
        if (!append(staging))
            return FakeHttpResponse::text(500, "could not store");
        return FakeHttpResponse::json(200, {{QStringLiteral("session_id"), id}});
    }
    // Both append_v2 and finish name their session and offset inside a cursor object.
    const QJsonObject cursor = arg.value(QStringLiteral("cursor")).toObject();
    const QString staging = m_sessions.value(cursor.value(QStringLiteral("session_id")).toString());
    if (staging.isEmpty())
        return apiError(409, QStringLiteral("not_found/"), tagged(QStringLiteral("not_found")));
    // When bodyTarget already appended this chunk, the file has grown by bodySize. That growth is
    // subtracted to get the size before the chunk: with 8 bytes stored and a 4-byte chunk, the
    // file is 12 and have is 8.
    const qint64 have = QFileInfo(staging).size() - (request.appendedTo == staging ? request.bodySize : 0);
    // JSON numbers are doubles, so the offset is read as one. A mismatch reports the offset the
    // server expects.
    if (qint64(cursor.value(QStringLiteral("offset")).toDouble()) != have)
        return apiError(409, QStringLiteral("incorrect_offset/"),
                        QJsonObject{{QStringLiteral(".tag"), QStringLiteral("incorrect_offset")},
                                    {QStringLiteral("correct_offset"), double(have)}});
    if (!append(staging))
        return FakeHttpResponse::text(500, "could not store");
    if (endpoint == "/2/files/upload_session/append_v2")
        return FakeHttpResponse::json(200, {});
    if (endpoint != "/2/files/upload_session/finish")
        return FakeHttpResponse::text(404, "unknown endpoint");
    // The session is forgotten before the commit, so a finish whose upload fails cannot be sent
    // again with the same session.
    m_sessions.remove(cursor.value(QStringLiteral("session_id")).toString());
    return upload(request, arg.value(QStringLiteral("commit")).toObject(), staging);
}
