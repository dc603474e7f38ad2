/*
 * Asks for a name and an orientation for a new PDF in the current folder and hands the request to
 * whoever answers the SAVEPDF notice. The orientation choice is stored on the app delegate as
 * isLandscape, which is reset to portrait each time the screen appears. Saving checks the name
 * with nameProblem, builds the target path with documentPath and refuses an existing file. It then
 * posts the name and reads the answer from the shared post context; the screen pops only when the
 * request was claimed and not refused.
 */
#include "viewers/SavePDFViewController.h"

#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/NoticeAlert.h"
#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "foundation/SettingsStore.h"
#include "shared/NameConfirmation.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"
#include "ui/TextField.h"

#include <QVBoxLayout>

using fnd::Localized;

SavePDFViewController::SavePDFViewController(QObject* parent) : ui::ViewController(parent) {}

SavePDFViewController::~SavePDFViewController() = default;

std::optional<QString> SavePDFViewController::documentPath(const QString& folder, const QString& name) {
    // The .pdf extension is added here; doneBtnClicked takes an empty result as an invalid name.
    return NameConfirmation::targetPath(folder, name + QStringLiteral(".pdf"), false);
}

// Returns the first problem found, in this order, or an empty string when the name is acceptable:
// "a/b" gives the slash message, and a name holding a tab gives the control-character one.
QString SavePDFViewController::nameProblem(const QString& name) {
    if (name.isEmpty())
        return key("save_blankAlert");
    if (name.contains(QLatin1Char('/')))
        return key("save_slashAlert");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return key("save_controlAlert");
    return {};
}

void SavePDFViewController::loadView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("savePdfView"));
    view->setStyleSheet(
        QStringLiteral("#savePdfView { background: %1; }").arg(ThemePalette::background().name()));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 24, 20, 20);
    layout->setSpacing(10);
    auto* nameCaption = new ui::Label(key("save_nameCaption"), view);
    layout->addWidget(nameCaption);
    pdfNameTxtField = new ui::TextField(view);
    pdfNameTxtField->setFont(ThemePalette::boldFont(18));
    pdfNameTxtField->setPlaceholder(key("save_namePlaceholder"));
    pdfNameTxtField->setMinimumHeight(40);
    // Return saves, the same as the Save button.
    pdfNameTxtField->shouldReturn = [this](ui::TextField*) {
        doneBtnClicked();
        return false;
    };
    layout->addWidget(pdfNameTxtField);
    layout->addSpacing(14);
    auto* orientationCaption = new ui::Label(key("save_orientationCaption"), view);
    layout->addWidget(orientationCaption);
    segmentSaveFile = new ui::SegmentedControl({key("save_portrait"), key("save_landscape")}, view);
    segmentSaveFile->setSelectedSegmentIndex(0);
    segmentSaveFile->setMinimumHeight(36);
    segmentSaveFile->onValueChanged = [this](ui::SegmentedControl* control) { segementAction(control); };
    layout->addWidget(segmentSaveFile);
    layout->addStretch(1);
    setView(view);
}

void SavePDFViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    setTitle(key("save_bartitle"));
    auto* save = new ui::BarButtonItem(key("navigation_btnSave"), ui::BarButtonItem::Style::Plain, this);
    save->onTap = [this](ui::BarButtonItem*) { doneBtnClicked(); };
    navigationItem().setRightBarButtonItem(save);
    segmentSaveFile->setTintColor(ThemePalette::tint());
}

void SavePDFViewController::viewWillAppear(bool) {
    // The delegate's flag is put back to portrait along with the control, so the two start in
    // step.
    appDelegate = MTAppDelegate::shared();
    if (appDelegate)
        appDelegate->isLandscape = false;
    if (segmentSaveFile)
        segmentSaveFile->setSelectedSegmentIndex(0);
    if (pdfNameTxtField)
        pdfNameTxtField->becomeFirstResponder();
}

void SavePDFViewController::segementAction(ui::SegmentedControl* control) {
    // Segment 1 is landscape, and any other choice is portrait.
    if (appDelegate && control)
        appDelegate->isLandscape = control->selectedSegmentIndex() == 1;
}

void SavePDFViewController::alert(const QString& title, const QString& message, const QString& button) {
    NoticeAlert::show(title, message, button);
}

void SavePDFViewController::doneBtnClicked() {
    // A second press while the document is on its way does nothing.
    if (m_pending || !appDelegate || !pdfNameTxtField)
        return;
    const QString name = pdfNameTxtField->text();
    const auto path = documentPath(appDelegate->strFullPath, name);
    // A name problem is reported before a path failure; when no problem is named, the invalid-name
    // message is used.
    if (const QString problem = nameProblem(name); !problem.isEmpty() || !path) {
        alert(QString(), problem.isEmpty() ? key("Add_InvalidNameAlert_message") : problem,
              QStringLiteral("OK"));
        return;
    }
    if (fnd::FileOps::exists(*path)) {
        alert(key("Add_FileExistAlert_title"), key("Add_FileExistAlert_message"), QStringLiteral("Ok"));
        return;
    }
    // Set before the post so a press during it is ignored; it stays set after a success because
    // the screen leaves.
    m_pending = true;
    // The photo list writes the document on a worker, under its busy panel; it answers inside
    // the post whether it took the name.
    auto context = std::make_shared<fnd::PostContext>();
    context->values.insert(kSenderKey, QVariant::fromValue<QObject*>(this));
    // The answer is read only after the post returns, and the screen may be gone by then, so the
    // guarded pointer is checked first.
    QPointer<SavePDFViewController> self(this);
    fnd::NotificationCenter::defaultCenter().post(Notice::SAVEPDF, name, {}, context);
    if (!self)
        return;
    const QString refused = context->values.value(kRefusedKey).toString();
    // An unclaimed post is reported with the no-list reason, and a refusal with its own text.
    if (!context->isClaimed() || !refused.isEmpty()) {
        // Nothing is written now, and the screen stays for another try.
        m_pending = false;
        alert(key("save_failedAlert_title"),
              key("save_failedAlert_message").arg(refused.isEmpty() ? key("save_noListReason") : refused),
              QStringLiteral("OK"));
        return;
    }
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

bool SavePDFViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}
