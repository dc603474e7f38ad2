#pragma once
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One cloud client in the cloud bench: its fake server (run in a process of its own), its
// client (in the bench's process) and the curl commands that make the same transfers against
// the same server. A new client adds a class like DropboxBenchTarget and a row in main.cpp's
// table.
class CloudBenchTarget {
  public:
    using Done = std::function<void(bool ok, const QString& error)>;
    virtual ~CloudBenchTarget() = default;

    virtual QString name() const = 0;
    // In the server's process: starts the fake server with `bigFile` where downloads find it
    // ("big.bin" in its root folder, linked or copied). Returns what the client side needs
    // (address, tokens, root folder); empty on failure.
    virtual QJsonObject startServer(const QString& bigFile) = 0;
    // In the bench's process: makes the client, linked to the fake's account.
    virtual bool makeClient(const QJsonObject& server) = 0;
    // The client downloads "big.bin" to `destination` / uploads `source` as `name`.
    virtual void download(const QString& destination, Done done) = 0;
    virtual void upload(const QString& source, const QString& name, Done done) = 0;
    // Arguments of the curl command doing the same.
    virtual QStringList curlDownload(const QString& destination) const = 0;
    virtual QStringList curlUpload(const QString& source, const QString& name) const = 0;
    // The size of what the server stored for an upload named `name` (-1: nothing), removed.
    virtual qint64 takeUpload(const QString& name) = 0;

  protected:
    // The size of the file at `path` (-1: none there), removed.
    static qint64 takeFile(const QString& path);
    // Puts `bigFile` as "big.bin" into `root` (linked, else copied).
    static bool placeBigFile(const QString& bigFile, const QString& root);
};

std::unique_ptr<CloudBenchTarget> makeDropboxBenchTarget();
std::unique_ptr<CloudBenchTarget> makeBoxBenchTarget();
std::unique_ptr<CloudBenchTarget> makeSugarSyncBenchTarget();
