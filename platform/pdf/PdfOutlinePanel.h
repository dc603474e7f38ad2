#pragma once
#include <QWidget>

class QLabel;
class QPdfBookmarkModel;
class QPdfDocument;
class QTreeView;

namespace pdf {

// The document's table of contents as a tree; choosing an entry goes to its page.
class PdfOutlinePanel : public QWidget {
    Q_OBJECT
  public:
    explicit PdfOutlinePanel(QPdfDocument* document, QWidget* parent = nullptr);

    QPdfBookmarkModel* model() const { return m_model; }
    QTreeView* tree() const { return m_tree; }
    bool isEmpty() const;
    // Selects the deepest entry that starts at or before `page`.
    void followPage(int page);

  signals:
    void pageActivated(int page);

  private:
    void refresh();

    QPdfBookmarkModel* m_model;
    QTreeView* m_tree;
    QLabel* m_empty;
};

} // namespace pdf
