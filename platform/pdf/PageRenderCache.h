#pragma once
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>

class QPdfDocument;

namespace pdf {

// Renders pages on demand at the size they are shown and keeps only a few around the
// current page, so a 1,000-page document costs no more than a short one. Neighbours are
// rendered one per run-loop turn after a page change, on the GUI thread (QtPdf's engine is
// not safe to share between threads), so the next turn finds its page ready.
class PageRenderCache : public QObject {
    Q_OBJECT
  public:
    explicit PageRenderCache(QPdfDocument* document, QObject* parent = nullptr);

    // The box a page is fitted into, in device pixels. A change drops every cached image.
    void setTargetSize(const QSize& pixels);
    QSize targetSize() const { return m_target; }
    // Images carry this ratio so they paint 1:1 on high-density screens.
    void setDevicePixelRatio(double ratio) { m_ratio = ratio; }
    // How many pages on each side of the current one are kept (and prefetched).
    void setRadius(int radius);
    int radius() const { return m_radius; }

    // The page fitted into the target box, rendered now unless cached.
    QImage page(int index);
    // The page at `scale` times its fitted size; not cached (used while zoomed).
    QImage pageScaled(int index, double scale);
    QSize fittedSize(int index) const;

    // Moves the window of kept pages; drops the rest and, unless `prefetch` is false,
    // schedules rendering of the missing neighbours.
    void setCurrentPage(int index, bool prefetch = true);
    void prefetchNeighbours();
    int currentPage() const { return m_current; }

    QList<int> cachedPages() const { return m_images.keys(); }
    int renderCount() const { return m_renders; }
    void clear();

  private:
    QImage render(int index, const QSize& size);
    bool inWindow(int index) const;
    void trim();
    void prefetchStep();

    QPointer<QPdfDocument> m_doc;
    QSize m_target{800, 1000};
    double m_ratio = 1.0;
    int m_radius = 2;
    int m_current = 0;
    int m_renders = 0;
    QMap<int, QImage> m_images;
};

} // namespace pdf
