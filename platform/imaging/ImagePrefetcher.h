#pragma once
#include "foundation/BackgroundTask.h"
#include "imaging/ImageDecoder.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

namespace imaging {

// Keeps a small set of pictures decoded at a bounded size, decoding on worker threads.
// The owner says which paths it wants, most wanted first; decodes start in that order, a
// few at a time, and a path no longer wanted is called off (a queued decode never starts, a
// running one stops reading). So memory stays at a few pictures however many files there
// are, and the page looked at never waits behind pages passed. Results arrive on the GUI
// thread through onDecoded; nothing ever waits for a decode.
class ImagePrefetcher : public QObject {
    Q_OBJECT
  public:
    using Decode =
        std::function<DecodedImage(const QString& path, int box, const std::atomic_bool& cancelled)>;

    explicit ImagePrefetcher(QObject* parent = nullptr);
    ~ImagePrefetcher() override;

    // Longest side of a decoded picture; a change drops what was decoded.
    int box() const { return m_box; }
    void setBox(int box);
    // How many decodes run at once.
    void setMaxRunning(int count) { m_maxRunning = qMax(1, count); }
    // The decoding itself (tests stand in for it).
    void setDecode(Decode decode) { m_decode = std::move(decode); }

    // The paths to keep decoded, most wanted first. Others are forgotten.
    void keep(const QStringList& paths);
    // A decoded picture, or nullptr while it is not ready (or not wanted).
    const DecodedImage* image(const QString& path) const;
    // Forgets one path (a file that changed or went away).
    void forget(const QString& path);
    bool isPending(const QString& path) const { return m_running.contains(path) || isQueued(path); }
    int decodedCount() const { return int(m_done.size()); }
    int runningCount() const { return int(m_running.size()); }

    // Blocks until every wanted picture has been decoded and delivered (tests, benchmarks).
    void waitForPending();

    std::function<void(const DecodedImage&)> onDecoded;

  private:
    bool isQueued(const QString& path) const;
    void startNext();
    void deliver(const DecodedImage& decoded);

    int m_box = 1024;
    int m_maxRunning = 2;
    Decode m_decode;
    QStringList m_wanted;
    QHash<QString, DecodedImage> m_done;
    QHash<QString, fnd::BackgroundTask> m_running;
};

} // namespace imaging
