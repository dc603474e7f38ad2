/*
 * Runs the Wi-Fi transfer's server side over the Documents folder. The constructor fills the entry
 * list, copies the web page out of the resources and sets up the embedded server, with itself as
 * request handler. Each request is answered by a FileResource built around m_delegate. As delegate
 * it turns web names into paths under Documents, refusing the private folder and anything whose
 * real location leaves Documents. Uploads are moved out of the server's temporary folder without
 * replacing anything. Every upload and delete reloads the entry list, so list ids are positions in
 * m_fileList as it stands at that moment.
 */
#include "LanshelfFileService.h"

#include "FileResource.h"
#include "common/ReservedFolders.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using fnd::FileOps;

namespace {

const QString kResourceRoot = QStringLiteral(":/docroot");

// Copies the page out of the resources so the server can send it with sendfile.
bool copyResourceFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Keeps the path below the source root: ":/docroot/css/a.css" is written to to +
        // "/css/a.css".
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile in(source);
        // Stops at the first file that cannot be read or written; files copied before it stay.
        if (!in.open(QIODevice::ReadOnly) || !FileOps::writeAtomically(target, in.readAll()))
            return false;
    }
    return true;
}

} // namespace

quint16 LanshelfFileService::defaultPort() {
    bool ok = false;
    const uint port = qEnvironmentVariable("PAGEWICK_WIFI_PORT").toUInt(&ok);
    // An unset or non-numeric variable, or one above 65535 such as "70000", falls back to the
    // server's default port.
    return ok && port <= 65535 ? quint16(port) : net::EmbeddedWebServer::kDefaultPort;
}

QString LanshelfFileService::addressLine(const QString& host, quint16 port) {
    if (host.isEmpty())
        return QStringLiteral("HTTP:// not reachable");
    return QStringLiteral("http://%1:%2").arg(host).arg(port);
}

LanshelfFileService::LanshelfFileService(QObject* parent) : LanshelfFileService(defaultPort(), parent) {}

LanshelfFileService::LanshelfFileService(quint16 port, QObject* parent) : QObject(parent) {
    loadFileList();
    m_server.setType(QString::fromLatin1(kServiceType));
    m_server.setName(QString::fromLatin1(kServiceName));
    m_server.setPort(port);
    m_server.setDocumentRoot(prepareDocumentRoot());
    // Uploads land here; newFileDidUploadInTempPath later accepts only files found in this folder.
    m_server.setTemporaryFolder(uploadFolder());
    m_server.setRequestHandler(this);
}

LanshelfFileService::~LanshelfFileService() {
    // The delegate is cleared before the server stops, so a request handled meanwhile gets 404 or
    // 503 and does not reach a half-destroyed object.
    m_delegate = nullptr;
    m_server.stop();
    m_server.setRequestHandler(nullptr);
}

QString LanshelfFileService::uploadFolder() {
    return fnd::Paths::tmp() + QStringLiteral("/uploads");
}

bool LanshelfFileService::start() {
    m_startError.clear();
    QString error;
    // The server writes uploads into this folder, so it must exist before serving begins.
    if (!QDir().mkpath(uploadFolder()))
        error = QStringLiteral("The folder for uploads could not be made.");
    else if (m_server.start(&error))
        return true;
    fnd::Log::error(QStringLiteral("Error starting HTTP Server: %1").arg(error));
    m_startError = error;
    return false;
}

void LanshelfFileService::stop() {
    m_server.stop();
}

QString LanshelfFileService::addressLine() const {
    return addressLine(net::EmbeddedWebServer::hostName(), m_server.listeningPort());
}

QString LanshelfFileService::prepareDocumentRoot() {
    const QString link = fnd::Paths::tmp() + QStringLiteral("/docroot");
    // A docroot left from an earlier run is removed. If that fails it is only logged; the new link
    // then cannot be made, and the resources are served instead.
    if (FileOps::exists(link)) {
        QString error;
        if (!FileOps::removeRecursively(link, &error))
            fnd::Log::error(QStringLiteral("Can not remove old docroot: %1").arg(error));
    }
    const QString copy = fnd::Paths::caches() + QStringLiteral("/docroot");
    // The copy is rebuilt on each construction, so it follows the page in the current resources.
    FileOps::removeRecursively(copy);
    if (!copyResourceFolder(kResourceRoot, copy) || !QFile::link(copy, link))
        return kResourceRoot; // served straight from the resources instead
    return link;
}

void LanshelfFileService::loadFileList() {
    m_fileList.clear();
    const QString documents = fnd::Paths::documents();
    const QDir root(documents);
    FileOps::walk(documents, [&](const QFileInfo& info) {
        const QString relative = root.relativeFilePath(info.filePath());
        // Only the entry "iCloud" itself is skipped; entries beneath it stay in the list.
        // Everything whose first segment is the private folder is left out.
        if (relative == QLatin1String("iCloud") ||
            ReservedFolders::isPrivateName(relative.section(QLatin1Char('/'), 0, 0)))
            return true;
        m_fileList.append(relative);
        return true;
    });
}

int LanshelfFileService::numberOfFiles() {
    return int(m_fileList.size());
}

QString LanshelfFileService::fileNameAtIndex(int index) {
    // value() gives an empty string for an index outside the list, which every later lookup
    // refuses.
    return m_fileList.value(index);
}

bool LanshelfFileService::isFolderAtIndex(int index) {
    const QString path = filePathForFileName(m_fileList.value(index));
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString LanshelfFileService::filePathForFileName(const QString& name) {
    // Refuses absolute names and any empty, ".", ".." or NUL-containing segment. So "a//b", "a/"
    // and "Books/../Backup" all give an empty path.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return {};
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QChar(0)))
            return {};
    if (ReservedFolders::isPrivateName(parts.first()))
        return {};
    // The name may pass through links: judge where it really leads.
    const QString documents = FileOps::canonical(fnd::Paths::documents());
    const QString path = documents + QLatin1Char('/') + name;
    const QString resolved = FileOps::canonical(path);
    // The canonical path catches links: a link inside Documents that leads outside is refused
    // here.
    if (!FileOps::isStrictlyInside(documents, resolved))
        return {};
    // The private-folder test runs again on the resolved path, because a link with an ordinary
    // name may lead into the private folder.
    if (ReservedFolders::isPrivateName(resolved.mid(documents.size() + 1).section(QLatin1Char('/'), 0, 0)))
        return {};
    // Returns the joined path, not the resolved one.
    return path;
}

WebUploadOutcome LanshelfFileService::newFileDidUploadInTempPath(const QString& fileName,
                                                                 const QString& tempPath) {
    using Kind = WebUploadOutcome::Kind;
    WebUploadOutcome outcome;
    // Only a file the server itself stored is ever moved or removed.
    const bool ours = !tempPath.isEmpty() && QFileInfo(tempPath).isFile() &&
                      FileOps::canonical(QFileInfo(tempPath).absolutePath()) ==
                          FileOps::canonical(m_server.temporaryFolder());
    if (!ours) {
        loadFileList();
        return {Kind::NothingArrived, fileName, QStringLiteral("No file arrived with the upload.")};
    }
    // Strips any client-side folder under either separator, so "C:\docs\report.pdf" and
    // "docs/report.pdf" both become "report.pdf".
    QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('\\')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const auto target = ReservedFolders::isPrivateName(name)
                            ? std::nullopt
                            : FileOps::childPath(fnd::Paths::documents(), name);
    QString error;
    if (!target) {
        fnd::Log::write(QStringLiteral("upload named \"%1\" refused").arg(fnd::Log::escaped(fileName)));
        // The refusal quotes the name as sent, before the folders were stripped.
        outcome = {Kind::NameRefused, fileName,
                   QStringLiteral("The name \"%1\" cannot be used in the library.").arg(fileName)};
    } else if (FileOps::moveWithoutReplacing(tempPath, *target, &error)) {
        outcome = {Kind::Stored, name, {}};
    } else {
        fnd::Log::error(QStringLiteral("can not move %1 to %2 because: %3")
                            .arg(tempPath, fnd::Log::escaped(*target), fnd::Log::escaped(error)));
        outcome =
            FileOps::exists(*target)
                ? WebUploadOutcome{Kind::NameTaken, name,
                                   QStringLiteral("An item named \"%1\" is already in the library; it was "
                                                  "not replaced.")
                                       .arg(name)}
                : WebUploadOutcome{Kind::Failed, name, error};
    }
    // A temporary file still here was refused; the server would remove it too.
    QFile::remove(tempPath);
    loadFileList();
    return outcome;
}

void LanshelfFileService::fileShouldDelete(const QString& name) {
    const QString path = filePathForFileName(name);
    QString error;
    // A name that maps to no path is ignored without a log entry; the list is still reloaded.
    if (!path.isEmpty() && !FileOps::removeRecursively(path, &error))
        fnd::Log::error(QStringLiteral("%1 can not be removed because:%2")
                            .arg(fnd::Log::escaped(path), fnd::Log::escaped(error)));
    loadFileList();
}

bool LanshelfFileService::isProtectedName(const QString& name) {
    // The private folder and everything below it are protected even when the name maps to no path.
    if (ReservedFolders::isPrivateName(name.section(QLatin1Char('/'), 0, 0)))
        return true;
    const QString path = filePathForFileName(name);
    if (path.isEmpty())
        return false;
    using fnd::Paths;
    // Only the library's own folders count, whichever way each path is spelled.
    return Paths::isSame(path, Paths::recents()) || Paths::isSame(path, Paths::backup()) ||
           Paths::isSame(path, Paths::importedDocs()) || Paths::isSame(path, Paths::privateFolder());
}

bool LanshelfFileService::canHandle(const net::WebConnection& request) const {
    return FileResource::canHandle(request);
}

void LanshelfFileService::handle(net::WebConnection& request) {
    // A new FileResource answers each request with the delegate of that moment, which may be null.
    FileResource resource(request, m_delegate);
    resource.handleRequest();
}
