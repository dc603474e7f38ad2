#pragma once
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;

namespace pdf {

// The pages the user bookmarked, in page order; choosing one goes there.
class PdfBookmarksPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PdfBookmarksPanel(QWidget* parent = nullptr);

    void setBookmarks(const QList<int>& pages, const std::function<QString(int)>& labelForPage);
    QListWidget* list() const { return m_list; }

  signals:
    void pageActivated(int page);

  private:
    QListWidget* m_list;
    QLabel* m_empty;
};

} // namespace pdf
