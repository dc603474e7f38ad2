#pragma once
#include "imaging/ImageDecoder.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <functional>

namespace imaging {

// Keeps a small set of pictures decoded at a bounded size, decoding on worker threads.
// The owner says which paths it wants (the shown one first); everything else is dropped,
// so memory stays at a few pictures however many files there are. Results arrive on the
// GUI thread through onDecoded.
class ImagePrefetcher : public QObject {
    Q_OBJECT
  public:
    explicit ImagePrefetcher(QObject* parent = nullptr);
    ~ImagePrefetcher() override;

    // Longest side of a decoded picture; a change drops what was decoded.
    int box() const { return m_box; }
    void setBox(int box);

    // The paths to keep decoded, most wanted first. Others are forgotten.
    void keep(const QStringList& paths);
    // A decoded picture, or nullptr while it is not ready (or not wanted).
    const DecodedImage* image(const QString& path) const;
    // Forgets one path (a file that changed or went away).
    void forget(const QString& path);
    bool isPending(const QString& path) const { return m_pending.contains(path); }
    int decodedCount() const { return int(m_done.size()); }

    // Blocks until every running decode has ended and delivers the results (tests, benchmarks).
    void waitForPending();

    std::function<void(const DecodedImage&)> onDecoded;

  private:
    void start(const QString& path);
    void deliver(quint64 generation, const DecodedImage& decoded);

    QThreadPool m_pool;
    int m_box = 1024;
    quint64 m_generation = 0;
    QStringList m_wanted;
    QHash<QString, DecodedImage> m_done;
    QHash<QString, QFuture<void>> m_pending;
};

} // namespace imaging
