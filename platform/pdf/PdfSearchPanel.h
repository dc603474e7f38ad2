#pragma once
#include <QList>
#include <QRectF>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPdfDocument;
class QPdfSearchModel;
class QToolButton;

namespace pdf {

// Text search over the document: a field, the hit count, next/previous and the list of hits
// with their context. QtPdf fills the results page by page as the run loop turns.
class PdfSearchPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PdfSearchPanel(QPdfDocument* document, QWidget* parent = nullptr);

    QPdfSearchModel* model() const { return m_model; }
    QLineEdit* field() const { return m_field; }
    QString countText() const;

    // Hits start from the first one on or after this page.
    void setStartPage(int page) { m_startPage = page; }
    void search(const QString& text);
    int hitCount() const;
    int currentHit() const { return m_current; }
    void selectHit(int index);
    void nextHit();
    void previousHit();
    // Hit rectangles on `page`, in page points.
    QList<QRectF> hitsOnPage(int page) const;

  signals:
    // The chosen hit moved (page and its rectangles in page points).
    void hitChanged(int page, const QList<QRectF>& rects);
    // The set of hits changed (the view repaints its highlights).
    void resultsChanged();

  private:
    void resultsGrew();
    void updateCount();

    QPdfSearchModel* m_model;
    QLineEdit* m_field;
    QLabel* m_count;
    QToolButton* m_previous;
    QToolButton* m_next;
    QListView* m_list;
    int m_current = -1;
    int m_startPage = 0;
};

} // namespace pdf
