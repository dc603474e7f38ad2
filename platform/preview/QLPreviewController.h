#pragma once
#include "preview/PreviewDataSource.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QUrl>

class QLabel;
namespace ui {
class BarButtonItem;
}

namespace preview {

class PreviewWidget;
class QLPreviewController;

// The items a previewer screen pages through: how many, and the file URL of each.
class QLPreviewControllerDataSource {
  public:
    virtual ~QLPreviewControllerDataSource() = default;
    virtual int numberOfPreviewItemsInPreviewController(QLPreviewController* controller) = 0;
    virtual QUrl previewControllerPreviewItemAtIndex(QLPreviewController* controller, int index) = 0;
};

// The previewer as a screen for a navigation stack: the item's name as title, Done on the
// right, and previous / "n of m" / next in the stack's toolbar. Only local files are shown.
class QLPreviewController : public ui::ViewController, private PreviewDataSource {
    Q_OBJECT
  public:
    explicit QLPreviewController(QObject* parent = nullptr);
    ~QLPreviewController() override;

    // Not owned; it must outlive this screen or be replaced first.
    void setDataSource(QLPreviewControllerDataSource* source);
    QLPreviewControllerDataSource* dataSource() const { return m_source; }
    void reloadData();

    int currentPreviewItemIndex() const;
    void setCurrentPreviewItemIndex(int index);
    // The local path of the item shown, empty when none.
    QString currentItemPath() const;
    int numberOfItems() const;

    PreviewWidget* previewWidget() const;
    ui::BarButtonItem* doneItem() const { return m_doneItem; }
    ui::BarButtonItem* previousItem() const { return m_previousItem; }
    ui::BarButtonItem* nextItem() const { return m_nextItem; }
    QString counterText() const;

    // What Done calls: leaves the navigation stack, or the modal chain when presented.
    void done();

  protected:
    void loadView() override;

  private:
    int numberOfPreviewItems() const override;
    QString previewItemPath(int index) const override;
    void refreshBars();

    QLPreviewControllerDataSource* m_source = nullptr;
    int m_pendingIndex = 0;
    QPointer<PreviewWidget> m_preview;
    QPointer<QLabel> m_counter;
    ui::BarButtonItem* m_doneItem = nullptr;
    ui::BarButtonItem* m_previousItem = nullptr;
    ui::BarButtonItem* m_nextItem = nullptr;
};

} // namespace preview
