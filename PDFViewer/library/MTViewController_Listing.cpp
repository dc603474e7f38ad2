#include "library/FolderListing.h"
#include "library/MTViewController.h"

#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "shell/MTAppDelegate.h"
#include "shell/Utility.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"


using fnd::FileOps;
using fnd::Paths;

namespace {
const QString kSorting = QStringLiteral("Sorting");
QString family() { return fnd::Device::isPad() ? QStringLiteral("ipad") : QStringLiteral("iphone"); }
bool isLandscapeWidth(int width) { return width == 480 || width == 1024; }
// The detail column: further right on a landscape phone, pulled in on a portrait phone so
// the size stays clear of the disclosure mark.
int sizeColumn(int width) { return width == 480 ? 300 : std::min(230, width - 112); }
} // namespace

void MTViewController::getAlltheFilesAndFolderFromDirectory() {
    hideSwipeViewAtOnce();
    FolderListing listing = FolderListing::read(currentPath);
    arrDictFolder = std::move(listing.folders);
    arrDictFiles = std::move(listing.files);
    SortTheFilesAndFolder(int(fnd::SettingsStore::standard().integerForKey(kSorting)));
}

void MTViewController::SortTheFilesAndFolder(int tag) {
    if (tag == 0)
        tag = FolderListing::ByName;
    auto& settings = fnd::SettingsStore::standard();
    if (settings.integerForKey(kSorting) != tag || !settings.contains(kSorting))
        settings.setInteger(kSorting, tag);
    FolderListing listing{std::move(arrDictFolder), std::move(arrDictFiles)};
    listing.sort(tag, currentPath);
    arrDictFolder = std::move(listing.folders);
    arrDictFiles = std::move(listing.files);
    if (tableViewFilesndFolder)
        tableViewFilesndFolder->reloadData();
    if (sortContanierView)
        sortContanierView->hide();
}

int MTViewController::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    return int(section == 0 ? arrDictFolder.size() : arrDictFiles.size());
}

double MTViewController::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    return tableViewNumberOfRowsInSection(table, section) == 0 ? 0 : kHeaderHeight;
}

QString MTViewController::headerImageName(int section, int width) const {
    const QString kind = section == 0 ? QStringLiteral("seprator1") : QStringLiteral("seprator2");
    const QString landscape = isLandscapeWidth(width) ? QStringLiteral("landscape") : QString();
    return kind + landscape + QLatin1Char('-') + family() + QStringLiteral(".png");
}

QWidget* MTViewController::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    const int rows = tableViewNumberOfRowsInSection(table, section);
    if (rows == 0)
        return new QWidget;
    const int width = table->width();
    auto* header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto* image = new ui::ImageView(ui::Image::named(headerImageName(section, width)), header);
    image->setGeometry(0, 0, width, kHeaderHeight);
    auto* count = new ui::Label(QStringLiteral("[%1]").arg(rows), header);
    count->setTextFont(ui::Font::named(QStringLiteral("Helvetica-Bold"), 15));
    count->setTextColor(Utility::getColor(QStringLiteral("3c619c")));
    if (section == 0 && !isPortrait)
        count->setGeometry(width - 47, 0, 100, 20);
    else
        count->setGeometry(width - 50, 0, 50, 20);
    return header;
}

ui::TableViewCell* MTViewController::tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    ui::TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QStringLiteral("Cell"));
    const int width = table->width();
    QWidget* content = cell->contentView();

    auto* separator = new ui::ImageView(ui::Image::named(QStringLiteral("rowseperator-%1.png").arg(family())), content);
    separator->setGeometry(-35, 61, isPortrait ? width + 35 : width + 200, 1);

    const FileEntry& entry = ip.section == 0 ? arrDictFolder.at(ip.row) : arrDictFiles.at(ip.row);
    if (ip.section == 0)
        buildFolderRow(cell, entry, width);
    else
        buildFileRow(cell, entry, width);
    cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
    return cell;
}

void MTViewController::buildFolderRow(ui::TableViewCell* cell, const FileEntry& entry, int width) {
    QWidget* content = cell->contentView();
    const QString path = FileOps::appendingPathComponent(currentPath, entry.filename);
    const bool isPrivate = Paths::isSame(path, Paths::privateFolder());
    const bool isRecents = Paths::isSame(path, Paths::recents());

    auto* name = new ui::Label(isPrivate ? entry.filename.mid(1) : entry.filename, content);
    name->setGeometry(60, 9, width - 70, 25);
    Utility::formatTheFileNameLabel(name);
    auto* date = new ui::Label(appDelegate ? appDelegate->getTheFormatDate(entry.moddate) : QString(), content);
    date->setGeometry(60, 32, 200, 30);
    auto* size = new ui::Label(QString(), content);
    size->setGeometry(sizeColumn(width), 32, 200, 30);
    if (isRecents)
        size->setText(QStringLiteral("Total:%1").arg(appDelegate ? appDelegate->arrRecentFile.size() : 0));
    else
        size->setText(QStringLiteral("Total:%1").arg(entry.count.value_or(QStringLiteral("0"))));
    if (appDelegate) {
        appDelegate->formatDetailFileName(date);
        appDelegate->formatDetailFileName(size);
    }
    auto* icon = new ui::ImageView(appDelegate ? appDelegate->setTheFolderImageAnd(currentPath, entry.filename) : ui::Image(),
                                   content);
    icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    icon->setGeometry(10, 17, 32, 25);

    if (isPrivate) {
        auto* lock = new ui::Button(ui::Button::Type::Custom, content);
        lock->setImage(ui::Image::named(QStringLiteral("lock-ipad.png")));
        lock->setGeometry(size->x(), 10, 28, 28);
        lock->onTap = [this](ui::Button*) { privatePasswordEditing(); };
        size->move(size->x() + 36, size->y());
    }
}

void MTViewController::buildFileRow(ui::TableViewCell* cell, const FileEntry& entry, int width) {
    QWidget* content = cell->contentView();
    auto* name = new ui::Label(entry.filename, content);
    name->setGeometry(60, 9, width - 70, 25);
    Utility::formatTheFileNameLabel(name);
    auto* date = new ui::Label(appDelegate ? appDelegate->getTheFormatDate(entry.moddate) : QString(), content);
    date->setGeometry(60, 32, 200, 30);
    auto* size = new ui::Label(entry.filesize.value_or(QString()), content);
    size->setGeometry(sizeColumn(width), 32, 200, 30);
    if (appDelegate) {
        appDelegate->formatDetailFileName(date);
        appDelegate->formatDetailFileName(size);
    }
    const QString ext = FileOps::pathExtension(entry.filename).toLower();
    ui::Image image = appDelegate ? appDelegate->getTheImage(ext.isEmpty() ? QString() : ext) : ui::Image();
    if (image.isNone())
        image = ui::Image::named(QStringLiteral("btnotherfile-ipad.png"));
    auto* icon = new ui::ImageView(image, content);
    icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    icon->setGeometry(10, 10, 40, 40);
}

bool MTViewController::tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath& ip) {
    if (ip.section != 0)
        return true;
    const QString path = FileOps::appendingPathComponent(currentPath, arrDictFolder.at(ip.row).filename);
    return !Paths::isSame(path, Paths::backup()) && !Paths::isSame(path, Paths::privateFolder()) &&
           !Paths::isSame(path, Paths::recents());
}

