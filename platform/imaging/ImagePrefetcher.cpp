/*
 * Keeps decoded pictures for the paths the owner wants, using three shared collections. keep sets
 * the wanted list in order and drops what is no longer in it. startNext launches background
 * decodes in that order, up to m_maxRunning at a time. deliver moves each result from m_running
 * into m_done on the GUI thread and then starts the next decode.
 */
#include "imaging/ImagePrefetcher.h"

namespace imaging {

// The default decode goes through ImageDecoder with the task's own cancel flag, so a called-off
// decode stops reading; setDecode replaces it.
ImagePrefetcher::ImagePrefetcher(QObject* parent)
    : QObject(parent), m_decode([](const QString& path, int box, const std::atomic_bool& cancelled) {
          return ImageDecoder::decode(path, box, &cancelled);
      }) {}

ImagePrefetcher::~ImagePrefetcher() {
    // Called off, not waited for: each one stops at its next read.
    for (fnd::BackgroundTask& task : m_running)
        task.cancel();
}

void ImagePrefetcher::setBox(int box) {
    // The same box keeps every result. A new box cancels and drops all running and finished
    // decodes, then starts the wanted list again at the new size.
    if (box == m_box)
        return;
    m_box = box;
    for (fnd::BackgroundTask& task : m_running)
        task.cancel();
    m_running.clear();
    m_done.clear();
    startNext();
}

void ImagePrefetcher::keep(const QStringList& paths) {
    m_wanted = paths;
    // Results and running decodes for paths outside the new list are dropped, and running ones are
    // cancelled. Kept entries stay, and the new order decides what starts next.
    for (auto it = m_done.begin(); it != m_done.end();)
        it = paths.contains(it.key()) ? std::next(it) : m_done.erase(it);
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (paths.contains(it.key())) {
            ++it;
            continue;
        }
        it->cancel();
        it = m_running.erase(it);
    }
    startNext();
}

bool ImagePrefetcher::isQueued(const QString& path) const {
    return m_wanted.contains(path) && !m_done.contains(path) && !m_running.contains(path);
}

void ImagePrefetcher::startNext() {
    // Walks in wanted order, so the first paths start first. It stops once m_maxRunning decodes
    // run: with 2 running and a limit of 2, nothing starts.
    for (const QString& path : m_wanted) {
        if (m_running.size() >= m_maxRunning)
            return;
        if (m_done.contains(path) || m_running.contains(path))
            continue;
        // Box and decode are copied into the task, so the worker never reads members that setBox
        // or setDecode may change meanwhile.
        const int box = m_box;
        const Decode decode = m_decode;
        m_running.insert(path, fnd::BackgroundTask::start<DecodedImage>(
                                   this,
                                   [decode, path, box](const std::atomic_bool& cancelled) {
                                       return decode(path, box, cancelled);
                                   },
                                   [this](DecodedImage decoded) { deliver(decoded); }));
    }
}

const DecodedImage* ImagePrefetcher::image(const QString& path) const {
    const auto it = m_done.constFind(path);
    return it == m_done.constEnd() ? nullptr : &it.value();
}

void ImagePrefetcher::forget(const QString& path) {
    // Taken out of all three collections, so a later keep that lists the path again decodes it
    // afresh.
    m_done.remove(path);
    m_wanted.removeAll(path);
    if (auto it = m_running.find(path); it != m_running.end()) {
        it->cancel();
        m_running.erase(it);
    }
}

void ImagePrefetcher::deliver(const DecodedImage& decoded) {
    m_running.remove(decoded.path);
    // A result for a path no longer wanted is dropped without calling onDecoded, yet its freed
    // slot still starts the next decode.
    if (m_wanted.contains(decoded.path)) {
        m_done.insert(decoded.path, decoded);
        if (onDecoded)
            onDecoded(decoded);
    }
    startNext();
}

void ImagePrefetcher::waitForPending() {
    // Each delivery starts the next wanted decode, until none is left.
    while (!m_running.isEmpty()) {
        // Key and task are copied before waiting, because the delivery made during the wait can
        // erase this entry.
        const QString path = m_running.begin().key();
        fnd::BackgroundTask task = m_running.begin().value();
        task.waitForFinished();
        // Delivered now, which took it out; one whose outcome never came goes all the same.
        if (m_running.value(path) == task)
            m_running.remove(path);
    }
}

} // namespace imaging
