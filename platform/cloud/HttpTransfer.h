#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// A part of a request body: bytes, or `length` bytes of a file from `offset` (-1: to its end).
struct HttpBodyPart {
    QByteArray bytes;
    QString file;
    qint64 offset = 0;
    qint64 length = -1;
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    // Sent one after the other as the body (a multipart form is bytes, file, bytes).
    QList<HttpBodyPart> body;
    // The body of an answer that is the file (200, or 206 for a range) goes to a temporary
    // file beside this path, moved into place once the whole body has arrived; an existing
    // file is replaced then, a folder never. Any other answer never touches the path, and a
    // 2xx without the file is a failure ("not the file").
    QString saveTo;
    // Or: the body of such an answer is written into this open file (a descriptor, copied at
    // start) from `writeOffset`, the file cut there first: for a file that comes in pieces.
    int writeInto = -1;
    qint64 writeOffset = 0;
    // Redirects are followed (the Authorization header never goes to another host).
    bool followRedirects = false;
    // A transfer that moves no byte for this long fails.
    int stallSeconds = 60;

    void addBody(const QByteArray& bytes) { body.append({bytes, {}, 0, -1}); }
    void addBodyFile(const QString& path, qint64 offset = 0, qint64 length = -1) {
        body.append({{}, path, offset, length});
    }
};

enum class HttpFailure { None, Unreachable, Interrupted, LocalFile, Cancelled, NotTheFile, Other };

struct HttpResult {
    // The answer's status; 0 when none came (`message` says why).
    int status = 0;
    // Why the transfer failed on the way (no answer, cut short, a local file): user-readable,
    // never carrying the URL or a header. Empty when the exchange itself went through.
    QString message;
    HttpFailure failure = HttpFailure::None;
    HttpHeaders headers; // of the final answer, names in lower case
    // An answer's body that is not saved to a file, up to a limit.
    QByteArray body;
    // Body bytes that went to the file.
    qint64 saved = 0;

    bool ok() const { return message.isEmpty() && status >= 200 && status <= 299; }
    QByteArray header(const QByteArray& name) const;
};

struct HttpProgress {
    qint64 sent = 0, sendTotal = 0;         // request body
    qint64 received = 0, receiveTotal = -1; // answer body (-1: length not known)
};

// One HTTP request run by libcurl on a worker thread of its own, so large bodies never pass
// through the GUI thread or its memory: bodies stream from files, answers stream to a file.
// Progress, the answer's head and the result are delivered on the thread that made the
// transfer, and never after the transfer has gone: destroying it cancels the request (and
// removes a partial download). Connections are kept and shared between transfers.
//
//   auto* t = new HttpTransfer(this);           // owned by the client; deleted when done
//   t->request.method = "POST";
//   t->request.url = url;
//   t->request.headers.emplaceBack("Authorization", "Bearer " + token);
//   t->request.addBodyFile(path);               // upload: a file, or a part of one (chunks), or
//                                               // bytes + file + bytes (a multipart form)
//   t->request.saveTo = destination;            // download: temporary file, moved in when whole
//   t->onProgress = [](const HttpProgress& p) { ... };
//   t->onFinished = [t](const HttpResult& r) {  // r.ok(): an answer in 2xx, nothing failed
//       if (!r.ok()) show(r.message.isEmpty() ? reasonForStatus(r.status, r.body) : r.message);
//       t->deleteLater();
//   };
//   t->start();
class HttpTransfer : public QObject {
    Q_OBJECT
  public:
    explicit HttpTransfer(QObject* parent = nullptr);
    ~HttpTransfer() override;

    HttpRequest request;
    // A few times a second at most, with the latest figures (and once more at the end).
    std::function<void(const HttpProgress&)> onProgress;
    // The final answer's status and head, as soon as they arrive.
    std::function<void(int status, const HttpHeaders&)> onHead;
    std::function<void(const HttpResult&)> onFinished;

    // Bodies of answers kept in memory are cut at this size.
    qint64 maxBodyInMemory = 1 << 20;

    // Starts the request; the result always comes later on the run loop.
    void start();
    // Stops the request; onFinished then reports HttpFailure::Cancelled.
    void cancel();
    bool isRunning() const { return m_job != nullptr && !m_finished; }

    // Moves a finished download into place: never over a folder; an existing file is
    // replaced in one step. Empty on success, else the reason.
    static QString moveIntoPlace(const QString& temporary, const QString& destination);

  private:
    struct Job;
    void deliverProgress();
    void deliverHead();
    void deliverResult();

    std::shared_ptr<Job> m_job;
    bool m_finished = false;
};
