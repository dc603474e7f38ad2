#pragma once
#include "preview/PreviewKind.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QStackedLayout;

namespace preview {

class PreviewDataSource;

// The document previewer: shows one item of a data source at a time and pages between
// them with the toolbar, the arrow keys and horizontal swipes. PDF, images, text, audio
// and video are shown inside; anything else gets a "No preview available" page.
// Nothing from a document is ever run: markup is shown as source text.
class PreviewWidget : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // Not owned; must outlive the previewer or be replaced first.
    void setDataSource(PreviewDataSource* source);
    PreviewDataSource* dataSource() const { return m_source; }
    // Asks the data source again and shows the current item (clamped).
    void reloadData();

    int currentPreviewItemIndex() const { return m_index; }
    // May be set before the data source; it is clamped to the items once they are known.
    void setCurrentPreviewItemIndex(int index);
    int numberOfItems() const;
    QString currentItemPath() const;
    PreviewKind currentKind() const { return m_kind; }
    // The widget showing the current item (TextPreviewItem, ImagePreviewItem, PdfPreviewItem,
    // MediaPreviewItem or NoPreviewItem), or null when there are no items.
    QWidget* currentItemWidget() const { return m_item; }

    void showNext();
    void showPrevious();

    QString title() const;
    // "2 of 5" while there is more than one item, else empty.
    QString counterText() const;
    // A screen that shows its own bars (title, Done, paging) hides the previewer's.
    void setBarsShown(bool shown);
    bool barsShown() const { return m_barsShown; }
    QAction* doneAction() const { return m_done; }
    QAction* previousAction() const { return m_previous; }
    QAction* nextAction() const { return m_next; }

  signals:
    void done();
    void currentPreviewItemIndexChanged(int index);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void showCurrent();
    QWidget* makeItem(const QString& path, PreviewKind kind);
    void updateBars();

    PreviewDataSource* m_source = nullptr;
    int m_index = 0;
    PreviewKind m_kind = PreviewKind::None;
    QPointer<QWidget> m_item;
    QWidget* m_topBar = nullptr;
    QWidget* m_bottomBar = nullptr;
    bool m_barsShown = true;
    QWidget* m_content = nullptr;
    QStackedLayout* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_counter = nullptr;
    QAction* m_done = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QPointF m_pressPos;
    bool m_pressed = false;
};

} // namespace preview
