/*
 * Imitates the SugarSync XML API over FakeHttpServer, backed by a "Magic Briefcase" folder in a
 * temporary directory. appAuthorization checks credentials and issues a refresh token, and
 * authorization trades that token for an access token. Every other call must present a live access
 * token as its Authorization header. Files and folders are addressed by ids that idFor hands out
 * on first sight and keeps in two maps, so an id stays stable while the server lives. handle logs
 * each call, offers it to intercept, then routes by method and path to listing, file creation,
 * upload or download.
 */
#include "support/fakes/FakeSugarSyncServer.h"

#include "cloud/SugarSyncConnector.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Returns the text of each direct child of the root element, keyed by tag, and puts the root's
// name in root. An empty or non-XML body gives no fields and leaves root empty, which the callers
// reject.
QHash<QString, QString> fieldsOf(const QByteArray& body, QString* root = nullptr) {
    QHash<QString, QString> out;
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement())
        return out;
    if (root)
        *root = xml.name().toString();
    while (xml.readNextStartElement())
        out.insert(xml.name().toString(), xml.readElementText());
    return out;
}

FakeHttpResponse xmlAnswer(int status, const QByteArray& body) {
    FakeHttpResponse r;
    r.status = status;
    r.body = body;
    r.header("Content-Type", "application/xml; charset=UTF-8");
    return r;
}

// An empty text body with the given status.
FakeHttpResponse plain(int status) {
    return FakeHttpResponse::text(status, QByteArray());
}

} // namespace

// Spooled uploads land in the server's own temporary directory, from where putData renames them
// into the briefcase.
FakeSugarSyncServer::FakeSugarSyncServer() {
    m_briefcase = m_dir.path() + QStringLiteral("/Magic Briefcase");
    QDir().mkpath(m_briefcase);
    m_http.spoolDir = m_dir.path();
    m_http.handler = [this](FakeHttpRequest& r) { return handle(r); };
}

bool FakeSugarSyncServer::start() {
    return m_http.listen();
}

std::unique_ptr<SugarSyncConnector> FakeSugarSyncServer::makeConnector() const {
    auto connector = std::make_unique<SugarSyncConnector>(
        QString::fromLatin1(kAppId), QString::fromLatin1(kAccessKey), QString::fromLatin1(kPrivateKey),
        QStringLiteral("Pagewick-test/1.0"));
    configure(*connector);
    return connector;
}

void FakeSugarSyncServer::configure(SugarSyncConnector& connector) const {
    connector.apiBase = baseUrl();
}

// Seeds the briefcase with a file, creating missing parent folders; nothing is written if the file
// cannot be opened.
void FakeSugarSyncServer::put(const QString& relative, const QByteArray& content) {
    const QString path = m_briefcase + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

// Keys by the cleaned path, so "a/./b" and "a/b" share one id. Each new path takes the next
// serial, and both maps are filled so lookups work in either direction.
QString FakeSugarSyncServer::idFor(const QString& local) {
    const QString clean = QDir::cleanPath(local);
    if (const auto it = m_paths.constFind(clean); it != m_paths.constEnd())
        return *it;
    const QString id = QStringLiteral(":sc:1:%1").arg(++m_serial);
    m_paths.insert(clean, id);
    m_ids.insert(id, clean);
    return id;
}

// An empty relative path means the briefcase itself, the folder the user record names as
// magicBriefcase.
QUrl FakeSugarSyncServer::folderUrl(const QString& relative) {
    const QString local = relative.isEmpty() ? m_briefcase : m_briefcase + QLatin1Char('/') + relative;
    return QUrl(base() + QStringLiteral("/folder/") + idFor(local));
}

QUrl FakeSugarSyncServer::fileUrl(const QString& relative) {
    return QUrl(base() + QStringLiteral("/file/") + idFor(m_briefcase + QLatin1Char('/') + relative));
}

FakeHttpResponse FakeSugarSyncServer::handle(FakeHttpRequest& request) {
    // Routing uses the decoded path, so an id whose colons arrive percent-encoded still matches.
    const QString path = QUrl::fromPercentEncoding(request.path);
    const QString call = QString::fromLatin1(request.method) + QLatin1Char(' ') + path;
    // Logged before intercept and before the token check, so rejected calls also appear in calls.
    calls << call;
    if (intercept) {
        if (auto answer = intercept(call))
            return *answer;
    }
    if (request.method == "POST" && path == QLatin1String("/app-authorization"))
        return appAuthorization(request);
    if (request.method == "POST" && path == QLatin1String("/authorization"))
        return authorization(request);
    // Everything else needs a live access token, given as the whole token address.
    if (!m_access.contains(QString::fromUtf8(request.header("authorization"))))
        return plain(401);
    if (request.method == "GET" && path == QLatin1String("/user"))
        return userRecord();
    // "/folder/:sc:1:3/contents" splits into folder, :sc:1:3 and contents, and the middle part is
    // looked up as an id.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString local = m_ids.value(parts.value(1));
    // An unknown id or a bare "/folder" answers 404, because value(1) is then empty.
    if (parts.size() < 2 || local.isEmpty())
        return plain(404);
    // The id's kind must match the disk: a folder id whose path is no longer a directory falls
    // through to 404.
    if (parts[0] == QLatin1String("folder") && QFileInfo(local).isDir()) {
        if (request.method == "GET" && parts.value(2) == QLatin1String("contents") && parts.size() == 3)
            return contents(local, request);
        if (request.method == "POST" && parts.size() == 2)
            return createFile(local, request);
    }
    if (parts[0] == QLatin1String("file") && parts.value(2) == QLatin1String("data") && parts.size() == 3) {
        if (request.method == "PUT")
            return putData(local, request);
        if (request.method == "GET")
            return getData(local);
    }
    return plain(404);
}

FakeHttpResponse FakeSugarSyncServer::appAuthorization(const FakeHttpRequest& request) {
    QString root;
    const auto f = fieldsOf(request.body, &root);
    // All five fields must match the configured user and password and the fixed keys; any mismatch
    // or a wrong root element gives 401.
    if (root != QLatin1String("appAuthorization") || f.value(QStringLiteral("username")) != user ||
        f.value(QStringLiteral("password")) != password ||
        f.value(QStringLiteral("application")) != QLatin1String(kAppId) ||
        f.value(QStringLiteral("accessKeyId")) != QLatin1String(kAccessKey) ||
        f.value(QStringLiteral("privateAccessKey")) != QLatin1String(kPrivateKey))
        return plain(401);
    // The token is a full URL ending in a random 128-bit hex id. It is returned only in Location,
    // and the client must send it back unchanged.
    const QString token =
        base() + QStringLiteral("/app-authorization/A") + QUuid::createUuid().toString(QUuid::Id128);
    m_refresh.insert(token);
    return plain(201).header("Location", token.toUtf8());
}

FakeHttpResponse FakeSugarSyncServer::authorization(const FakeHttpRequest& request) {
    QString root;
    const auto f = fieldsOf(request.body, &root);
    // Only a refresh token this server issued is accepted. Issuing a new access token leaves the
    // earlier ones in m_access.
    if (root != QLatin1String("tokenAuthRequest") ||
        !m_refresh.contains(f.value(QStringLiteral("refreshToken"))) ||
        f.value(QStringLiteral("accessKeyId")) != QLatin1String(kAccessKey) ||
        f.value(QStringLiteral("privateAccessKey")) != QLatin1String(kPrivateKey))
        return plain(401);
    const QString token =
        base() + QStringLiteral("/authorization/S") + QUuid::createUuid().toString(QUuid::Id128);
    m_access.insert(token);
    ++m_issued;
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("authorization"));
    // The expiry is reported one hour ahead, but nothing in this file checks it; a token stays
    // valid while it is in m_access.
    xml.writeTextElement(QStringLiteral("expiration"),
                         QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODateWithMs));
    xml.writeTextElement(QStringLiteral("user"), base() + QStringLiteral("/user"));
    xml.writeEndElement();
    return xmlAnswer(201, body).header("Location", token.toUtf8());
}

FakeHttpResponse FakeSugarSyncServer::userRecord() const {
    // The const_cast is needed because folderUrl may assign the briefcase its id on first use.
    auto* self = const_cast<FakeSugarSyncServer*>(this);
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("user"));
    xml.writeTextElement(QStringLiteral("username"), user);
    xml.writeTextElement(QStringLiteral("nickname"), QStringLiteral("reader"));
    xml.writeStartElement(QStringLiteral("quota"));
    xml.writeTextElement(QStringLiteral("limit"), QStringLiteral("5368709120"));
    xml.writeTextElement(QStringLiteral("usage"), QStringLiteral("1024"));
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("workspaces"),
                         base() + QStringLiteral("/user/1/workspaces/contents"));
    xml.writeTextElement(QStringLiteral("syncfolders"), base() + QStringLiteral("/user/1/folders/contents"));
    xml.writeTextElement(QStringLiteral("magicBriefcase"), self->folderUrl(QString()).toString());
    xml.writeEndElement();
    return xmlAnswer(200, body);
}

FakeHttpResponse FakeSugarSyncServer::contents(const QString& folder, const FakeHttpRequest& request) {
    // Pages by start and max, where max defaults to 500 and is capped by pageCap when positive.
    // With 7 entries, start 5 and max 10, end is 7, so the answer says start 5, end 6 and hasMore
    // false. A start past the list yields no entries.
    const QUrlQuery query(QString::fromLatin1(request.query));
    const int start = query.queryItemValue(QStringLiteral("start")).toInt();
    int max =
        query.hasQueryItem(QStringLiteral("max")) ? query.queryItemValue(QStringLiteral("max")).toInt() : 500;
    if (pageCap > 0)
        max = std::min(max, pageCap);
    // Folders first, then by name, so page boundaries stay stable between calls while the folder
    // is unchanged.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    const int end = std::min<int>(int(entries.size()), start + std::max(max, 0));
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("collectionContents"));
    xml.writeAttribute(QStringLiteral("start"), QString::number(start));
    xml.writeAttribute(QStringLiteral("end"), QString::number(end - 1));
    xml.writeAttribute(QStringLiteral("hasMore"),
                       end < entries.size() ? QStringLiteral("true") : QStringLiteral("false"));
    for (int i = start; i < end; ++i) {
        const QFileInfo& info = entries.at(i);
        // Listing hands out ids, so every listed entry can be addressed afterwards.
        const QString id = idFor(info.absoluteFilePath());
        if (info.isDir()) {
            xml.writeStartElement(QStringLiteral("collection"));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("folder"));
            xml.writeTextElement(QStringLiteral("displayName"), info.fileName());
            xml.writeTextElement(QStringLiteral("ref"), base() + QStringLiteral("/folder/") + id);
            xml.writeTextElement(QStringLiteral("contents"),
                                 base() + QStringLiteral("/folder/") + id + QStringLiteral("/contents"));
        } else {
            xml.writeStartElement(QStringLiteral("file"));
            xml.writeTextElement(QStringLiteral("displayName"), info.fileName());
            xml.writeTextElement(QStringLiteral("ref"), base() + QStringLiteral("/file/") + id);
            xml.writeTextElement(QStringLiteral("size"), QString::number(info.size()));
            xml.writeTextElement(
                QStringLiteral("lastModified"),
                info.lastModified().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")));
            xml.writeTextElement(QStringLiteral("mediaType"), QStringLiteral("application/octet-stream"));
            xml.writeTextElement(QStringLiteral("presentOnServer"), QStringLiteral("true"));
            xml.writeTextElement(QStringLiteral("fileData"),
                                 base() + QStringLiteral("/file/") + id + QStringLiteral("/data"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return xmlAnswer(200, body);
}

// Rejects empty names and names that would leave the folder. It then creates or truncates an empty
// file and returns its address in Location.
FakeHttpResponse FakeSugarSyncServer::createFile(const QString& folder, const FakeHttpRequest& request) {
    QString root;
    const auto f = fieldsOf(request.body, &root);
    const QString name = f.value(QStringLiteral("displayName"));
    if (root != QLatin1String("file") || name.isEmpty() || name.contains(QLatin1Char('/')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return plain(400);
    const QString local = folder + QLatin1Char('/') + name;
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly))
        return plain(500);
    return plain(201).header("Location", (base() + QStringLiteral("/file/") + idFor(local)).toUtf8());
}

// Removes the old file first so the rename can succeed. A spooled body is moved in and bodyFile is
// cleared so the connection does not delete it; a small body is written from memory.
FakeHttpResponse FakeSugarSyncServer::putData(const QString& file, FakeHttpRequest& request) {
    QFile::remove(file);
    bool ok = false;
    if (!request.bodyFile.isEmpty()) {
        ok = QFile::rename(request.bodyFile, file);
        request.bodyFile.clear();
    } else {
        QFile out(file);
        ok = out.open(QIODevice::WriteOnly) && out.write(request.body) == request.body.size();
    }
    return plain(ok ? 204 : 500);
}

// Streams the whole file from disk through bodyFile and applies holdDownloadsAfter for
// held-transfer tests.
FakeHttpResponse FakeSugarSyncServer::getData(const QString& file) const {
    if (!QFileInfo(file).isFile())
        return plain(404);
    FakeHttpResponse r;
    r.bodyFile = file;
    r.holdAfter = holdDownloadsAfter;
    r.header("Content-Type", "application/octet-stream");
    return r;
}
