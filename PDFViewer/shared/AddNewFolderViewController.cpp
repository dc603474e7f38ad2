/*
 * Runs the name prompt: it builds a label and a text field, and on each appearance takes its
 * title, label text and starting field contents from the row of `NamePromptModeRow` for the
 * current mode. Done passes a snapshot of the mode and paths, the typed text and a file-existence
 * check to `NameConfirmation::confirm`. The outcome either refuses with an alert, just closes, or
 * calls the mode's hand-over through a member pointer in that row. Delayed hand-overs set
 * `m_pending` and queue work under one tag, so a second confirmation is ignored and leaving the
 * screen cancels the queued work and releases the busy panel.
 */
#include "shared/AddNewFolderViewController.h"
#include "common/Names.h"
#include "common/ThemePalette.h"
#include "shared/NamePromptFlow.h"
#include "shared/NamePromptModes.h"
#include "shared/SyncReply.h"

#include "common/Utility.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "widgets/ToastCenter.h"

using fnd::Localized;
using Mode = NamePromptMode::Value;

namespace {
// All three delayed hand-overs are queued under this tag, so one cancel call in viewWillDisappear
// stops whichever is waiting.
const QString kHandOverTag = QStringLiteral("handOver");
// Mode 7 leaves the answer to the FTP browser and closes after this delay.
constexpr double kFtpCloseDelay = 1.2;

} // namespace

AddNewFolderViewController::AddNewFolderViewController(QObject* parent) : ui::ViewController(parent) {}

AddNewFolderViewController::~AddNewFolderViewController() = default;

// The widgets get no geometry here; layoutControls places them on every appearance and rotation.
void AddNewFolderViewController::loadView() {
    auto* view = new QWidget;
    lblName = new ui::Label(QString(), view);
    txtFolderName = new ui::TextField(view);
    setView(view);
}

void AddNewFolderViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    const QFont font = ThemePalette::fileNameFont();
    const QColor color = ThemePalette::fileNameText();
    lblName->setTextFont(font);
    lblName->setTextColor(color);
    txtFolderName->setFont(font);
    QPalette palette = txtFolderName->palette();
    palette.setColor(QPalette::Text, color);
    txtFolderName->setPalette(palette);
    // A stylesheet colour takes precedence over the palette in Qt, so the default text colour is
    // also swapped inside the existing stylesheet.
    txtFolderName->setStyleSheet(txtFolderName->styleSheet().replace(ui::Color::text().name(), color.name()));
    txtFolderName->setClearButtonMode(ui::TextField::ClearButtonMode::WhileEditing);
    txtFolderName->shouldReturn = [this](ui::TextField* field) { return textFieldShouldReturn(field); };
    txtFolderName->shouldChange = [this](ui::TextField* field, ui::TextField::Range range,
                                         const QString& string) {
        return textFieldShouldChangeCharactersInRangeReplacementString(field, range, string);
    };
    txtFolderName->onTextChanged = [this](ui::TextField*) { textFieldDidChange(); };

    auto* done = new ui::BarButtonItem(Localized::string(QStringLiteral("navigation_btnDone")),
                                       ui::BarButtonItem::Style::Plain, this);
    done->setTintColor(ThemePalette::tint());
    done->onTap = [this](ui::BarButtonItem*) { Done(); };
    navigationItem().setRightBarButtonItem(done);
}

// Clears any stale pending flag and re-reads the app delegate, because the same instance is shown
// again with a new mode.
void AddNewFolderViewController::viewWillAppear(bool) {
    m_pending = false;
    appDelegate = MTAppDelegate::shared();
    setBackgroundClear(true);
    const NamePromptModeRow& row = NamePromptModeRow::of(m_mode);
    setTitle(Localized::string(QLatin1String(row.titleKey)));
    lblName->setText(Localized::string(QLatin1String(row.labelKey)));
    switch (row.field) {
    case NamePromptModeRow::Field::OldName: {
        const QString old = appDelegate ? appDelegate->strChangeName : QString();
        // Rename: the extension is kept aside and the field shows only the editable part of the
        // old name.
        strpathExtension = NameConfirmation::extensionOf(old);
        txtFolderName->setText(NameConfirmation::editableName(old));
        break;
    }
    case NamePromptModeRow::Field::Empty:
        txtFolderName->clear();
        break;
    case NamePromptModeRow::Field::KeepTyped:
        break;
    }
    // Only the recording mode restyles its navigation bar.
    if (m_mode == Mode::Recording)
        styleRecorderBar();
    layoutControls(fnd::Device::orientation());
}

void AddNewFolderViewController::styleRecorderBar() {
    auto* nav = navigationController();
    if (!nav)
        return;
    // The recorder's own stack, presented on its own: styled like the main bar.
    nav->navigationBar()->setBarStyle(ui::NavigationBar::Style::Default);
    nav->navigationBar()->setBackgroundImage(ui::Image::named(QStringLiteral("navbarpattern.png")));
    if (fnd::Device::isPad())
        nav->navigationBar()->setTintColor(ThemePalette::tint());
}

void AddNewFolderViewController::viewDidAppear(bool) {
    txtFolderName->becomeFirstResponder();
}

void AddNewFolderViewController::viewWillDisappear(bool) {
    setBackgroundClear(false);
    // A folder name asked for by the picker belongs to this visit only; leaving without
    // confirming must not send the main list's next folder to a picker. A screen laid over
    // the prompt (the passcode lock) is not leaving: a popped prompt has no stack any more.
    if (!navigationController())
        NamePromptFlow::leave();
    // A hand-over still queued must not run once the screen has gone, so it is cancelled and its
    // busy panel released here.
    if (m_pending) {
        m_pending = false;
        fnd::RunLoop::cancel(this, kHandOverTag);
        m_busy.release();
    }
}

// Clear turns off background filling; otherwise the theme background is painted again.
void AddNewFolderViewController::setBackgroundClear(bool clear) {
    QWidget* v = view();
    v->setAutoFillBackground(!clear);
    if (!clear) {
        QPalette palette = v->palette();
        palette.setColor(QPalette::Window, ThemePalette::background());
        v->setPalette(palette);
    }
}

// Without an app delegate the two path fields keep their defaults; the audio file type always
// comes from the settings store.
NameContext AddNewFolderViewController::context() const {
    NameContext c;
    c.mode = m_mode;
    c.docPath = docPath;
    if (appDelegate) {
        c.strFullPath = appDelegate->strFullPath;
        c.strChangeName = appDelegate->strChangeName;
    }
    c.audioFileType = fnd::SettingsStore::standard().stringForKey(Setting::AudioFileType);
    return c;
}

bool AddNewFolderViewController::textFieldShouldReturn(ui::TextField*) {
    Done();
    return true;
}

bool AddNewFolderViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    ui::TextField*, ui::TextField::Range, const QString& string) {
    // Only a replacement that is exactly one dot is refused; pasting "a.b" still passes.
    return string != QLatin1String(".");
}

// Example: "ab. cd" with the cursor at 6 has one ". " before the cursor, so the text becomes "ab
// cd" and the cursor moves to 5.
void AddNewFolderViewController::textFieldDidChange() {
    const QString text = txtFolderName->text();
    if (!text.contains(QLatin1String(". ")))
        return;
    const int cursor = txtFolderName->cursorPosition();
    const int removedBefore = int(text.left(cursor).count(QLatin1String(". ")));
    txtFolderName->setText(QString(text).replace(QLatin1String(". "), QLatin1String(" ")));
    txtFolderName->setCursorPosition(cursor - removedBefore);
}

void AddNewFolderViewController::showIndicator(const QString& title) {
    // Without an app delegate no busy panel is shown, and the later releases have nothing to hide.
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view(), title);
}

void AddNewFolderViewController::pop() {
    m_busy.release();
    auto* nav = navigationController();
    // Popping only when this prompt is on top keeps a screen laid over it, such as the passcode
    // lock, from being popped instead.
    if (nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

void AddNewFolderViewController::Done() {
    // Return and a tap can both arrive while the first confirmation is still running.
    if (m_pending || !isOnScreen())
        return;
    const NameOutcome outcome = NameConfirmation::confirm(
        context(), txtFolderName->text(), [](const QString& p) { return fnd::FileOps::exists(p); });
    // The confirmation may adjust the name, and the field is updated to show what was accepted.
    if (txtFolderName->text() != outcome.name)
        txtFolderName->setText(outcome.name);
    switch (outcome.action) {
    case NameOutcome::Action::Refuse:
        (new ui::AlertView(outcome.alertTitle, outcome.alertMessage, nullptr, QStringLiteral("Ok"), {}))
            ->show();
        return;
    case NameOutcome::Action::CloseOnly:
        if (auto* nav = navigationController())
            nav->popViewControllerAnimated(true);
        return;
    case NameOutcome::Action::HandOver:
        handOver(outcome);
        return;
    }
}

void AddNewFolderViewController::handOver(const NameOutcome& outcome) {
    // A mode whose row has no hand-over ends here without closing the prompt.
    if (const auto handOverName = NamePromptModeRow::of(m_mode).handOver)
        (this->*handOverName)(outcome);
}

void AddNewFolderViewController::handOverRename(const NameOutcome& outcome) {
    // The field shows what the item is renamed to, extension included.
    txtFolderName->setText(outcome.argument);
    // The pop happens before the delegate renames, so the receiver sees the prompt already
    // leaving.
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
    if (auto* receiver = delegate.get())
        receiver->renameTheFileWithPath(outcome.argument);
}

void AddNewFolderViewController::handOverNewFolder(const NameOutcome& outcome) {
    // Decided before the pop: leaving the prompt clears the picker's flag.
    const bool forPicker = NamePromptFlow::takePickerFolder();
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
    fnd::NotificationCenter::defaultCenter().post(
        forPicker ? Notice::ADDPASTEFOLDER : Notice::ADDFOLDER, outcome.name,
        {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
}

void AddNewFolderViewController::handOverRecording(const NameOutcome& outcome) {
    // A take that could not be saved keeps the prompt open over its recorder.
    if (auto* receiver = delegate.get(); receiver && !receiver->saveFileToDoc(outcome.name))
        return;
    dismissViewControllerAnimated(true);
}

void AddNewFolderViewController::handOverFtpFolder(const NameOutcome& outcome) {
    showIndicator(QStringLiteral("Loading"));
    if (auto* receiver = delegate.get())
        receiver->creteFtpDirectory(outcome.name);
    // Set after the request so that Done ignores further taps and a disappearance cancels the
    // queued close.
    m_pending = true;
    fnd::RunLoop::after(
        this, kFtpCloseDelay,
        [this] {
            m_pending = false;
            pop();
        },
        kHandOverTag);
}

void AddNewFolderViewController::saveTextNote(const NameOutcome& outcome) {
    // The name is copied into the lambda because the outcome is gone by the time the run loop
    // calls it.
    const QString name = outcome.name;
    m_pending = true;
    showIndicator(QStringLiteral("Saving"));
    // Let the panel appear before the editor writes the note.
    fnd::RunLoop::after(
        this, 0,
        [this, name] {
            m_pending = false;
            const bool saved = SyncReply::post(Notice::TextFileName, name);
            // The panel is released before the outcome is checked, so a failed save leaves the
            // field usable.
            m_busy.release();
            if (!saved)
                return; // the editor reports its own failure; the prompt stays for another try
            widgets::ToastCenter::shared().post(Localized::string(QStringLiteral("POSTALERT")));
            returnToNoteList();
        },
        kHandOverTag);
}

void AddNewFolderViewController::makeZip(const NameOutcome& outcome) {
    const QString name = outcome.name;
    m_pending = true;
    // As with the note, the zip is made on the next run-loop pass so the panel shows first.
    showIndicator(QStringLiteral("Creating Zip"));
    fnd::RunLoop::after(
        this, 0,
        [this, name] {
            m_pending = false;
            if (auto* receiver = delegate.get())
                receiver->makingZipfile(name);
            pop();
        },
        kHandOverTag);
}

void AddNewFolderViewController::returnToNoteList() {
    auto* nav = navigationController();
    if (!nav)
        return;
    // Example: with the stack [list, editor, prompt] and no target still on the stack, self is 2,
    // so the list at index 0 is shown.
    const QList<ui::ViewController*> stack = nav->viewControllers();
    const qsizetype self = stack.indexOf(this);
    ui::ViewController* target = stack.contains(m_popTarget.data()) ? m_popTarget.data() : nullptr;
    // Without a target, the screen below the editor.
    if (!target && self >= 2)
        target = stack[self - 2];
    if (target)
        nav->popToViewControllerAnimated(target, true);
    else
        nav->popViewControllerAnimated(true);
}

bool AddNewFolderViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // The prompt rotates only while the orientation-lock setting is off.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void AddNewFolderViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation orientation,
                                                                          double) {
    layoutControls(orientation);
}

void AddNewFolderViewController::layoutControls(fnd::Orientation orientation) {
    const bool landscape = fnd::Device::isLandscape(orientation);
    const QSize screen = fnd::Device::screenSize();
    // In landscape the screen's height is taken as its width.
    const int screenWidth = landscape ? screen.height() : screen.width();
    // The phone frames; on the wider tablet the two controls keep their size, centred.
    const int x = fnd::Device::isPad() ? (screenWidth - 280) / 2 : (landscape ? 100 : 20);
    const int top = landscape ? 28 : 70;
    lblName->setGeometry(x, top, 280, 21);
    txtFolderName->setGeometry(x, top + 40, 280, 31);
}
