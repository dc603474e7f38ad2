/*
 * Answers one request of the web file API. handleRequest picks an action from the method and the
 * path pieces. Each action asks the delegate for names, paths or an upload outcome and writes its
 * answer on the connection. The list sends a fixed text body, with the folder ids in a header. A
 * download goes out as an attachment. A delete, or an upload from a plain form, ends with a
 * redirect to "/", while an upload whose Accept names JSON gets its outcome as JSON. Without a
 * delegate, list and show answer 404, and delete and upload answer 503.
 */
#include "FileResource.h"

#include "WebFileResourceDelegate.h"
#include "net/WebConnection.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const net::WebHeaders& textHeaders() {
    static const net::WebHeaders h = {{"Content-Type", "text/plain; charset=utf-8"}};
    return h;
}

// Undoes percent-encoding, so "My%20File.pdf" becomes "My File.pdf" before the delegate sees it.
QString decodedName(const QByteArray& raw) {
    return QUrl::fromPercentEncoding(raw);
}

// An attachment header that names the file for every browser.
QByteArray attachmentFor(const QString& path) {
    // Only the last path component is named, never the folders above it.
    const QString name = QFileInfo(path).fileName();
    QByteArray ascii;
    // Each character outside printable ASCII, and each quote or backslash, becomes '_' in the
    // plain filename. The full name goes into filename* instead, so "Café.pdf" gives
    // filename="Caf_.pdf" and filename*=UTF-8''Caf%C3%A9.pdf.
    for (const QChar c : name)
        ascii +=
            (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\'))
                ? char(c.unicode())
                : '_';
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

} // namespace

bool FileResource::canHandle(const net::WebConnection& request) {
    // "/files/a.pdf" splits into "", "files" and "a.pdf", because of the leading slash; so piece 1
    // is the resource name. "/Files.json" matches, but "/filesx" does not.
    const QList<QByteArray> pieces = request.path().split('/');
    if (pieces.size() < 2)
        return false;
    const QByteArray& second = pieces.at(1);
    const qsizetype dot = second.indexOf('.');
    return (dot < 0 ? second : second.left(dot)).toLower() == "files";
}

QByteArray FileResource::listBody(WebFileResourceDelegate& delegate) {
    QString body = QStringLiteral("[");
    const int count = delegate.numberOfFiles();
    for (int i = 0; i < count; ++i) {
        QString name = delegate.fileNameAtIndex(i);
        name.replace(QLatin1Char('\''), QLatin1String("\\'"));
        // Each entry ends with a comma; the last comma is turned into the closing bracket below.
        body += QStringLiteral("{'name':'%1', 'id':%2},").arg(name).arg(i);
    }
    // With no files the body is just "[", so "]" is appended to give "[]". Otherwise two files a
    // and b give "[{'name':'a', 'id':0},{'name':'b', 'id':1}]".
    if (body.size() < 2)
        body += QLatin1Char(']');
    else
        body[body.size() - 1] = QLatin1Char(']');
    return body.toUtf8();
}

QByteArray FileResource::folderIds(WebFileResourceDelegate& delegate) {
    QByteArray out;
    const int count = delegate.numberOfFiles();
    for (int i = 0; i < count; ++i) {
        if (!delegate.isFolderAtIndex(i))
            continue;
        // Extends over consecutive folder entries. Folders at 0, 1, 2, 3 and 7 give "0-3,7", and a
        // run of one is written as a single id.
        int last = i;
        while (last + 1 < count && delegate.isFolderAtIndex(last + 1))
            ++last;
        if (!out.isEmpty())
            out += ',';
        out += QByteArray::number(i);
        if (last > i)
            out += '-' + QByteArray::number(last);
        // Jumps to the end of the run; the loop's ++i then resumes just after it.
        i = last;
    }
    return out;
}

FileResource::FileResource(net::WebConnection& connection, WebFileResourceDelegate* delegate)
    : connection(connection), parameters(connection.parameters()), delegate(delegate) {}

void FileResource::handleRequest() {
    const QByteArray& method = connection.method();
    const QByteArray& path = connection.path();
    const QList<QByteArray> pieces = path.split('/');
    // Only the exact path "/files" in any case is the list; "/files/" is not, because it splits
    // into three pieces and so counts as a name.
    const bool isList = path.toLower() == "/files";
    // Only the third piece is used as the name and later pieces are dropped. A nested name must
    // therefore arrive as one piece, with its '/' percent-encoded.
    const bool hasName = pieces.size() >= 3;
    if (method == "GET") {
        if (isList)
            actionList();
        else if (hasName)
            actionShow(pieces.at(2));
        return;
    }
    if (method == "POST") {
        const auto m = parameters.constFind(QStringLiteral("_method"));
        // A form can only send GET or POST, so a POST carrying _method=delete stands for a delete.
        if (m != parameters.constEnd() && m->toLower() == QLatin1String("delete")) {
            if (hasName)
                actionDelete(pieces.at(2));
            return;
        }
        // Any other POST counts as an upload, whatever the path below "files".
        actionNew();
        return;
    }
    // Another method: on a path the API knows it is the wrong method, elsewhere nothing is here.
    if (isList || hasName)
        connection.respond(405, "Method Not Allowed",
                           {{"Allow", "GET, POST"}, {"Content-Type", "text/plain; charset=utf-8"}});
}

void FileResource::actionList() {
    if (!delegate) {
        connection.respond(404, "Not Found", textHeaders());
        return;
    }
    // The body keeps its fixed format; the page learns which entries are folders from a header.
    connection.respond(200, listBody(*delegate),
                       {{"Content-Type", "text/plain; charset=utf-8"},
                        {"Cache-Control", "private, max-age=0, must-revalidate"},
                        {"X-Folder-Ids", folderIds(*delegate)},
                        {"Connection", "close"}});
}

void FileResource::actionShow(const QByteArray& rawName) {
    const QString path = delegate ? delegate->filePathForFileName(decodedName(rawName)) : QString();
    // Folders also get 404 here, because only regular files can be downloaded.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        connection.respond(404, "Not Found", textHeaders());
        return;
    }
    // Uploaded files come from any peer: they are never shown as pages of this server.
    connection.respond(net::WebFileResponse(path, connection.header("Range"),
                                            {{"Content-Disposition", attachmentFor(path)},
                                             {"X-Content-Type-Options", "nosniff"},
                                             {"Cache-Control", "private, max-age=0, must-revalidate"}}));
}

void FileResource::actionDelete(const QByteArray& rawName) {
    if (!delegate) {
        connection.respond(503, "Service Unavailable", textHeaders());
        return;
    }
    const QString name = decodedName(rawName);
    // Protected names are refused with 403 before the delegate is asked to delete anything.
    if (delegate->isProtectedName(name)) {
        connection.respond(403, "Forbidden", textHeaders());
        return;
    }
    if (delegate->respondsToFileShouldDelete())
        delegate->fileShouldDelete(name);
    // The redirect is sent whether or not anything was deleted.
    redirectHome();
}

void FileResource::actionNew() {
    if (!delegate) {
        connection.respond(503, "Service Unavailable", textHeaders());
        return;
    }
    const QString fileName = parameters.value(QStringLiteral("newfile"));
    const QString tempPath = parameters.value(QStringLiteral("tmpfilename"));
    // Without an upload handler the outcome stays Failed, which the JSON answer sends as 500.
    WebUploadOutcome outcome{WebUploadOutcome::Kind::Failed, fileName,
                             QStringLiteral("Uploads are not taken here.")};
    if (delegate->respondsToNewFileDidUploadInTempPath())
        outcome = delegate->newFileDidUploadInTempPath(fileName, tempPath);
    // The page asks for the outcome; a plain form is sent back to the list, as before.
    if (connection.header("Accept").contains("application/json"))
        answerUpload(outcome);
    else
        redirectHome();
}

void FileResource::answerUpload(const WebUploadOutcome& outcome) {
    using Kind = WebUploadOutcome::Kind;
    QJsonObject body;
    if (outcome.stored()) {
        body.insert(QStringLiteral("stored"), outcome.name);
    } else {
        body.insert(QStringLiteral("name"), outcome.name);
        body.insert(QStringLiteral("refused"), outcome.reason);
    }
    // Stored gives 201, NameTaken 409, NameRefused and NothingArrived 400; Failed keeps the
    // default 500.
    int status = 500;
    switch (outcome.kind) {
    case Kind::Stored:
        status = 201;
        break;
    case Kind::NameTaken:
        status = 409;
        break;
    case Kind::NameRefused:
    case Kind::NothingArrived:
        status = 400;
        break;
    case Kind::Failed:
        break;
    }
    connection.respond(status, QJsonDocument(body).toJson(QJsonDocument::Compact),
                       {{"Content-Type", "application/json; charset=utf-8"},
                        {"Cache-Control", "no-store"},
                        {"Connection", "close"}});
}

void FileResource::redirectHome() {
    // Sends the browser back to the page at "/"; the small HTML body is for clients that do not
    // follow Location.
    connection.respond(
        302, QByteArrayLiteral("<html><body>You are being <a href=\"/\">redirected</a>.</body></html>"),
        {{"Location", "/"}, {"Content-Type", "text/html; charset=utf-8"}, {"Connection", "close"}});
}
