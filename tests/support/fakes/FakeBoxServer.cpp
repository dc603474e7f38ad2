/*
 * An in-process fake of the Box API, served by m_http. handle routes each request by path: OAuth
 * authorize, token and revoke, a signed download address, folder records and listings, direct
 * multipart uploads and chunked upload sessions. Files live under a folder of m_dir. m_ids maps
 * numeric ids to paths relative to it, with "0" as the root, and a path gets an id the first time
 * it is listed. Tokens, codes, signed keys, session ids and spool names all draw on the one
 * m_serial counter. Upload bodies can be streamed by body writers to their final place as they
 * arrive; the later handler then only completes the placement.
 */
#include "support/fakes/FakeBoxServer.h"

#include "cloud/BoxSession.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrlQuery>
#include <unistd.h>

namespace {

// UTC ISO-8601 text, the form modified_at carries.
QString stamp(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}

// A 401 with an invalid_token Bearer challenge; handle answers with it for a missing, malformed or
// unknown access token.
FakeHttpResponse unauthorized() {
    FakeHttpResponse r;
    r.status = 401;
    r.header("WWW-Authenticate", "Bearer realm=\"Service\", error=\"invalid_token\"");
    return r;
}

// The request body read as URL-encoded form fields.
QUrlQuery formOf(const FakeHttpRequest& r) {
    return QUrlQuery(QString::fromUtf8(r.body));
}

// The SHA-1 of a part of a file, base64 as the Digest header carries it.
QByteArray digestOf(const QString& path, qint64 offset, qint64 length) {
    // Reads at most 1 MiB per block, so 3 MiB takes three reads. The result is empty when the file
    // can't be opened or sought, or when it ends before `length` bytes.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    while (length > 0) {
        const QByteArray block = f.read(std::min<qint64>(length, 1 << 20));
        if (block.isEmpty())
            return {};
        hash.addData(block);
        length -= block.size();
    }
    return hash.result().toBase64();
}

// In the kernel where it can (a large upload is not copied through memory twice).
bool copyRange(const QString& from, qint64 offset, qint64 length, const QString& to) {
    // copy_file_range reads from inOffset and advances it, writing at the output's own position
    // because its offset is null. On an error or a zero return, the loop stops and the read/write
    // loop copies the rest, starting where the kernel stopped because of the seek. Example: 5 MiB
    // asked for and 2 MiB copied by the kernel leaves 3 MiB, copied in three 1 MiB blocks.
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset) || !out.open(QIODevice::WriteOnly))
        return false;
    loff_t inOffset = offset;
    while (length > 0) {
        const ssize_t n = ::copy_file_range(in.handle(), &inOffset, out.handle(), nullptr, size_t(length), 0);
        if (n <= 0)
            break;
        length -= n;
    }
    in.seek(inOffset);
    while (length > 0) {
        const QByteArray block = in.read(std::min<qint64>(length, 1 << 20));
        if (block.isEmpty() || out.write(block) != block.size())
            return false;
        length -= block.size();
    }
    return true;
}

// A part of an upload session, written straight to its place in the session's file.
class PartWriter : public FakeBodyWriter {
  public:
    // Opened read-write, so bytes that other parts have already put in the staging file are kept,
    // and sought to this part's offset. m_ok is false when either step fails, and once a write
    // fails the short-circuit skips every later one.
    PartWriter(const QString& file, qint64 offset) : m_file(file) {
        m_ok = m_file.open(QIODevice::ReadWrite) && m_file.seek(offset);
    }
    void write(const char* data, qint64 size) override { m_ok = m_ok && m_file.write(data, size) == size; }
    void finish() override { m_file.close(); }

  private:
    QFile m_file;
    bool m_ok = false;
};

} // namespace

// A direct upload's form: what comes before the file part is kept, the file part's bytes go
// straight to a file of their own, and the closing boundary is held back and dropped.
class FakeBoxServer::FormWriter : public FakeBodyWriter {
  public:
    // m_closing is the multipart terminator as it follows the last part's bytes: CRLF, two dashes,
    // the boundary, two dashes.
    FormWriter(const QByteArray& boundary, const QString& file)
        : m_closing("\r\n--" + boundary + "--"), m_file(file) {}
    // The data file is removed when the writer goes away. After placeForm has moved it into the
    // tree, nothing is left under that name to remove.
    ~FormWriter() override { QFile::remove(m_file.fileName()); }

    // Until the file part's header is complete, bytes collect in m_head. Once name="file" and the
    // blank line after it are both present, everything past that blank line is cut off and passed
    // to take, and later calls go straight to take. If the data file can't be opened, m_inData
    // stays false and finish reports failure.
    void write(const char* data, qint64 size) override {
        if (m_inData) {
            take(data, size);
            return;
        }
        m_head.append(data, qsizetype(size));
        const qsizetype file = m_head.indexOf("name=\"file\"");
        const qsizetype start = file < 0 ? -1 : m_head.indexOf("\r\n\r\n", file);
        if (start < 0)
            return;
        m_inData = m_file.open(QIODevice::WriteOnly);
        const QByteArray rest = m_head.mid(start + 4);
        m_head.truncate(start + 4);
        take(rest.constData(), rest.size());
    }
    // m_held ends with the closing boundary, maybe followed by a CRLF, and only the bytes before
    // its last occurrence are written. Example: held bytes of "xy", CRLF, "--B--", CRLF give end
    // 2, so only "xy" reaches the file.
    void finish() override {
        const qsizetype end = m_held.lastIndexOf(m_closing);
        m_ok = m_inData && end >= 0 && m_file.write(m_held.constData(), end) == end;
        m_file.close();
    }

    bool ok() const { return m_ok; }
    // The body up to the file part's bytes: the attributes and the file part's head.
    QByteArray head() const { return m_head; }
    QString dataFile() const { return m_file.fileName(); }

  private:
    // Writes all but the last few bytes, which may be the closing boundary.
    void take(const char* data, qint64 size) {
        // keep is the closing's length plus two for a trailing CRLF. The last keep bytes are
        // always held back, so the closing never reaches the file, even when it is split across
        // writes. Example: boundary "B" gives a 7-byte closing and keep 9; a 20-byte chunk flushes
        // the old hold, writes 11 bytes and holds the last 9. A chunk shorter than keep joins the
        // hold, and only the overflow beyond keep is written, oldest first.
        const qsizetype keep = m_closing.size() + 2;
        if (size >= keep) {
            m_file.write(m_held);
            m_file.write(data, size - keep);
            m_held = QByteArray(data + size - keep, keep);
            return;
        }
        m_held.append(data, qsizetype(size));
        if (m_held.size() > keep) {
            m_file.write(m_held.constData(), m_held.size() - keep);
            m_held = m_held.right(keep);
        }
    }

    // m_head is the body before the file part's bytes; m_held is the tail not yet written.
    QByteArray m_closing, m_head, m_held;
    QFile m_file;
    bool m_inData = false;
    bool m_ok = false;
};

// files is the served tree and spool holds request bodies, session staging files and form data
// files. Id 0 maps to the empty relative path, which localPath and item turn into m_root.
FakeBoxServer::FakeBoxServer(const QString& clientId, const QString& clientSecret)
    : m_clientId(clientId), m_clientSecret(clientSecret) {
    m_root = m_dir.path() + QStringLiteral("/files");
    m_spool = m_dir.path() + QStringLiteral("/spool");
    QDir().mkpath(m_root);
    QDir().mkpath(m_spool);
    m_ids.insert(QStringLiteral("0"), QString());
    m_http.spoolDir = m_spool;
    m_http.handler = [this](FakeHttpRequest& r) { return handle(r); };
    // Upload bodies go straight to where they stay as they come (the service's own work, not a
    // copy of a copy): a session's part to its place in the session's file, a form's file part
    // to a file of its own. Anything else is spooled.
    m_http.bodyWriter = [this](const FakeHttpRequest& r) -> std::shared_ptr<FakeBodyWriter> {
        // A part that partOf accepts gets a PartWriter at its offset in the session's staging
        // file. A direct-upload POST whose content type has a boundary gets a FormWriter.
        if (const auto part = partOf(r))
            return std::make_shared<PartWriter>(m_sessions.value(part->first).staging, part->second);
        const QByteArray type = r.header("content-type");
        const qsizetype b = type.indexOf("boundary=");
        if (r.method != "POST" || r.path != "/api/2.0/files/content" || b < 0)
            return nullptr;
        // mid(b + 9) skips the 9 characters of "boundary=", and quotes are stripped so that a
        // quoted boundary matches the body.
        auto form = std::make_shared<FormWriter>(type.mid(b + 9).replace('"', ""),
                                                 m_spool + QStringLiteral("/form-%1").arg(++m_serial));
        // A weak reference keyed by the writer's address lets upload find this form again for the
        // same request.
        m_forms.insert(form.get(), form);
        return form;
    };
}

// False when m_dir isn't valid or the listener doesn't start.
bool FakeBoxServer::start() {
    return m_dir.isValid() && m_http.listen();
}

// Points all four endpoint groups of the session at this server, on the paths handle routes. The
// trailing slash is stripped so that the joins don't double it.
void FakeBoxServer::configure(BoxSession& session) const {
    const QString base = baseUrl().toString(QUrl::StripTrailingSlash);
    session.authorizeEndpoint = QUrl(base + QStringLiteral("/api/oauth2/authorize"));
    session.oauthBase = base + QStringLiteral("/oauth2");
    session.apiBase = base + QStringLiteral("/2.0");
    session.uploadBase = base + QStringLiteral("/api/2.0");
}

// The one text serves as both code and message.
FakeHttpResponse FakeBoxServer::apiError(int status, const QString& code) {
    return FakeHttpResponse::json(status, {{QStringLiteral("type"), QStringLiteral("error")},
                                           {QStringLiteral("status"), status},
                                           {QStringLiteral("code"), code},
                                           {QStringLiteral("message"), code}});
}

// The serial plus the current millisecond time make each access token distinct; a refresh token,
// when asked for, carries the same serial. Example: serial 5 gives "access-5-" followed by the
// time, and "refresh-5".
QString FakeBoxServer::issue(QString* refresh) {
    ++m_serial;
    const QString access =
        QStringLiteral("access-%1-%2").arg(m_serial).arg(QDateTime::currentMSecsSinceEpoch());
    m_access.insert(access);
    if (refresh) {
        *refresh = QStringLiteral("refresh-%1").arg(m_serial);
        m_refresh.insert(*refresh);
    }
    return access;
}

QString FakeBoxServer::grantTokens(QString* refreshToken) {
    return issue(refreshToken);
}

// Only access tokens go. Refresh tokens stay valid, so a client has to refresh to go on.
void FakeBoxServer::expireAccessTokens() {
    m_access.clear();
}

// Searches m_ids linearly for the path, so a path keeps its id across listings; an unseen path
// gets the next number. A leading slash is dropped, so "/a" and "a" share one id.
QString FakeBoxServer::idOf(const QString& relative) {
    const QString key = relative.startsWith(QLatin1Char('/')) ? relative.mid(1) : relative;
    for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it)
        if (it.value() == key)
            return it.key();
    const QString id = QString::number(m_nextId++);
    m_ids.insert(id, key);
    return id;
}

// Empty when the id is unknown or its path no longer exists on disk; the root's empty relative
// path maps to m_root itself.
std::optional<QString> FakeBoxServer::localPath(const QString& id) const {
    const auto it = m_ids.constFind(id);
    if (it == m_ids.constEnd())
        return std::nullopt;
    const QString path = it->isEmpty() ? m_root : m_root + QLatin1Char('/') + *it;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

// The type and size come from the disk, and size is set for files only. The root is named "All
// Files", and etag is always "1". Calling idOf here registers an id for each path that is listed.
QJsonObject FakeBoxServer::item(const QString& relative) {
    const QFileInfo info(relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative);
    QJsonObject o{
        {QStringLiteral("type"), info.isDir() ? QStringLiteral("folder") : QStringLiteral("file")},
        {QStringLiteral("id"), idOf(relative)},
        {QStringLiteral("etag"), QStringLiteral("1")},
        {QStringLiteral("name"), relative.isEmpty() ? QStringLiteral("All Files") : info.fileName()},
        {QStringLiteral("modified_at"), stamp(info.lastModified())}};
    if (!info.isDir())
        o.insert(QStringLiteral("size"), double(info.size()));
    return o;
}

// Each request is logged in `calls` first, and `intercept` may answer before any routing, even
// before the token check. Authorize, token, revoke and /dl/ need no bearer token; every route
// after them does.
FakeHttpResponse FakeBoxServer::handle(FakeHttpRequest& r) {
    const QString path = QString::fromUtf8(r.path);
    calls << QString::fromLatin1(r.method) + QLatin1Char(' ') + path;
    if (intercept)
        if (auto answer = intercept(r))
            return *answer;
    if (path == QLatin1String("/api/oauth2/authorize"))
        return authorize(r);
    if (path == QLatin1String("/oauth2/token"))
        return token(r);
    // Only the client secret is checked. The token is removed from both sets, since the one field
    // may carry either kind, and an unknown token still gets 200.
    if (path == QLatin1String("/oauth2/revoke")) {
        const QUrlQuery form = formOf(r);
        if (form.queryItemValue(QStringLiteral("client_secret")) != m_clientSecret)
            return FakeHttpResponse::json(400, {{QStringLiteral("error"), QStringLiteral("invalid_client")}});
        ++m_revokes;
        m_refresh.remove(form.queryItemValue(QStringLiteral("token")));
        m_access.remove(form.queryItemValue(QStringLiteral("token")));
        return FakeHttpResponse::text(200, {});
    }
    // The signed download address takes no token.
    if (path.startsWith(QLatin1String("/dl/"))) {
        // mid(4) strips "/dl/". An unknown key gives an empty id, which no m_ids entry has, so the
        // answer is 404.
        const auto local = localPath(m_signed.value(path.mid(4)));
        if (!local)
            return apiError(404, QStringLiteral("not_found"));
        FakeHttpResponse answer;
        answer.bodyFile = *local;
        answer.holdAfter = holdDownloadsAfter;
        answer.header("Content-Type", "application/octet-stream");
        return answer;
    }
    // mid(7) drops "Bearer "; only tokens still in m_access pass, so expired or revoked ones get
    // 401.
    const QByteArray auth = r.header("authorization");
    if (!auth.startsWith("Bearer ") || !m_access.contains(QString::fromUtf8(auth.mid(7))))
        return unauthorized();

    // Group 1 is the numeric id; group 2 is set only for /items, which chooses the listing over
    // the folder's own record.
    static const QRegularExpression folderItems(QStringLiteral("^/2.0/folders/([0-9]+)(/items)?$"));
    static const QRegularExpression content(QStringLiteral("^/2.0/files/([0-9]+)/content$"));
    static const QRegularExpression session(
        QStringLiteral("^/api/2.0/files/upload_sessions/([A-Za-z0-9]+)(/commit)?$"));
    if (path == QLatin1String("/2.0/users/me"))
        return FakeHttpResponse::json(200, {{QStringLiteral("type"), QStringLiteral("user")},
                                            {QStringLiteral("id"), QStringLiteral("77")},
                                            {QStringLiteral("login"), login()}});
    if (const auto m = folderItems.match(path); m.hasMatch() && r.method == "GET")
        return m.captured(2).isEmpty() ? folder(m.captured(1)) : items(m.captured(1), r);
    if (const auto m = content.match(path); m.hasMatch() && r.method == "GET") {
        const auto local = localPath(m.captured(1));
        if (!local || QFileInfo(*local).isDir())
            return apiError(404, QStringLiteral("not_found"));
        // Each download request makes a new key, "k" serial "x" id, and m_signed keeps every key,
        // so a /dl/ address works without a token and more than once.
        const QString key = QStringLiteral("k%1x%2").arg(++m_serial).arg(m.captured(1));
        m_signed.insert(key, m.captured(1));
        FakeHttpResponse answer;
        answer.status = 302;
        // The Location is absolute, resolved against baseUrl.
        answer.header("Location", baseUrl().resolved(QUrl(QStringLiteral("/dl/") + key)).toEncoded());
        return answer;
    }
    if (path == QLatin1String("/api/2.0/files/content") && r.method == "POST")
        return upload(r);
    if (path == QLatin1String("/api/2.0/files/upload_sessions") && r.method == "POST")
        return createSession(r);
    // For a known session, the method and suffix decide: POST on /commit commits, PUT stores a
    // part, and DELETE removes the staging file and forgets the session. Any other pair falls
    // through to 404.
    if (const auto m = session.match(path); m.hasMatch()) {
        if (!m_sessions.contains(m.captured(1)))
            return apiError(404, QStringLiteral("not_found"));
        if (!m.captured(2).isEmpty() && r.method == "POST")
            return commit(m.captured(1), r);
        if (m.captured(2).isEmpty() && r.method == "PUT")
            return uploadPart(m.captured(1), r);
        if (m.captured(2).isEmpty() && r.method == "DELETE") {
            QFile::remove(m_sessions.take(m.captured(1)).staging);
            return FakeHttpResponse::text(204, {});
        }
    }
    return apiError(404, QStringLiteral("not_found"));
}

// Needs the right client id, response_type "code" and a non-empty redirect_uri. It then stores a
// new code and redirects back with the code and the state.
FakeHttpResponse FakeBoxServer::authorize(const FakeHttpRequest& r) {
    const QUrlQuery q(QString::fromUtf8(r.query));
    const QString redirect = q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    if (q.queryItemValue(QStringLiteral("client_id")) != m_clientId ||
        q.queryItemValue(QStringLiteral("response_type")) != QLatin1String("code") || redirect.isEmpty())
        return FakeHttpResponse::text(400, "bad authorize request");
    const QString code = QStringLiteral("code-%1").arg(++m_serial);
    m_codes.insert(code, redirect);
    QUrl back(redirect);
    QUrlQuery answer;
    answer.addQueryItem(QStringLiteral("code"), code);
    answer.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(q.queryItemValue(
                                                     QStringLiteral("state"), QUrl::FullyDecoded))));
    back.setQuery(answer);
    FakeHttpResponse r302;
    r302.status = 302;
    r302.header("Location", back.toEncoded());
    return r302;
}

// Client id and secret are checked before the grant type, so wrong credentials give invalid_client
// whatever the grant. Both accepted grants end in issue, which adds a new access and refresh pair
// and leaves older access tokens valid. expires_in is fixed; tokens stop working only through
// expireAccessTokens or revoke.
FakeHttpResponse FakeBoxServer::token(const FakeHttpRequest& r) {
    const QUrlQuery form = formOf(r);
    const auto value = [&](const char* name) {
        return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    const auto grantError = [](const char* what) {
        return FakeHttpResponse::json(400, {{QStringLiteral("error"), QLatin1String(what)},
                                            {QStringLiteral("error_description"), QLatin1String(what)}});
    };
    if (value("client_id") != m_clientId || value("client_secret") != m_clientSecret)
        return grantError("invalid_client");
    QString refresh;
    if (value("grant_type") == QLatin1String("authorization_code")) {
        // A code works once.
        if (!m_codes.contains(value("code")))
            return grantError("invalid_grant");
        m_codes.remove(value("code"));
    } else if (value("grant_type") == QLatin1String("refresh_token")) {
        // So does a refresh token: the answer is a new pair.
        if (!m_refresh.remove(value("refresh_token")))
            return grantError("invalid_grant");
        ++m_refreshes;
    } else {
        return grantError("unsupported_grant_type");
    }
    const QString access = issue(&refresh);
    return FakeHttpResponse::json(200, {{QStringLiteral("access_token"), access},
                                        {QStringLiteral("expires_in"), 3600},
                                        {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                        {QStringLiteral("refresh_token"), refresh}});
}

// 404 for an unknown id and for the id of a file.
FakeHttpResponse FakeBoxServer::folder(const QString& id) {
    const auto local = localPath(id);
    if (!local || !QFileInfo(*local).isDir())
        return apiError(404, QStringLiteral("not_found"));
    return FakeHttpResponse::json(200, item(m_ids.value(id)));
}

// Only marker paging is accepted; without usemarker=true the answer is 400. limit is clamped to
// 1..maxPageSize, so a missing or zero limit gives 1. The marker is a base64 decimal offset, and a
// missing one gives 0. Example: 5 names, limit 2 and no marker give names 0 and 1 plus next_marker
// holding "2"; the marker holding "4" gives the last name and no next_marker.
FakeHttpResponse FakeBoxServer::items(const QString& id, const FakeHttpRequest& r) {
    const auto local = localPath(id);
    if (!local || !QFileInfo(*local).isDir())
        return apiError(404, QStringLiteral("not_found"));
    const QUrlQuery q(QString::fromUtf8(r.query));
    if (q.queryItemValue(QStringLiteral("usemarker")) != QLatin1String("true"))
        return apiError(400, QStringLiteral("bad_request"));
    const int limit = std::clamp(q.queryItemValue(QStringLiteral("limit")).toInt(), 1, maxPageSize);
    const int offset =
        QByteArray::fromBase64(q.queryItemValue(QStringLiteral("marker"), QUrl::FullyDecoded).toLatin1())
            .toInt();
    // Folders and files mixed, by name, as one list.
    const QStringList names = QDir(*local).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    // A child's relative path is the folder's path and a slash in front of its name, or just the
    // name under the root.
    const QString prefix = m_ids.value(id).isEmpty() ? QString() : m_ids.value(id) + QLatin1Char('/');
    QJsonArray entries;
    for (int i = offset; i < names.size() && i < offset + limit; ++i)
        entries.append(item(prefix + names.at(i)));
    QJsonObject page{{QStringLiteral("limit"), limit}, {QStringLiteral("entries"), entries}};
    if (offset + limit < names.size())
        page.insert(QStringLiteral("next_marker"),
                    QString::fromLatin1(QByteArray::number(offset + limit).toBase64()));
    return FakeHttpResponse::json(200, page);
}

// Checks, in order, that the folder exists, that the name is valid and that the target is free;
// each failure sets its error code and returns empty, so `error` must not be null. On success the
// file is moved or its byte range copied, and the new relative path is returned. Example: a folder
// id mapping to "Docs" and the name "a.pdf" give "Docs/a.pdf"; under the root they give "a.pdf".
QString FakeBoxServer::placeFile(const QString& folderId, const QString& name, const QString& source,
                                 bool move, qint64 offset, qint64 length, QString* error) {
    const auto folder = localPath(folderId);
    if (!folder || !QFileInfo(*folder).isDir()) {
        *error = QStringLiteral("not_found");
        return {};
    }
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        *error = QStringLiteral("item_name_invalid");
        return {};
    }
    const QString target = *folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(target)) {
        *error = QStringLiteral("item_name_in_use");
        return {};
    }
    // A move is a rename. A copy takes only length bytes from offset, which is how the multipart
    // envelope is left out.
    const bool ok = move ? QFile::rename(source, target) : copyRange(source, offset, length, target);
    if (!ok) {
        *error = QStringLiteral("internal_server_error");
        return {};
    }
    const QString prefix = m_ids.value(folderId);
    return prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
}

FakeHttpResponse FakeBoxServer::upload(FakeHttpRequest& r) {
    const QByteArray type = r.header("content-type");
    const int b = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || b < 0)
        return apiError(400, QStringLiteral("bad_request"));
    const QByteArray boundary = "--" + type.mid(b + 9).replace('"', "");
    // A form that came through its writer has its file part in a file of its own already.
    if (const auto form = m_forms.take(r.writer.get()).lock())
        return placeForm(*form);
    // The head of the body holds the attributes and the start of the file part.
    QByteArray head = r.body.left(64 * 1024);
    // total is the whole body's size, held in memory or spooled to a file. A spooled body has its
    // head re-read from the file, since only the first 64 KiB and the last 256 bytes are searched
    // and the file's bytes are never scanned.
    const qint64 total = r.bodyFile.isEmpty() ? r.body.size() : QFileInfo(r.bodyFile).size();
    if (!r.bodyFile.isEmpty()) {
        QFile f(r.bodyFile);
        if (!f.open(QIODevice::ReadOnly))
            return apiError(500, QStringLiteral("internal_server_error"));
        head = f.read(64 * 1024);
    }
    // Both part names must lie within the head, and a file part ahead of the attributes is refused
    // with its own code.
    const int attrStart = head.indexOf("name=\"attributes\"");
    const int fileStart = head.indexOf("name=\"file\"");
    if (attrStart < 0 || fileStart < 0)
        return apiError(400, QStringLiteral("bad_request"));
    if (fileStart < attrStart)
        return apiError(400, QStringLiteral("metadata_after_file_contents"));
    // The attributes' JSON lies between the blank line after their part header and the next CRLF
    // plus boundary.
    const int attrBody = head.indexOf("\r\n\r\n", attrStart) + 4;
    const int attrEnd = head.indexOf("\r\n" + boundary, attrBody);
    const QJsonObject attributes = QJsonDocument::fromJson(head.mid(attrBody, attrEnd - attrBody)).object();
    // dataStart is the first byte after the blank line that ends the file part's header.
    const qint64 dataStart = head.indexOf("\r\n\r\n", fileStart) + 4;
    const QByteArray closing = "\r\n" + boundary + "--";
    QByteArray tail;
    if (r.bodyFile.isEmpty()) {
        tail = r.body.right(256);
    } else {
        QFile f(r.bodyFile);
        f.open(QIODevice::ReadOnly);
        f.seek(std::max<qint64>(0, total - 256));
        tail = f.readAll();
    }
    // closeAt turns the closing's place in the tail into a body offset. Example: total 1000 and a
    // 256-byte tail with the closing at 240 give 1000 - 256 + 240 = 984, so the file's bytes run
    // from dataStart to 983.
    const qint64 closeAt = total - tail.size() + tail.lastIndexOf(closing);
    if (tail.lastIndexOf(closing) < 0 || closeAt < dataStart)
        return apiError(400, QStringLiteral("bad_request"));

    QString source = r.bodyFile;
    if (source.isEmpty()) {
        // A body held in memory is first written to a spool file, so placeFile copies a range from
        // disk just as for a spooled body.
        source = m_spool + QStringLiteral("/small-%1").arg(++m_serial);
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(r.body) != r.body.size())
            return apiError(500, QStringLiteral("internal_server_error"));
    }
    QString error;
    const QString placed = placeFile(
        attributes.value(QStringLiteral("parent")).toObject().value(QStringLiteral("id")).toString(),
        attributes.value(QStringLiteral("name")).toString(), source, false, dataStart, closeAt - dataStart,
        &error);
    // The source is removed either way; bodyFile is cleared because that file no longer exists.
    QFile::remove(source);
    if (!r.bodyFile.isEmpty())
        r.bodyFile.clear();
    return placedAnswer(placed, error);
}

// Works on the head the FormWriter kept. Its data file already holds exactly the file's bytes, so
// it is moved into place rather than copied. A failed writer or missing attributes give 400, with
// metadata_after_file_contents only when an attributes name is found after the file part's.
FakeHttpResponse FakeBoxServer::placeForm(const FormWriter& form) {
    const QByteArray head = form.head();
    const qsizetype attrStart = head.indexOf("name=\"attributes\"");
    const qsizetype fileStart = head.indexOf("name=\"file\"");
    if (!form.ok() || attrStart < 0)
        return apiError(400, fileStart >= 0 && attrStart > fileStart
                                 ? QStringLiteral("metadata_after_file_contents")
                                 : QStringLiteral("bad_request"));
    const qsizetype attrBody = head.indexOf("\r\n\r\n", attrStart) + 4;
    // The attributes end at the first CRLF and two dashes after them, the start of the next
    // boundary line.
    const qsizetype attrEnd = head.indexOf("\r\n--", attrBody);
    const QJsonObject attributes = QJsonDocument::fromJson(head.mid(attrBody, attrEnd - attrBody)).object();
    QString error;
    const QString placed = placeFile(
        attributes.value(QStringLiteral("parent")).toObject().value(QStringLiteral("id")).toString(),
        attributes.value(QStringLiteral("name")).toString(), form.dataFile(), true, 0, -1, &error);
    return placedAnswer(placed, error);
}

// An empty path means placeFile failed: not_found gives 404, item_name_in_use 409 and any other
// code 400. Success gives 201 with the one placed entry.
FakeHttpResponse FakeBoxServer::placedAnswer(const QString& placed, const QString& error) {
    if (placed.isEmpty())
        return apiError(error == QLatin1String("not_found")          ? 404
                        : error == QLatin1String("item_name_in_use") ? 409
                                                                     : 400,
                        error);
    return FakeHttpResponse::json(
        201, {{QStringLiteral("total_count"), 1}, {QStringLiteral("entries"), QJsonArray{item(placed)}}});
}

// Checks the folder and that the name is free, then creates an empty staging file in the spool
// named after the session id. total_parts rounds up: a file_size of 10 MiB with a partSize of 8
// MiB gives 2.
FakeHttpResponse FakeBoxServer::createSession(const FakeHttpRequest& r) {
    const QJsonObject body = r.json();
    Session s;
    s.folderId = body.value(QStringLiteral("folder_id")).toString();
    s.name = body.value(QStringLiteral("file_name")).toString();
    s.size = qint64(body.value(QStringLiteral("file_size")).toDouble());
    const auto folder = localPath(s.folderId);
    if (!folder || !QFileInfo(*folder).isDir())
        return apiError(404, QStringLiteral("not_found"));
    if (QFileInfo::exists(*folder + QLatin1Char('/') + s.name))
        return apiError(409, QStringLiteral("item_name_in_use"));
    const QString id = QStringLiteral("S%1").arg(++m_serial);
    s.staging = m_spool + QLatin1Char('/') + id;
    QFile f(s.staging);
    if (!f.open(QIODevice::WriteOnly))
        return apiError(500, QStringLiteral("internal_server_error"));
    m_sessions.insert(id, s);
    const QString base =
        baseUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/api/2.0/files/upload_sessions/") + id;
    return FakeHttpResponse::json(
        201, {{QStringLiteral("id"), id},
              {QStringLiteral("type"), QStringLiteral("upload_session")},
              {QStringLiteral("part_size"), double(partSize)},
              {QStringLiteral("total_parts"), double((s.size + partSize - 1) / partSize)},
              {QStringLiteral("session_endpoints"),
               QJsonObject{{QStringLiteral("upload_part"), base},
                           {QStringLiteral("commit"), base + QStringLiteral("/commit")},
                           {QStringLiteral("abort"), base}}}});
}

// Decides before the body arrives whether it can go straight into a session's staging file. The
// request must be a PUT to a known session, and its Content-Range total must match the session
// size. The start must be a multiple of partSize not yet received, and the range must lie inside
// the file and span at most one part. The body size must match the range. Otherwise the body is
// spooled and uploadPart judges it.
std::optional<std::pair<QString, qint64>> FakeBoxServer::partOf(const FakeHttpRequest& r) const {
    static const QRegularExpression path(QStringLiteral("^/api/2.0/files/upload_sessions/([A-Za-z0-9]+)$"));
    static const QRegularExpression range(QStringLiteral("^bytes ([0-9]+)-([0-9]+)/([0-9]+)$"));
    const auto p = path.match(QString::fromUtf8(r.path));
    const auto m = range.match(QString::fromLatin1(r.header("content-range")));
    if (r.method != "PUT" || !p.hasMatch() || !m.hasMatch() || !m_sessions.contains(p.captured(1)))
        return std::nullopt;
    const Session& s = m_sessions[p.captured(1)];
    const qint64 start = m.captured(1).toLongLong(), end = m.captured(2).toLongLong();
    if (m.captured(3).toLongLong() != s.size || start % partSize != 0 || s.parts.contains(start) ||
        end < start || end >= s.size || end - start + 1 > partSize || r.bodySize != end - start + 1)
        return std::nullopt;
    return std::pair{p.captured(1), start};
}

// Checks the range again and also requires every part but the last to be exactly partSize; any
// breach gives 416. Example: size 10 and partSize 4 accept "bytes 0-3/10", "4-7/10" and "8-9/10",
// but refuse "8-11/10" because end is not below size.
FakeHttpResponse FakeBoxServer::uploadPart(const QString& sessionId, FakeHttpRequest& r) {
    Session& s = m_sessions[sessionId];
    static const QRegularExpression rangeRe(QStringLiteral("^bytes ([0-9]+)-([0-9]+)/([0-9]+)$"));
    const auto m = rangeRe.match(QString::fromLatin1(r.header("content-range")));
    if (!m.hasMatch())
        return apiError(400, QStringLiteral("bad_request"));
    const qint64 start = m.captured(1).toLongLong(), end = m.captured(2).toLongLong();
    const qint64 length = end - start + 1;
    // Parts may come in any order (and at once); each only once, at a multiple of the part size.
    const bool lastPart = end + 1 == s.size;
    if (m.captured(3).toLongLong() != s.size || start % partSize != 0 || s.parts.contains(start) ||
        r.bodySize != length || (!lastPart && length != partSize) || length > partSize || end >= s.size)
        return apiError(416, QStringLiteral("range_not_satisfiable"));
    QFile out(s.staging);
    if (!out.open(QIODevice::ReadWrite) || !out.seek(start))
        return apiError(500, QStringLiteral("internal_server_error"));
    // With a writer, the bytes were written as they arrived; a body in memory is written at start.
    // A spooled body is copied into place by the kernel from its offset 0, and a read/write loop
    // moves whatever the kernel left.
    if (r.writer) {
        // Already in place.
    } else if (r.bodyFile.isEmpty()) {
        out.write(r.body);
    } else {
        QFile in(r.bodyFile);
        in.open(QIODevice::ReadOnly);
        loff_t from = 0, to = start;
        qint64 left = length;
        while (left > 0) {
            const ssize_t n = ::copy_file_range(in.handle(), &from, out.handle(), &to, size_t(left), 0);
            if (n <= 0)
                break;
            left -= n;
        }
        in.seek(from);
        out.seek(to);
        while (!in.atEnd())
            out.write(in.read(1 << 20));
    }
    out.close();
    // Digests are checked where that stays quick (not in the benchmark).
    const QByteArray digest =
        s.size <= 64LL * 1024 * 1024 ? digestOf(s.staging, start, length) : QByteArray();
    // The header must start with "sha=" in every case, but its value is compared only when a
    // digest was computed. A rejected part is not added to s.parts, so the same range can be sent
    // again.
    if (!r.header("digest").startsWith("sha=") ||
        (!digest.isEmpty() && r.header("digest") != "sha=" + digest))
        return apiError(400, QStringLiteral("bad_digest"));
    // The recorded start blocks a second upload of this range and is what commit counts.
    s.parts.insert(start);
    return FakeHttpResponse::json(
        200, {{QStringLiteral("part"),
               QJsonObject{
                   {QStringLiteral("part_id"), QStringLiteral("P%1").arg(start)},
                   {QStringLiteral("offset"), double(start)},
                   {QStringLiteral("size"), double(length)},
                   {QStringLiteral("sha1"), QString::fromLatin1(QByteArray::fromBase64(digest).toHex())}}}});
}

// The listed parts must run back to back from offset 0 and add up to the file size. The staging
// file must be full size, and every part must have arrived, counted as size divided by partSize,
// rounded up. The file is then moved into place; a name taken since the session began gives 409,
// and the session is dropped only on success.
FakeHttpResponse FakeBoxServer::commit(const QString& sessionId, const FakeHttpRequest& r) {
    const Session s = m_sessions.value(sessionId);
    const QJsonArray parts = r.json().value(QStringLiteral("parts")).toArray();
    qint64 covered = 0;
    for (const QJsonValue& p : parts) {
        if (qint64(p.toObject().value(QStringLiteral("offset")).toDouble()) != covered)
            return apiError(400, QStringLiteral("bad_request"));
        covered += qint64(p.toObject().value(QStringLiteral("size")).toDouble());
    }
    if (covered != s.size || QFileInfo(s.staging).size() != s.size ||
        s.parts.size() != (s.size + partSize - 1) / partSize)
        return apiError(400, QStringLiteral("bad_request"));
    // The whole file's digest is checked where that stays quick (not in the benchmark).
    if (s.size <= 64LL * 1024 * 1024 && r.header("digest") != "sha=" + digestOf(s.staging, 0, s.size))
        return apiError(400, QStringLiteral("bad_digest"));
    QString error;
    const QString placed = placeFile(s.folderId, s.name, s.staging, true, 0, s.size, &error);
    if (placed.isEmpty())
        return apiError(error == QLatin1String("item_name_in_use") ? 409 : 400, error);
    m_sessions.remove(sessionId);
    return FakeHttpResponse::json(
        201, {{QStringLiteral("total_count"), 1}, {QStringLiteral("entries"), QJsonArray{item(placed)}}});
}
