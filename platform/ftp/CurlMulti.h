#pragma once
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <curl/curl.h>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace ftp {

// Told by the driver when its transfer has finished.
class CurlTransferSink {
  public:
    virtual ~CurlTransferSink() = default;
    virtual void curlTransferDone(CURLcode result) = 0;
};

// One curl multi handle driven from the Qt event loop: a socket notifier per
// socket curl watches and one timer for curl's time-outs. Transfers carry their
// CurlTransferSink as CURLOPT_PRIVATE. Lives as long as the application object.
class CurlMulti : public QObject {
    Q_OBJECT
  public:
    static CurlMulti& instance();
    // The driver if it (still) exists; nullptr once the application object is gone.
    static CurlMulti* existing();
    ~CurlMulti() override;

    bool add(CURL* easy);
    void remove(CURL* easy);

  private:
    CurlMulti();

    struct Watch {
        QPointer<QSocketNotifier> read;
        QPointer<QSocketNotifier> write;
    };

    static int socketCallback(CURL* easy, curl_socket_t socket, int what, void* user, void* socketData);
    static int timerCallback(CURLM* multi, long timeoutMs, void* user);
    void watch(curl_socket_t socket, int what);
    void unwatch(curl_socket_t socket);
    void socketReady(curl_socket_t socket, int action);
    void timeout();
    void drainMessages();
    void nudge();
    void restartNudge();
    void keepNudging(int running);

    CURLM* m_multi = nullptr;
    QTimer m_timer;
    QTimer m_nudge;
    int m_nudgeDelayMs = 1;
    std::unordered_map<curl_socket_t, Watch> m_watches;
    std::unordered_set<CURL*> m_handles;
};

} // namespace ftp
