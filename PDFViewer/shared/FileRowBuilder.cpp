/*
 * Builds the cells and section headers of file tables. Each row is a set of child widgets of the
 * cell's content view: a name label, a date line, a detail label at detailColumn, a separator
 * image and an icon. buildRow chooses buildFolderRow or buildFileRow and then adds the disclosure
 * mark. The Look given at construction changes offsets and sizes, where icons come from, whether
 * the count header shows, and whether the private folder's lock can be tapped. m_app, when set,
 * supplies date texts, label styles, icons and the recents count; without it those parts stay
 * empty or use the generic icons.
 */
#include "shared/FileRowBuilder.h"
#include "common/ThemePalette.h"

#include "common/Utility.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "shared/RecentPath.h"
#include "shell/MTAppDelegate.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/RightMarginKeeper.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <algorithm>

using fnd::FileOps;
using fnd::Paths;

namespace {
// The suffix of every separator and header image name, chosen by device type alone.
QString family() {
    return fnd::Device::isPad() ? QStringLiteral("ipad") : QStringLiteral("iphone");
}
// The widths of a landscape screen: both phone sizes and the iPad.
bool isLandscapeWidth(int width) {
    return width == 480 || width == 568 || width == 1024;
}
// The iPad's 1024 is left out, so a landscape iPad falls back to the capped rule in detailColumn.
bool isLandscapePhoneWidth(int width) {
    return width == 480 || width == 568;
}

} // namespace

// The detail column: further right on a landscape phone, pulled in on a portrait phone so
// the size stays clear of the disclosure mark.
int FileRowBuilder::detailColumn(int width) {
    // Worked values: width 320 gives min(230, 202) = 202, width 568 gives 300, and width 1024
    // gives min(230, 906) = 230.
    return isLandscapePhoneWidth(width) ? 300 : std::min(230, width - 118);
}

FileRowBuilder::FileRowBuilder(Look look, const QString& folder, MTAppDelegate* app, bool portrait)
    : m_look(look), m_folder(folder), m_app(app), m_portrait(portrait) {}

ui::TableViewCell* FileRowBuilder::dequeueCell(ui::TableView& table) {
    // The identifier must match the one given to new cells just below, or the table never hands a
    // cell back for reuse.
    ui::TableViewCell* cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QStringLiteral("Cell"));
    return cell;
}

void FileRowBuilder::buildCloudRow(ui::TableViewCell* cell, const CloudRow& row, int width,
                                   MTAppDelegate* app) {
    QWidget* content = cell->contentView();
    // The name spans from x 60 to 10 points short of the right edge, so a 320-wide table gives a
    // 250-wide label.
    nameLabel(row.name, content, QRect(60, 9, width - 70, 30));
    auto* date = new ui::Label(row.date, content);
    date->setGeometry(60, 30, 200, 30);
    auto* detail = new ui::Label(row.detail, content);
    detail->setGeometry(detailColumn(width), 30, 200, 30);
    // Without an app the date and detail labels keep the Label defaults.
    if (app) {
        app->formatDetailFileName(date);
        app->formatDetailFileName(detail);
    }
    auto* separator =
        new ui::ImageView(ui::Image::named(QStringLiteral("rowseperator-%1.png").arg(family())), content);
    separator->setGeometry(0, 60, width, 2);
    // Folder rows return here with the folder icon, so they never get a file-type icon. Only a
    // folder whose row asks for it gets the disclosure mark; file rows never get one from this
    // method.
    if (row.isFolder) {
        auto* icon = new ui::ImageView(ui::Image::named(QStringLiteral("iconfolder-iphone.png")), content);
        icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
        icon->setGeometry(10, 17, 32, 23);
        if (row.disclosure)
            cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        return;
    }
    auto* icon = new ui::ImageView(fileIcon(row.name, app), content);
    icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    icon->setGeometry(10, 10, 40, 40);
}

QString FileRowBuilder::headerImageName(int section, int width) {
    // Section 0 uses the first art and every other section the second. For example, section 1 at
    // width 568 on a phone gives "seprator2landscape-iphone.png", and section 0 at width 320 gives
    // "seprator1-iphone.png".
    const QString kind = section == 0 ? QStringLiteral("seprator1") : QStringLiteral("seprator2");
    const QString landscape = isLandscapeWidth(width) ? QStringLiteral("landscape") : QString();
    return kind + landscape + QLatin1Char('-') + family() + QStringLiteral(".png");
}

ui::Label* FileRowBuilder::nameLabel(const QString& text, QWidget* content, const QRect& frame) {
    auto* name = new ui::Label(text, content);
    name->setGeometry(frame);
    Utility::formatTheFileNameLabel(name);
    name->setLineBreakMode(Qt::ElideMiddle);
    // Inside the content, which the disclosure mark and the edit control narrow, so a long
    // name ends in an ellipsis instead of running under them.
    new ui::RightMarginKeeper(name, 6, frame.width());
    return name;
}

QWidget* FileRowBuilder::headerView(int section, int rows, int width) const {
    // An empty section gets a bare widget with no fixed height and no art.
    if (rows == 0)
        return new QWidget;
    auto* header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    const ui::Image art = ui::Image::named(headerImageName(section, width));
    auto* image = new ui::ImageView(art, header);
    image->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    // The art is drawn for one screen width, at twice its size in points. A wider header (a
    // turned 568-point phone) keeps the art's label where it is and carries its plain right
    // end on, rather than stretching the label to the right.
    const int artWidth = art.isNone() ? width : art.size().width() / 2;
    image->setGeometry(0, 0, std::min(artWidth, width), kHeaderHeight);
    if (artWidth < width) {
        const QImage& picture = art.image();
        auto* rest =
            new ui::ImageView(ui::Image(picture.copy(picture.width() - 2, 0, 2, picture.height())), header);
        rest->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
        rest->setGeometry(artWidth, 0, width - artWidth, kHeaderHeight);
    }
    // Picker headers end here and show no count.
    if (m_look == Look::Picker)
        return header;
    auto* count = new ui::Label(QStringLiteral("[%1]").arg(rows), header);
    count->setTextFont(ThemePalette::sectionHeaderFont());
    count->setTextColor(ThemePalette::sectionHeader());
    // Worked placement: a landscape first section puts the count at width minus 47 with room for
    // 100 points. Otherwise it goes at width minus 50 in a 50-wide label, so a width of 320 gives
    // x 270.
    if (section == 0 && !m_portrait)
        count->setGeometry(width - 47, 0, 100, 20);
    else
        count->setGeometry(width - 50, 0, 50, 20);
    return header;
}

void FileRowBuilder::buildRow(ui::TableViewCell* cell, const FileEntry& entry, bool isFolder,
                              int width) const {
    QWidget* content = cell->contentView();
    auto* separator =
        new ui::ImageView(ui::Image::named(QStringLiteral("rowseperator-%1.png").arg(family())), content);
    // The main list's separator is 1 point high at y 61. It starts 35 points left of the row and
    // runs past the right edge by 35 in portrait and by 200 otherwise.
    if (m_look != Look::MainList)
        separator->setGeometry(0, 60, width, 2);
    else
        separator->setGeometry(-35, 61, m_portrait ? width + 35 : width + 200, 1);
    if (isFolder)
        buildFolderRow(cell, entry, width);
    else
        buildFileRow(cell, entry, width);
    // Every row built here gets the disclosure mark, whether it is a folder or a file.
    cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
}

void FileRowBuilder::buildFolderRow(ui::TableViewCell* cell, const FileEntry& entry, int width) const {
    QWidget* content = cell->contentView();
    const bool picker = m_look == Look::Picker;
    const int textTop = picker ? 30 : 32;
    // The full path is built so the private, recents and backup tests compare this entry against
    // the known folders.
    const QString path = FileOps::appendingPathComponent(m_folder, entry.filename);
    const bool isPrivate = Paths::isSame(path, Paths::privateFolder());
    const bool isRecents = Paths::isSame(path, Paths::recents());

    // The private folder's name is shown without its first character.
    nameLabel(isPrivate ? entry.filename.mid(1) : entry.filename, content,
              QRect(60, 9, width - 70, picker ? 30 : 25));
    auto* date = new ui::Label(m_app ? m_app->getTheFormatDate(entry.moddate) : QString(), content);
    date->setGeometry(60, textTop, 200, 30);
    auto* count = new ui::Label(QString(), content);
    count->setGeometry(detailColumn(width), textTop, 200, 30);
    // In the main and path lists, the Recents row counts the app's recent list instead of the
    // scanned count. That count is 0 without an app, and a missing scanned count also reads
    // "Total:0".
    if (isRecents && !picker)
        count->setText(QStringLiteral("Total:%1").arg(m_app ? m_app->arrRecentFile.size() : 0));
    else
        count->setText(QStringLiteral("Total:%1").arg(entry.count.value_or(QStringLiteral("0"))));
    if (m_app) {
        m_app->formatDetailFileName(date);
        m_app->formatDetailFileName(count);
    }

    ui::Image folderImage;
    // The picker shows the cloud-named icon for the backup folder and the plain folder icon for
    // any other folder. Outside the picker the icon comes from the app, and without one the image
    // stays default.
    if (picker)
        folderImage =
            ui::Image::named(Paths::isSame(path, Paths::backup()) ? QStringLiteral("iconicloud-iphone.png")
                                                                  : QStringLiteral("iconfolder-iphone.png"));
    else if (m_app)
        folderImage = m_app->setTheFolderImageAnd(m_folder, entry.filename);
    auto* icon = new ui::ImageView(folderImage, content);
    icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    icon->setGeometry(10, 17, 32, picker ? 23 : 25);

    // Only the private folder's row gets a lock.
    if (!isPrivate)
        return;
    auto* lock = new ui::Button(ui::Button::Type::Custom, content);
    if (picker) {
        // A badge only: the picker changes no password.
        lock->setBackgroundImage(ui::Image::named(QStringLiteral("lock-iphone.png")));
        // The badge sits at the start of the count column, in place of the count's first
        // characters.
        lock->setGeometry(count->x(), 10, 19, 25);
        return;
    }
    lock->setImage(ui::Image::named(QStringLiteral("lock-ipad.png")));
    lock->setGeometry(count->x(), 10, 28, 28);
    // The lambda copies onPrivateLockTapped when the row is built. A callback set after buildRow
    // never reaches rows already built, and an empty one makes the tap do nothing.
    lock->onTap = [tapped = onPrivateLockTapped](ui::Button*) {
        if (tapped)
            tapped();
    };
    // The 36-point shift is the 28-point lock plus an 8-point gap, so "Total:" starts to the right
    // of the button.
    count->move(count->x() + 36, count->y());
}

void FileRowBuilder::buildFileRow(ui::TableViewCell* cell, const FileEntry& entry, int width) const {
    QWidget* content = cell->contentView();
    // Text sits 2 points lower in the main list than in the picker and path lists, matching the
    // folder rows.
    const int textTop = m_look == Look::MainList ? 32 : 30;
    nameLabel(entry.filename, content, QRect(60, 9, width - 70, m_look == Look::MainList ? 25 : 30));
    // A file that is gone has no date to show.
    const bool dated = m_app && entry.moddate.isValid();
    auto* date = new ui::Label(dated ? m_app->getTheFormatDate(entry.moddate) : QString(), content);
    date->setGeometry(60, textTop, 200, 30);
    // A file with no size text gets an empty label.
    auto* size = new ui::Label(entry.filesize.value_or(QString()), content);
    size->setGeometry(detailColumn(width), textTop, 200, 30);
    if (m_app) {
        m_app->formatDetailFileName(date);
        m_app->formatDetailFileName(size);
    }
    auto* icon = new ui::ImageView(fileIcon(entry.filename, m_app), content);
    icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    // Path lists use a 37-point icon at y 16; the other looks use 40 points at y 10.
    if (m_look == Look::PathList)
        icon->setGeometry(10, 16, 37, 37);
    else
        icon->setGeometry(10, 10, 40, 40);
}

ui::Image FileRowBuilder::fileIcon(const QString& name, MTAppDelegate* app) {
    // A name without an extension has an empty one (not none), which names no icon: the
    // fallback shows.
    const QString ext = FileOps::pathExtension(name).toLower();
    // The extension is lowercased first, so "A.PDF" and "a.pdf" ask the app for the same icon.
    // Without an app or an extension, the image stays none and the fallback is used.
    ui::Image image = app && !ext.isEmpty() ? app->getTheImage(ext) : ui::Image();
    if (image.isNone())
        image = ui::Image::named(QStringLiteral("btnotherfile-ipad.png"));
    return image;
}

FileEntry FileRowBuilder::entryForPath(const QString& path) const {
    FileEntry entry;
    entry.filename = RecentPath::shownName(path);
    double megabytes = 0;
    // Only an existing regular file is measured. The date is taken from the app's FileDate member,
    // read right after the size call.
    if (m_app && !path.isEmpty() && QFileInfo(path).isFile()) {
        megabytes = m_app->getFileSize(path);
        entry.moddate = m_app->FileDate;
    }
    // Megabytes are turned back into bytes for the size text; for example, 2.5 MB gives 2621440. A
    // file that was not measured passes 0.
    entry.filesize = Utility::fileSize(megabytes * 1048576.0);
    // The extension is set even for a file that is gone, so the extension sort and the icon still
    // work on its name.
    entry.extension = FileOps::pathExtension(path);
    return entry;
}
