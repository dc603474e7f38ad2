#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One cloud client in the cloud bench: its fake server (started and stopped on the server
// thread), its client (used on the main thread) and the curl commands that make the same
// transfers against the same server. A new client adds a class like DropboxBenchTarget and a
// row in main.cpp's table.
class CloudBenchTarget {
  public:
    using Done = std::function<void(bool ok, const QString& error)>;
    virtual ~CloudBenchTarget() = default;

    virtual QString name() const = 0;
    // Server thread: starts the fake server with `bigFile` where downloads find it (as
    // "big.bin" in its root folder, linked or copied).
    virtual bool startServer(const QString& bigFile) = 0;
    virtual void stopServer() = 0;
    // Main thread, after startServer: links the client to the fake's account.
    virtual bool makeClient() = 0;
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
};

std::unique_ptr<CloudBenchTarget> makeDropboxBenchTarget();
std::unique_ptr<CloudBenchTarget> makeBoxBenchTarget();
