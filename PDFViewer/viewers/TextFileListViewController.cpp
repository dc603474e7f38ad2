#include "viewers/TextFileListViewController.h"
#include "common/Names.h"
#include "common/ScreenHelpers.h"

#include "common/SecretCheck.h"
#include "common/StoredSecret.h"
#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/FileOps.h"
#include "foundation/LocaleDate.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "shared/PdfPasswordBox.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "viewers/TextFileViewController.h"

#include <QDir>
#include <QResizeEvent>
#include <QVBoxLayout>

using fnd::FileOps;
using fnd::Localized;
using fnd::Paths;

namespace {
// The private folder's name before the upgrade moved it; a failed move leaves it in place.
const QString kLegacyPrivate = QStringLiteral("Private");

QString firstComponent(const QString& relativePath) {
    return relativePath.section(QLatin1Char('/'), 0, 0);
}
// The size column: further right on a landscape phone, clear of the disclosure mark on a
// portrait one.
// Detail texts shrink down to this pixel size before they give way to "…".
constexpr int kSmallestDetailSize = 9;
int sizeColumn(int width) {
    return width == 480 ? 300 : std::min(230, width - 118);
}
} // namespace

TextFileListViewController::TextFileListViewController(QObject* parent) : ui::ViewController(parent) {}

TextFileListViewController::~TextFileListViewController() {
    m_listing.cancel();
}

void TextFileListViewController::loadView() {
    ui::TableView* table = nullptr;
    setView(ScreenHelpers::plainTableView(table, this, this, kRowHeight, this));
    tableFileList = table;
}

void TextFileListViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    setTitle(Localized::string(QStringLiteral("list_bartitle")));
    // Every note leads back the same way, whatever its name's length.
    navigationItem().setBackButtonTitle(title());
    auto* compose = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Compose, this);
    compose->onTap = [this](ui::BarButtonItem*) { btnAddClicked(); };
    navigationItem().setRightBarButtonItem(compose);
    objTextViewController = std::make_unique<TextFileViewController>();
}

void TextFileListViewController::viewWillAppear(bool) {
    appDelegate = MTAppDelegate::shared();
    reloadNotes();
}

void TextFileListViewController::viewWillDisappear(bool) {
    // Called off, not waited for; the next appearance walks again.
    m_listing.cancel();
}

void TextFileListViewController::reloadNotes() {
    popView();
    documentsDirectory = Paths::documents();
    m_listing.cancel();
    // The rows shown stay until the new ones have come.
    m_listed = false;
    const QString root = documentsDirectory;
    m_listing = fnd::BackgroundTask::start<QList<FoundNote>>(
        this, [root](const std::atomic_bool& cancelled) { return findNotes(root, cancelled); },
        [this](QList<FoundNote> found) { showNotes(found); });
}

QList<TextFileListViewController::FoundNote>
TextFileListViewController::findNotes(const QString& root, const std::atomic_bool& cancelled) {
    QList<FoundNote> found;
    if (!FileOps::isDirectory(root))
        return found;
    const QDir documents(root);
    FileOps::walk(root, [&](const QFileInfo& info) {
        if (cancelled.load(std::memory_order_relaxed))
            return false;
        // Only real files: a folder or a link named "x.txt" is no note.
        if (!info.isFile() || info.isSymLink() ||
            FileOps::pathExtension(info.fileName()) != QLatin1String("txt"))
            return true;
        found.append({documents.relativeFilePath(info.filePath()), info.size(), info.lastModified()});
        return true;
    });
    return found;
}

void TextFileListViewController::showNotes(const QList<FoundNote>& found) {
    m_listed = true;
    arrTextFileList.clear();
    for (const FoundNote& note : found) {
        TextFileEntry entry;
        entry.FileName = note.relativePath;
        entry.FileSize = Utility::fileSize(double(note.size));
        // The locale's medium date, as the main list writes it.
        entry.FileDate = fnd::LocaleDate::medium(note.modified.toLocalTime().date());
        arrTextFileList.append(entry);
    }
    if (tableFileList)
        tableFileList->reloadData();
}

void TextFileListViewController::finishListing() {
    m_listing.waitForFinished();
}

QString TextFileListViewController::displayName(const QString& relativePath) {
    const QString privateName = FileOps::lastPathComponent(Paths::privateFolder());
    if (firstComponent(relativePath) == privateName)
        return relativePath.mid(1);
    return relativePath;
}

bool TextFileListViewController::isPrivateNote(const QString& relativePath) {
    const QString first = firstComponent(relativePath);
    return first == FileOps::lastPathComponent(Paths::privateFolder()) || first == kLegacyPrivate;
}

// --- Table ---

bool TextFileListViewController::eventFilter(QObject* watched, QEvent* event) {
    // Rows are laid out for the table's width: build them again when it changes.
    if (watched == tableFileList && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            tableFileList->reloadData();
    }
    return ui::ViewController::eventFilter(watched, event);
}

int TextFileListViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return int(arrTextFileList.size());
}

ui::TableViewCell* TextFileListViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                              const ui::IndexPath& ip) {
    // A cell comes back emptied, so each row is built from nothing.
    ui::TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QStringLiteral("Cell"));
    cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
    if (ip.row < 0 || ip.row >= arrTextFileList.size())
        return cell;
    const TextFileEntry& entry = arrTextFileList.at(ip.row);
    const int width = table->width();
    QWidget* content = cell->contentView();

    // The tablet's own separator image: the phone's one, stretched this wide, draws a double line.
    const QString family = fnd::Device::isPad() ? QStringLiteral("ipad") : QStringLiteral("iphone");
    auto* separator =
        new ui::ImageView(ui::Image::named(QStringLiteral("rowseperator-%1.png").arg(family)), content);
    separator->setGeometry(0, 61, width, 1);
    auto* icon = new ui::ImageView(ui::Image::named(QStringLiteral("txt.png")), content);
    icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    icon->setGeometry(10, 10, 40, 40);

    auto* name = new ui::Label(displayName(entry.FileName), content);
    // Clear of the disclosure mark, so a long path shrinks and ends in "…" where it can be seen.
    name->setGeometry(60, 9, width - 100, 30);
    Utility::formatTheFileNameLabel(name);
    const QFont detailFont = ThemePalette::detailFont();
    // Date and size each keep to their own column and shrink before they are cut, so a long
    // date of some locales never runs into the size.
    const int column = sizeColumn(width);
    auto* date = new ui::Label(QStringLiteral("Modified:%1").arg(entry.FileDate), content);
    date->setGeometry(60, 30, std::max(0, column - 64), 30);
    date->setTextFont(detailFont);
    date->setAdjustsFontSizeToFitWidth(true, kSmallestDetailSize);
    auto* size = new ui::Label(entry.FileSize, content);
    size->setGeometry(column, 30, std::max(0, width - 40 - column), 30);
    size->setTextFont(detailFont);
    size->setAdjustsFontSizeToFitWidth(true, kSmallestDetailSize);
    return cell;
}

void TextFileListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                  const ui::IndexPath& ip) {
    table->deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || ip.row >= arrTextFileList.size())
        return;
    const QString relative = arrTextFileList.at(ip.row).FileName;
    filePath = FileOps::appendingPathComponent(documentsDirectory, relative);
    // Asked now, not taken from a copy that may be stale.
    if (isPrivateNote(relative) && appDelegate && appDelegate->checkHasPassword()) {
        showAlertPassoword();
        return;
    }
    openNote(filePath);
}

void TextFileListViewController::openNote(const QString& path) {
    auto* nav = navigationController();
    if (!nav || nav->topViewController() != this || !objTextViewController)
        return;
    objTextViewController->setStrFilePath(path);
    nav->pushViewController(objTextViewController.get(), true);
}

void TextFileListViewController::btnAddClicked() {
    auto* nav = navigationController();
    if (!nav || nav->topViewController() != this)
        return;
    objTextViewController = std::make_unique<TextFileViewController>();
    nav->pushViewController(objTextViewController.get(), true);
}

// --- Password box ---

void TextFileListViewController::showAlertPassoword() {
    popView();
    auto* box = new PdfPasswordBox(view());
    box->onOk = [this] { checkPassoword(); };
    box->onCancel = [this] { popView(); };
    box->passwordTxtField->shouldReturn = [this](ui::TextField* field) {
        return textFieldShouldReturn(field);
    };
    encryptView = box;
    passwordTxtField = box->passwordTxtField;
}

void TextFileListViewController::checkPassoword() {
    if (!encryptView || !passwordTxtField)
        return;
    const auto refuse = [](const QString& message) {
        (new ui::AlertView(Localized::string(QStringLiteral("enter_wrong_alert_title")), message, nullptr,
                           QStringLiteral("ok"), {}))
            ->show();
    };
    const QString entry = passwordTxtField->text();
    StoredSecret::load(
        StoredSecret::privatePassword, this, [this, entry, refuse](const StoredSecret::Loaded& stored) {
            if (!encryptView)
                return; // the box went away while the store answered
            if (!stored.ok()) {
                // The note stays closed; OK tries again.
                (new ui::AlertView(QStringLiteral("Attention!"), stored.error, nullptr, QStringLiteral("Ok"),
                                   {}))
                    ->show();
                return;
            }
            // The recovery code opens the password screens, not the notes.
            const auto verdict = SecretCheck::check(stored, StoredSecret::privatePassword, entry, false);
            if (verdict.match == SecretCheck::Match::None) {
                // The next try starts from an empty field.
                if (passwordTxtField)
                    passwordTxtField->clear();
                refuse(SecretCheck::refusal(verdict,
                                            Localized::string(QStringLiteral("enter_wrong_alert_message"))));
                return;
            }
            // The typed password does not wait in the field under the editor.
            if (passwordTxtField)
                passwordTxtField->clear();
            openNote(filePath);
        });
}

void TextFileListViewController::popView() {
    if (!encryptView)
        return;
    if (passwordTxtField)
        passwordTxtField->clear();
    encryptView->hide();
    encryptView->deleteLater();
    encryptView = nullptr;
    passwordTxtField = nullptr;
}

bool TextFileListViewController::textFieldShouldReturn(ui::TextField* field) {
    checkPassoword();
    if (field)
        field->resignFirstResponder();
    return true;
}

// --- Rotation ---

bool TextFileListViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) {
    if (fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION))
        return false;
    if (appDelegate)
        appDelegate->isLandscape = fnd::Device::isLandscape(orientation);
    return true;
}

void TextFileListViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation orientation,
                                                                          double) {
    if (appDelegate)
        appDelegate->isLandscape = fnd::Device::isLandscape(orientation);
    if (tableFileList)
        tableFileList->reloadData();
}
