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

namespace {

QString stamp(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}

FakeHttpResponse unauthorized() {
    FakeHttpResponse r;
    r.status = 401;
    r.header("WWW-Authenticate", "Bearer realm=\"Service\", error=\"invalid_token\"");
    return r;
}

QUrlQuery formOf(const FakeHttpRequest& r) {
    return QUrlQuery(QString::fromUtf8(r.body));
}

// The SHA-1 of a part of a file, base64 as the Digest header carries it.
QByteArray digestOf(const QString& path, qint64 offset, qint64 length) {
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

bool copyRange(const QString& from, qint64 offset, qint64 length, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset) || !out.open(QIODevice::WriteOnly))
        return false;
    while (length > 0) {
        const QByteArray block = in.read(std::min<qint64>(length, 1 << 20));
        if (block.isEmpty() || out.write(block) != block.size())
            return false;
        length -= block.size();
    }
    return true;
}

} // namespace

FakeBoxServer::FakeBoxServer(const QString& clientId, const QString& clientSecret)
    : m_clientId(clientId), m_clientSecret(clientSecret) {
    m_root = m_dir.path() + QStringLiteral("/files");
    m_spool = m_dir.path() + QStringLiteral("/spool");
    QDir().mkpath(m_root);
    QDir().mkpath(m_spool);
    m_ids.insert(QStringLiteral("0"), QString());
    m_http.spoolDir = m_spool;
    m_http.handler = [this](FakeHttpRequest& r) { return handle(r); };
    // A part goes straight onto its session's file when it starts where the file ends.
    m_http.bodyTarget = [this](const FakeHttpRequest& r) {
        static const QRegularExpression part(
            QStringLiteral("^/api/2.0/files/upload_sessions/([A-Za-z0-9]+)$"));
        const auto m = part.match(QString::fromUtf8(r.path));
        if (r.method != "PUT" || !m.hasMatch())
            return QString();
        const Session s = m_sessions.value(m.captured(1));
        const QByteArray range = r.header("content-range");
        const qint64 start = range.mid(6, range.indexOf('-') - 6).toLongLong();
        if (s.staging.isEmpty() || QFileInfo(s.staging).size() != start)
            return QString();
        return s.staging;
    };
}

bool FakeBoxServer::start() {
    return m_dir.isValid() && m_http.listen();
}

void FakeBoxServer::configure(BoxSession& session) const {
    const QString base = baseUrl().toString(QUrl::StripTrailingSlash);
    session.authorizeEndpoint = QUrl(base + QStringLiteral("/api/oauth2/authorize"));
    session.oauthBase = base + QStringLiteral("/oauth2");
    session.apiBase = base + QStringLiteral("/2.0");
    session.uploadBase = base + QStringLiteral("/api/2.0");
}

FakeHttpResponse FakeBoxServer::apiError(int status, const QString& code) {
    return FakeHttpResponse::json(status, {{QStringLiteral("type"), QStringLiteral("error")},
                                           {QStringLiteral("status"), status},
                                           {QStringLiteral("code"), code},
                                           {QStringLiteral("message"), code}});
}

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

void FakeBoxServer::expireAccessTokens() {
    m_access.clear();
}

QString FakeBoxServer::idOf(const QString& relative) {
    const QString key = relative.startsWith(QLatin1Char('/')) ? relative.mid(1) : relative;
    for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it)
        if (it.value() == key)
            return it.key();
    const QString id = QString::number(m_nextId++);
    m_ids.insert(id, key);
    return id;
}

std::optional<QString> FakeBoxServer::localPath(const QString& id) const {
    const auto it = m_ids.constFind(id);
    if (it == m_ids.constEnd())
        return std::nullopt;
    const QString path = it->isEmpty() ? m_root : m_root + QLatin1Char('/') + *it;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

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
        const auto local = localPath(m_signed.value(path.mid(4)));
        if (!local)
            return apiError(404, QStringLiteral("not_found"));
        FakeHttpResponse answer;
        answer.bodyFile = *local;
        answer.holdAfter = holdDownloadsAfter;
        answer.header("Content-Type", "application/octet-stream");
        return answer;
    }
    const QByteArray auth = r.header("authorization");
    if (!auth.startsWith("Bearer ") || !m_access.contains(QString::fromUtf8(auth.mid(7))))
        return unauthorized();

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
        const QString key = QStringLiteral("k%1x%2").arg(++m_serial).arg(m.captured(1));
        m_signed.insert(key, m.captured(1));
        FakeHttpResponse answer;
        answer.status = 302;
        answer.header("Location", baseUrl().resolved(QUrl(QStringLiteral("/dl/") + key)).toEncoded());
        return answer;
    }
    if (path == QLatin1String("/api/2.0/files/content") && r.method == "POST")
        return upload(r);
    if (path == QLatin1String("/api/2.0/files/upload_sessions") && r.method == "POST")
        return createSession(r);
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

FakeHttpResponse FakeBoxServer::folder(const QString& id) {
    const auto local = localPath(id);
    if (!local || !QFileInfo(*local).isDir())
        return apiError(404, QStringLiteral("not_found"));
    return FakeHttpResponse::json(200, item(m_ids.value(id)));
}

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
    // The head of the body holds the attributes and the start of the file part.
    QByteArray head = r.body.left(64 * 1024);
    const qint64 total = r.bodyFile.isEmpty() ? r.body.size() : QFileInfo(r.bodyFile).size();
    if (!r.bodyFile.isEmpty()) {
        QFile f(r.bodyFile);
        if (!f.open(QIODevice::ReadOnly))
            return apiError(500, QStringLiteral("internal_server_error"));
        head = f.read(64 * 1024);
    }
    const int attrStart = head.indexOf("name=\"attributes\"");
    const int fileStart = head.indexOf("name=\"file\"");
    if (attrStart < 0 || fileStart < 0)
        return apiError(400, QStringLiteral("bad_request"));
    if (fileStart < attrStart)
        return apiError(400, QStringLiteral("metadata_after_file_contents"));
    const int attrBody = head.indexOf("\r\n\r\n", attrStart) + 4;
    const int attrEnd = head.indexOf("\r\n" + boundary, attrBody);
    const QJsonObject attributes = QJsonDocument::fromJson(head.mid(attrBody, attrEnd - attrBody)).object();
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
    const qint64 closeAt = total - tail.size() + tail.lastIndexOf(closing);
    if (tail.lastIndexOf(closing) < 0 || closeAt < dataStart)
        return apiError(400, QStringLiteral("bad_request"));

    QString source = r.bodyFile;
    if (source.isEmpty()) {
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
    QFile::remove(source);
    if (!r.bodyFile.isEmpty())
        r.bodyFile.clear();
    if (placed.isEmpty())
        return apiError(error == QLatin1String("not_found")          ? 404
                        : error == QLatin1String("item_name_in_use") ? 409
                                                                     : 400,
                        error);
    return FakeHttpResponse::json(
        201, {{QStringLiteral("total_count"), 1}, {QStringLiteral("entries"), QJsonArray{item(placed)}}});
}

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

FakeHttpResponse FakeBoxServer::uploadPart(const QString& sessionId, FakeHttpRequest& r) {
    const Session s = m_sessions.value(sessionId);
    static const QRegularExpression rangeRe(QStringLiteral("^bytes ([0-9]+)-([0-9]+)/([0-9]+)$"));
    const auto m = rangeRe.match(QString::fromLatin1(r.header("content-range")));
    if (!m.hasMatch())
        return apiError(400, QStringLiteral("bad_request"));
    const qint64 start = m.captured(1).toLongLong(), end = m.captured(2).toLongLong();
    const qint64 length = end - start + 1;
    const bool appended = r.appendedTo == s.staging;
    const qint64 have = QFileInfo(s.staging).size() - (appended ? r.bodySize : 0);
    const bool lastPart = end + 1 == s.size;
    if (m.captured(3).toLongLong() != s.size || start != have || start % partSize != 0 ||
        r.bodySize != length || (!lastPart && length != partSize) || length > partSize) {
        if (appended)
            QFile(s.staging).resize(have);
        return apiError(416, QStringLiteral("range_not_satisfiable"));
    }
    if (!appended) {
        QFile out(s.staging);
        if (!out.open(QIODevice::Append))
            return apiError(500, QStringLiteral("internal_server_error"));
        if (r.bodyFile.isEmpty()) {
            out.write(r.body);
        } else {
            QFile in(r.bodyFile);
            in.open(QIODevice::ReadOnly);
            while (!in.atEnd())
                out.write(in.read(1 << 20));
        }
    }
    const QByteArray digest = digestOf(s.staging, start, length);
    if (r.header("digest") != "sha=" + digest) {
        QFile(s.staging).resize(have);
        return apiError(400, QStringLiteral("bad_digest"));
    }
    return FakeHttpResponse::json(
        200, {{QStringLiteral("part"),
               QJsonObject{
                   {QStringLiteral("part_id"), QStringLiteral("P%1").arg(start)},
                   {QStringLiteral("offset"), double(start)},
                   {QStringLiteral("size"), double(length)},
                   {QStringLiteral("sha1"), QString::fromLatin1(QByteArray::fromBase64(digest).toHex())}}}});
}

FakeHttpResponse FakeBoxServer::commit(const QString& sessionId, const FakeHttpRequest& r) {
    const Session s = m_sessions.value(sessionId);
    const QJsonArray parts = r.json().value(QStringLiteral("parts")).toArray();
    qint64 covered = 0;
    for (const QJsonValue& p : parts) {
        if (qint64(p.toObject().value(QStringLiteral("offset")).toDouble()) != covered)
            return apiError(400, QStringLiteral("bad_request"));
        covered += qint64(p.toObject().value(QStringLiteral("size")).toDouble());
    }
    if (covered != s.size || QFileInfo(s.staging).size() != s.size)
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
