#pragma once
#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QListView;
class QPdfDocument;

namespace pdf {

// Small pictures of every page, rendered only when a row is first drawn and kept in a
// bounded cache, so a 1,000-page document costs what is on screen.
class PdfThumbnailModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int kThumbnailHeight = 150;

    explicit PdfThumbnailModel(QPdfDocument* document, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    int renderCount() const { return m_renders; }

  private:
    QPointer<QPdfDocument> m_doc;
    mutable QCache<int, QImage> m_cache{120};
    mutable int m_renders = 0;
};

// The page grid; choosing a page goes there.
class PdfThumbnailsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PdfThumbnailsPanel(QPdfDocument* document, QWidget* parent = nullptr);

    PdfThumbnailModel* model() const { return m_model; }
    QListView* view() const { return m_view; }
    void followPage(int page);

  signals:
    void pageActivated(int page);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Spreads the columns over the whole width.
    void fitGrid();

    PdfThumbnailModel* m_model;
    QListView* m_view;
};

} // namespace pdf
