#include "viewers/TextFileViewController.h"

#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/NoticeAlert.h"
#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/NameConfirmation.h"
#include "shared/NamePromptFlow.h"
#include "shared/SyncReply.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/TextView.h"
#include "viewers/TextFileListViewController.h"
#include "viewers/TextNoteFile.h"
#include "widgets/ToastCenter.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QVBoxLayout>

using fnd::FileOps;
using fnd::Localized;

namespace {
const QString kFocusTag = QStringLiteral("focus");
const QString kLoadTag = QStringLiteral("load");
// The keyboard comes up a moment after the editor, as it slides in.
constexpr double kFocusDelay = 0.5;
// From this size on a note is read behind the busy panel.
constexpr qint64 kLargeNote = 1024 * 1024;
// Wrapping at word boundaries grows quadratically along a line without any; a note with a
// line this long wraps anywhere instead.
constexpr qsizetype kLongLine = 10000;

bool hasLongLine(const QString& text) {
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end - start > kLongLine)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

TextFileViewController::TextFileViewController(QObject* parent) : ui::ViewController(parent) {}

TextFileViewController::~TextFileViewController() {
    for (ui::AlertView* alert : {m_encodingAlert.data(), m_unsavedAlert.data()}) {
        if (!alert)
            continue;
        alert->onClick = nullptr;
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
}

void TextFileViewController::setStrFilePath(const QString& path) {
    m_strFilePath = path;
    m_needsLoad = true;
}

void TextFileViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    txtView = new ui::TextView(view);
    txtView->setFrameShape(QFrame::NoFrame);
    txtView->setTextFont(ThemePalette::noteTextFont());
    txtView->setTextColor(ThemePalette::fileNameText());
    txtView->document()->setDocumentMargin(8);
    layout->addWidget(txtView);
    setView(view);
}

void TextFileViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    // No autocorrection: a note keeps exactly what was typed.
    txtView->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_save = new ui::BarButtonItem(key("navigation_btnSave"), ui::BarButtonItem::Style::Plain, this);
    m_save->onTap = [this](ui::BarButtonItem*) { btnSaveClicked(); };
    navigationItem().setRightBarButtonItem(m_save);
    m_nameObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        Notice::TextFileName, [this](const fnd::Notification& n) { writeToTextFile(n); });
}

void TextFileViewController::viewWillAppear(bool) {
    appDelegate = MTAppDelegate::shared();
    // Back from the name prompt without a saved note: a later name is no longer awaited.
    m_awaitingName = false;
    if (m_needsLoad)
        loadNote();
    if (m_savable)
        fnd::RunLoop::after(
            this, kFocusDelay, [this] { focusText(); }, kFocusTag);
}

void TextFileViewController::viewWillDisappear(bool) {
    fnd::RunLoop::cancel(this, kFocusTag);
    if (fnd::RunLoop::isPending(this, kLoadTag)) {
        // Left before the note was read: read it when the editor comes again.
        fnd::RunLoop::cancel(this, kLoadTag);
        m_needsLoad = true;
        m_busy.release();
    }
    txtView->resignFirstResponder();
}

void TextFileViewController::focusText() {
    if (isOnScreen() && txtView)
        txtView->becomeFirstResponder();
}

void TextFileViewController::loadNote() {
    m_needsLoad = false;
    if (m_strFilePath.isEmpty()) {
        setTitle(key("view_bartitle"));
        txtView->clear();
        m_storedText.clear();
        setSavable(true);
        return;
    }
    setTitle(FileOps::lastPathComponent(m_strFilePath));
    if (QFileInfo(m_strFilePath).size() < kLargeNote) {
        readNote();
        return;
    }
    // Nothing can be saved until the note is read.
    txtView->clear();
    m_storedText.clear();
    setSavable(false);
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view(), QStringLiteral("Loading"));
    fnd::RunLoop::after(
        this, 0,
        [this] {
            readNote();
            m_busy.release();
            if (m_savable)
                focusText();
        },
        kLoadTag);
}

void TextFileViewController::showText(const QString& text) {
    txtView->setWordWrapMode(hasLongLine(text) ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
    txtView->setText(text);
    m_storedText = text;
}

void TextFileViewController::readNote() {
    const QString name = FileOps::lastPathComponent(m_strFilePath);
    const TextNoteFile::ReadResult note = TextNoteFile::read(m_strFilePath);
    switch (note.status) {
    case TextNoteFile::ReadResult::Status::Ok:
    case TextNoteFile::ReadResult::Status::Missing: // gone since the list was made: saving writes it anew
        showText(note.text);
        setSavable(true);
        return;
    case TextNoteFile::ReadResult::Status::NotUtf8:
        showText(note.text);
        setSavable(false);
        askHowToOpen(name);
        return;
    case TextNoteFile::ReadResult::Status::Unreadable:
        // Nothing was read, so nothing may be saved over the note.
        txtView->clear();
        m_storedText.clear();
        setSavable(false);
        (new ui::AlertView(key("view_readAlert_title"), key("view_readAlert_message").arg(name, note.error),
                           nullptr, QStringLiteral("ok"), {}))
            ->show();
        return;
    }
}

void TextFileViewController::askHowToOpen(const QString& name) {
    if (m_encodingAlert)
        m_encodingAlert->dismissWithClickedButtonIndexAnimated(m_encodingAlert->cancelButtonIndex(), false);
    m_encodingAlert = new ui::AlertView(
        key("view_encodingAlert_title"), key("view_encodingAlert_message").arg(name), nullptr,
        key("view_encodingAlert_btnReadOnly"), {key("view_encodingAlert_btnConvert")});
    // The text shown is already the Windows-1252 reading; converting only lets it be edited and saved.
    m_encodingAlert->onClick = [this](ui::AlertView*, int index) {
        if (index != 1)
            return;
        setSavable(true);
        focusText();
    };
    m_encodingAlert->show();
}

bool TextFileViewController::hasUnsavedChanges() const {
    return m_savable && txtView && txtView->text() != m_storedText;
}

bool TextFileViewController::navigationShouldPopOnBackButton() {
    if (!hasUnsavedChanges())
        return true;
    askAboutUnsavedChanges();
    return false;
}

void TextFileViewController::askAboutUnsavedChanges() {
    // One question at a time; an answered one may still await its deletion.
    if (m_unsavedAlert && (m_unsavedAlert->isVisible() || m_unsavedAlert->isQueued()))
        return;
    const QString name =
        m_strFilePath.isEmpty() ? key("view_bartitle") : FileOps::lastPathComponent(m_strFilePath);
    m_unsavedAlert = new ui::AlertView(
        key("view_unsavedAlert_title"), key("view_unsavedAlert_message").arg(name), nullptr,
        QStringLiteral("Cancel"), {key("view_unsavedAlert_btnSave"), key("view_unsavedAlert_btnDiscard")});
    m_unsavedAlert->onClick = [this](ui::AlertView*, int index) {
        if (index == 1) {
            // As the Save button: back to the list once written, or on to the name prompt.
            btnSaveClicked();
        } else if (index == 2) {
            if (auto* nav = navigationController(); nav && nav->topViewController() == this)
                nav->popViewControllerAnimated(true);
        }
    };
    m_unsavedAlert->show();
}

void TextFileViewController::setSavable(bool savable) {
    m_savable = savable;
    txtView->setEditable(savable);
    if (m_save)
        m_save->setEnabled(savable);
}

void TextFileViewController::btnSaveClicked() {
    if (!m_savable || !txtView)
        return;
    const QString text = txtView->text();
    if (text.isEmpty()) {
        showAlertAndWithMessage(QString(), key("view_blankAlert"));
        return;
    }
    auto* nav = navigationController();
    if (!m_strFilePath.isEmpty()) {
        const TextNoteFile::WriteResult written = TextNoteFile::write(m_strFilePath, text);
        if (!written.ok) {
            showAlertAndWithMessage(key("view_saveAlert_title"),
                                    key("view_saveAlert_message").arg(written.error));
            return;
        }
        m_storedText = text;
        widgets::ToastCenter::shared().post(QStringLiteral("File Successfully Saved"));
        if (nav)
            nav->popViewControllerAnimated(true);
        return;
    }
    if (!nav || !appDelegate)
        return;
    m_awaitingName = true;
    // A saved note returns to the note list the editor was opened from.
    ui::ViewController* noteList = nullptr;
    for (ui::ViewController* screen : nav->viewControllers())
        if (qobject_cast<TextFileListViewController*>(screen))
            noteList = screen;
    NamePromptFlow::start(nav, std::make_unique<AddNewFolderViewController>(), NamePromptMode::TextNote,
                          appDelegate->strFullPath, nullptr, noteList);
}

void TextFileViewController::writeToTextFile(const fnd::Notification& notification) {
    // Every live editor hears the name; the one whose prompt is open writes the note, once.
    if (!m_awaitingName || !appDelegate || (notification.context && !notification.context->claim()))
        return;
    const QString name = notification.object.toString();
    const auto path =
        NameConfirmation::targetPath(appDelegate->strFullPath, name + QStringLiteral(".txt"), true);
    if (!path) {
        showAlertAndWithMessage(key("view_saveAlert_title"), key("view_nameAlert_message"));
        return;
    }
    // The prompt refused a taken name; a file that appeared since is not replaced either.
    if (FileOps::exists(*path)) {
        showAlertAndWithMessage(key("view_saveAlert_title"), key("view_existsAlert_message"));
        return;
    }
    const TextNoteFile::WriteResult written = TextNoteFile::write(*path, txtView->text());
    if (!written.ok) {
        showAlertAndWithMessage(key("view_saveAlert_title"),
                                key("view_saveAlert_message").arg(written.error));
        return;
    }
    setTitle(name + QStringLiteral(".txt"));
    m_storedText = txtView->text();
    m_strFilePath = *path;
    m_awaitingName = false;
    SyncReply::succeeded();
}

void TextFileViewController::showAlertAndWithMessage(const QString& title, const QString& message) {
    NoticeAlert::show(title, message, QStringLiteral("ok"));
}

bool TextFileViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}
