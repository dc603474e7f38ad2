#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

namespace net {
class WebConnection;
}
class WebFileResourceDelegate;
struct WebUploadOutcome;

// Answers one request of the web file API under "/files": the entry list, a download,
// a delete and an upload. Made by the server for each request it hands over.
class FileResource {
  public:
    // The second piece of the path, cut at its first ".", is "files" (any case).
    static bool canHandle(const net::WebConnection& request);
    // The list body: [{'name':'…', 'id':N},…] with only "'" escaped.
    static QByteArray listBody(WebFileResourceDelegate& delegate);
    // The ids of the folder entries, as runs ("0-3,7"), for the "X-Folder-Ids" header of the list.
    static QByteArray folderIds(WebFileResourceDelegate& delegate);

    FileResource(net::WebConnection& connection, WebFileResourceDelegate* delegate);

    void handleRequest();
    void actionList();
    void actionShow(const QByteArray& rawName);
    void actionDelete(const QByteArray& rawName);
    void actionNew();

  private:
    void redirectHome();
    // The outcome of one upload as JSON: 201 {"stored":name}, or 4xx/5xx {"name","refused"}.
    void answerUpload(const WebUploadOutcome& outcome);

    net::WebConnection& connection;
    QHash<QString, QString> parameters;
    WebFileResourceDelegate* delegate;
};
