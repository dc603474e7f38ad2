#pragma once
#include "foundation/NotificationCenter.h"
#include "shell/DisplayHold.h"
#include "ui/ActionSheet.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "widgets/PhotoPicker.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <memory>

class MTAppDelegate;
class QuickLookViewController;
class SavePDFViewController;
namespace ui {
class BarButtonItem;
class ImageView;
class Popover;
} // namespace ui
namespace widgets {
class CameraPicker;
} // namespace widgets

// The photos a PDF is made of (the shared collection `MTAppDelegate::arrPDFimage`): added
// from the photo library or the camera, reordered and removed in edit mode, each one looked
// at closely on a row tap. Save asks for a name and writes the document into the folder the
// list was opened from.
class CreatePdfViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::ActionSheetDelegate {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 62;
    // The camera shot's PNG size above which a phone keeps 0.3 of each side.
    static constexpr qint64 kLargeShotBytes = 1000000;
    static constexpr double kLargeShotScale = 0.3;

    explicit CreatePdfViewController(QObject* parent = nullptr);
    ~CreatePdfViewController() override;

    QPointer<ui::TableView> tblPDFimages;
    QPointer<ui::BarButtonItem> btnSave;
    QPointer<ui::BarButtonItem> btnEdit;
    QPointer<ui::BarButtonItem> btnAdd;
    QPointer<ui::ActionSheet> actionSheet;
    std::unique_ptr<ui::Popover> popover;
    QPointer<ui::ImageView> tempImageView;
    QImage selectedImage;
    std::unique_ptr<QuickLookViewController> objQuick;
    std::unique_ptr<SavePDFViewController> objSavePDF;
    MTAppDelegate* appDelegate = nullptr;

    void btnAddClicked();
    void editing();
    void saveBtnClicked();
    void goBack();
    void btnImportImagesClicked(ui::BarButtonItem* anchor);
    void imagePickerControllerDidFinishPickingImageEditingInfo(widgets::CameraPicker* picker,
                                                               const QImage& image);
    void savePdf(const fnd::Notification& notification);

    // The photo picker on screen, if any (in the popover on a tablet, modal on a phone).
    widgets::PhotoPicker* photoPicker() const { return m_picker; }
    // A document is being written.
    bool isWriting() const { return m_writing; }
    // Picked photos are being read.
    bool isLoadingPhotos() const { return m_loading; }

    // The size a camera shot keeps on a phone, from the size of its PNG encoding.
    static QSize cameraTargetSize(const QSize& shot, qint64 pngBytes);
    // The page size in points for this device and orientation.
    static QSizeF pageSize(bool landscape);
    // The document's creator entry.
    static QString creatorEntry();

    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView* table, ui::EditingStyle style,
                                                      const ui::IndexPath& ip) override;
    bool tableViewCanMoveRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return true; }
    void tableViewMoveRowAtIndexPathToIndexPath(ui::TableView* table, const ui::IndexPath& from,
                                                const ui::IndexPath& to) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int index) override;

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void openCamera();
    void openPhotoLibrary();
    void addPickedMedia(const QList<widgets::PickedMedia>& picked);
    void dismissPicker();
    void updateButtons();
    void finishWriting(bool ok, const QString& error);
    void showTitle();

    fnd::ObserverToken m_savePdfObserver;
    QPointer<widgets::PhotoPicker> m_picker;
    bool m_writing = false;
    bool m_loading = false;
    QString m_writingName; // the name of the document being written
    QString m_savedName;   // the name of the last document written
    // The busy panel while photos are read, and while the document is written.
    DisplayHold m_busy;
    DisplayHold m_writingBusy;
};
