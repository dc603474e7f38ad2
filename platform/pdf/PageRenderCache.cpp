/*
 * Renders PDF pages with QPdfDocument and keeps images only for pages within m_radius of
 * m_current. page renders on a miss and stores only pages inside that window. setCurrentPage moves
 * the window, drops images outside it and schedules prefetchStep, which renders one missing
 * neighbour per run-loop turn and then reschedules itself. A change of target size empties the map
 * because the cached images were fitted to the old box. All scheduled prefetch work shares one
 * run-loop tag, so it can be cancelled or checked as pending.
 */
#include "pdf/PageRenderCache.h"

#include "foundation/RunLoop.h"

#include <QPainter>
#include <QPdfDocument>
#include <algorithm>

namespace pdf {
namespace {
const QString kPrefetchTag = QStringLiteral("prefetch");
constexpr int kMaxSide = 4096; // a deep zoom stays within 64 MB
} // namespace

PageRenderCache::PageRenderCache(QPdfDocument* document, QObject* parent)
    : QObject(parent), m_doc(document) {}

void PageRenderCache::setTargetSize(const QSize& pixels) {
    // A zero or negative size is raised to 1x1 so fitted sizes are never empty.
    const QSize size = pixels.expandedTo(QSize(1, 1));
    if (size == m_target)
        return;
    m_target = size;
    // Every cached image was fitted to the old box, so all are dropped, and a pending prefetch is
    // cancelled with them.
    clear();
}

void PageRenderCache::setRadius(int radius) {
    m_radius = std::max(0, radius);
    trim();
}

void PageRenderCache::clear() {
    m_images.clear();
    fnd::RunLoop::cancel(this, kPrefetchTag);
}

QSize PageRenderCache::fittedSize(int index) const {
    if (!m_doc)
        return {};
    QSizeF points = m_doc->pagePointSize(index);
    // A page without a size is fitted as 612x792 points; into 800x1000 that gives 773x1000, since
    // the height limit is the tighter one.
    if (points.isEmpty())
        points = QSizeF(612, 792);
    return points.scaled(QSizeF(m_target), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
}

QImage PageRenderCache::render(int index, const QSize& size) {
    if (!m_doc || index < 0 || index >= m_doc->pageCount())
        return {};
    // Counts each render of a valid index, including those that come back null.
    ++m_renders;
    QImage image = m_doc->render(index, size);
    if (image.isNull())
        return image;
    // Pages without a background come out transparent; paper is white.
    if (image.hasAlphaChannel()) {
        QImage paper(image.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, image);
        painter.end();
        image = paper;
    }
    // The ratio only tags the image; its pixel size stays the size it was rendered at.
    image.setDevicePixelRatio(m_ratio);
    return image;
}

QImage PageRenderCache::page(int index) {
    if (const auto it = m_images.constFind(index); it != m_images.constEnd())
        return *it;
    QImage image = render(index, fittedSize(index));
    // A page outside the window is returned but not kept, so looking far ahead does not grow the
    // map.
    if (!image.isNull() && inWindow(index))
        m_images.insert(index, image);
    return image;
}

QImage PageRenderCache::pageScaled(int index, double scale) {
    if (scale <= 1.0)
        return page(index);
    // Fitted 773x1000 at scale 5 would be 3865x5000; its longer side exceeds 4096, so it becomes
    // about 3166x4096.
    QSize size = (QSizeF(fittedSize(index)) * scale).toSize();
    if (std::max(size.width(), size.height()) > kMaxSide)
        size.scale(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
    return render(index, size);
}

bool PageRenderCache::inWindow(int index) const {
    return std::abs(index - m_current) <= m_radius;
}

void PageRenderCache::trim() {
    // erase returns the next entry, so the loop advances by itself only past entries it keeps.
    for (auto it = m_images.begin(); it != m_images.end();)
        it = inWindow(it.key()) ? std::next(it) : m_images.erase(it);
}

void PageRenderCache::setCurrentPage(int index, bool prefetch) {
    m_current = index;
    trim();
    // Cancelling first lets the following prefetchNeighbours schedule a fresh step instead of
    // finding the old one pending.
    fnd::RunLoop::cancel(this, kPrefetchTag);
    if (prefetch)
        prefetchNeighbours();
}

void PageRenderCache::prefetchNeighbours() {
    // At most one step waits under the tag; a call while one is pending adds nothing.
    if (!fnd::RunLoop::isPending(this, kPrefetchTag))
        fnd::RunLoop::after(
            this, 0, [this] { prefetchStep(); }, kPrefetchTag);
}

// One page per turn, nearest first and forward before backward, so input stays responsive.
void PageRenderCache::prefetchStep() {
    if (!m_doc)
        return;
    const int count = m_doc->pageCount();
    // With radius 2 around page 10 the order is 11, 9, 12, 8. Pages off either end or already
    // cached are skipped, and once none is missing the chain ends without rescheduling.
    for (int d = 1; d <= m_radius; ++d) {
        for (const int index : {m_current + d, m_current - d}) {
            if (index < 0 || index >= count || m_images.contains(index))
                continue;
            page(index);
            prefetchNeighbours();
            return;
        }
    }
}

} // namespace pdf
