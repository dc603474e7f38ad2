#include "imaging/ImagePrefetcher.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace imaging {

ImagePrefetcher::ImagePrefetcher(QObject* parent) : QObject(parent) {
    // The shown picture and one neighbour at a time; more threads only fight for the disk.
    m_pool.setMaxThreadCount(2);
}

ImagePrefetcher::~ImagePrefetcher() {
    // Results of running decodes are posted to this object; they die with it.
    m_pool.clear();
    m_pool.waitForDone();
}

void ImagePrefetcher::setBox(int box) {
    if (box == m_box)
        return;
    m_box = box;
    ++m_generation;
    m_done.clear();
    m_pending.clear();
    keep(m_wanted);
}

void ImagePrefetcher::keep(const QStringList& paths) {
    m_wanted = paths;
    for (auto it = m_done.begin(); it != m_done.end();)
        it = paths.contains(it.key()) ? std::next(it) : m_done.erase(it);
    for (const QString& path : paths)
        if (!m_done.contains(path) && !m_pending.contains(path))
            start(path);
}

const DecodedImage* ImagePrefetcher::image(const QString& path) const {
    const auto it = m_done.constFind(path);
    return it == m_done.constEnd() ? nullptr : &it.value();
}

void ImagePrefetcher::forget(const QString& path) {
    m_done.remove(path);
    m_wanted.removeAll(path);
}

void ImagePrefetcher::start(const QString& path) {
    const quint64 generation = m_generation;
    const int box = m_box;
    // The destructor waits for the pool, so `this` outlives every task; a result posted to a
    // deleted object is dropped by Qt.
    m_pending.insert(path, QtConcurrent::run(&m_pool, [this, generation, path, box] {
                         DecodedImage decoded = ImageDecoder::decode(path, box);
                         QMetaObject::invokeMethod(
                             this, [this, generation, decoded] { deliver(generation, decoded); },
                             Qt::QueuedConnection);
                     }));
}

void ImagePrefetcher::deliver(quint64 generation, const DecodedImage& decoded) {
    if (generation != m_generation)
        return;
    m_pending.remove(decoded.path);
    if (!m_wanted.contains(decoded.path))
        return;
    m_done.insert(decoded.path, decoded);
    if (onDecoded)
        onDecoded(decoded);
}

void ImagePrefetcher::waitForPending() {
    while (!m_pending.isEmpty()) {
        for (QFuture<void>& future : m_pending)
            future.waitForFinished();
        // The results were posted to this object; deliver them now.
        // Each delivery removes its entry; a delivery may start new decodes.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

} // namespace imaging
