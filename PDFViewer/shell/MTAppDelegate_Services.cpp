/*
 * Keeps the recent-files list, sets up and migrates the private folder, and answers the small
 * questions screens ask about files: icons, label fonts, size and date, entry counts, PDF lock
 * state, connectivity and time. The list holds at most ten paths, newest first, and is written to
 * settings after every change. Migration runs createPrivateFolder, then upgradeThePrivareFolder,
 * which walks the old folder through gethelistOfFileFromTheDirectory and removeThePlistFile.
 * getFileSize leaves its date in the shared FileDate, so callers read FileDate only after calling
 * it. isPdfLocked keeps its opened document in myDocumentRef until the next call.
 */
#include "common/Names.h"
#include "common/ThemePalette.h"
#include "shell/CheckConnection.h"
#include "shell/MTAppDelegate.h"

#include "common/StoredSecret.h"
#include "common/Utility.h"
#include "foundation/Clock.h"
#include "foundation/FileOps.h"
#include "foundation/Keychain.h"
#include "foundation/LocaleDate.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include "pdf/PdfViewDocument.h"

#include <QDir>
#include <QFile>
#include <QLocale>

using fnd::FileOps;
using fnd::Paths;

namespace {
// The most paths the recent list keeps.
constexpr int kRecentLimit = 10;
} // namespace

void MTAppDelegate::addRecentFileinArray(const QString& path) {
    // Removing the path first means a reopened file moves to the front instead of appearing twice.
    // An eleventh distinct path pushes the oldest one off the end.
    arrRecentFile.removeAll(path);
    arrRecentFile.insert(0, path);
    while (arrRecentFile.size() > kRecentLimit)
        arrRecentFile.removeLast();
    synchronizeArray();
}

void MTAppDelegate::synchronizeArray() {
    // The list is saved and synchronized on every change, so it survives an abrupt exit.
    auto& s = fnd::SettingsStore::standard();
    s.setStringList(Setting::RecentArray, arrRecentFile);
    s.synchronize();
}

void MTAppDelegate::createPrivateFolder() {
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(Paths::recents());
    const QString old = Paths::documents() + QStringLiteral("/Private");
    // An old "Private" folder under documents triggers migration; otherwise the new private folder
    // is simply created.
    if (FileOps::isDirectory(old))
        upgradeThePrivareFolder();
    else
        QDir().mkpath(Paths::privateFolder());
    // Other users of the machine do not look inside.
    QFile::setPermissions(Paths::privateFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void MTAppDelegate::upgradeThePrivareFolder() {
    const QString old = Paths::documents() + QStringLiteral("/Private");
    // The old folder's own path leaves the recent list as well as the files inside it.
    arrRecentFile.removeAll(old);
    gethelistOfFileFromTheDirectory(old); // also drops the viewer's saved state of each PDF
    // Entries under the old folder go, including those whose files are already gone.
    arrRecentFile.erase(std::remove_if(arrRecentFile.begin(), arrRecentFile.end(),
                                       [&](const QString& p) { return FileOps::isStrictlyInside(old, p); }),
                        arrRecentFile.end());
    // A failed move (".Private" exists) leaves the old folder and its contents where they are.
    FileOps::moveWithoutReplacing(old, Paths::privateFolder());
    // The list is saved whether or not the move succeeded.
    synchronizeArray();
    // This makes sure the private folder exists whichever way the move went.
    QDir().mkpath(Paths::privateFolder());
}

QStringList MTAppDelegate::gethelistOfFileFromTheDirectory(const QString& folder) const {
    QStringList result;
    if (!FileOps::isDirectory(folder))
        return result;
    // Every PDF met has its saved state removed, listed or not. The walk goes on while the
    // callback returns true, and the result keeps only paths written exactly as the list stores
    // them.
    FileOps::walk(folder, [&](const QFileInfo& fi) {
        const QString path = fi.filePath();
        if (FileOps::pathExtension(path).toLower() == QLatin1String("pdf"))
            removeThePlistFile(path);
        if (arrRecentFile.contains(path))
            result << path;
        return true;
    });
    return result;
}

bool MTAppDelegate::checkHasPassword() const {
    // The marker, not the store: a store that cannot be read keeps the folder closed.
    return StoredSecret::isSet(StoredSecret::privatePassword);
}

ui::Image MTAppDelegate::setTheFolderImageAnd(const QString& parentPath, const QString& name) const {
    const QString path = FileOps::appendingPathComponent(parentPath, name);
    // Special folders are matched with Paths::isSame. The private folder shows the locked icon
    // only while isFolderLocked is set.
    if (Paths::isSame(path, Paths::backup()))
        return ui::Image::named(QStringLiteral("iconicloud-iphone.png"));
    if (Paths::isSame(path, Paths::recents()))
        return ui::Image::named(QStringLiteral("recentlyviewed.png"));
    if (Paths::isSame(path, Paths::privateFolder()) && isFolderLocked)
        return ui::Image::named(QStringLiteral("folderlocked.png"));
    return ui::Image::named(QStringLiteral("iconfolder-iphone.png"));
}

ui::Image MTAppDelegate::getTheImage(const QString& ext) const {
    QString name;
    // Order matters here. The substring tests come first, so "doc" and "docx" both give docx.png
    // and "xls" and "xlsx" give xls.png. A null string also gives docx.png, while an empty
    // non-null one reaches isEmpty and gives no image. Since "pptx" matches only as a substring,
    // "ppt" falls through to ppt.png, and "pdf" gives pdf.png.
    if (ext.isNull() || ext.contains(QLatin1String("doc")))
        name = QStringLiteral("docx.png");
    else if (ext.contains(QLatin1String("xl")))
        name = QStringLiteral("xls.png");
    else if (ext.contains(QLatin1String("pptx")))
        name = QStringLiteral("ppt.png");
    else if (ext == QLatin1String("rtf"))
        name = QStringLiteral("txt.png");
    else if (ext == QLatin1String("jpeg"))
        name = QStringLiteral("png.png");
    else if (ext == QLatin1String("rar") || ext == QLatin1String("cbr"))
        name = QStringLiteral("zip.png");
    else if (ext == QLatin1String("m4a") || ext == QLatin1String("caf") || ext == QLatin1String("mp3") ||
             ext == QLatin1String("wav"))
        name = QStringLiteral("icn-audio.png");
    else if (ext == QLatin1String("mp4") || ext == QLatin1String("m4v") || ext == QLatin1String("mov"))
        name = QStringLiteral("icn-video.png");
    else if (ext.isEmpty())
        return {}; // "" + ".png" names no image
    else
        name = ext + QStringLiteral(".png");
    return ui::Image::named(name);
}

void MTAppDelegate::formatTheFileNameLabel(QLabel* label) const {
    Utility::formatTheFileNameLabel(label);
}

void MTAppDelegate::formatDetailFileName(QLabel* label) const {
    if (!label)
        return;
    label->setAutoFillBackground(false);
    // A ui::Label takes the font through setTextFont; a plain QLabel takes it through setFont.
    if (auto* l = qobject_cast<ui::Label*>(label))
        l->setTextFont(ThemePalette::detailFont());
    else
        label->setFont(ThemePalette::detailFont());
}

bool MTAppDelegate::isPdfLocked(const QString& path) {
    // One engine answers here and in the viewer, so the two never disagree.
    myDocumentRef = std::make_unique<pdf::PdfViewDocument>(path);
    return !myDocumentRef->isLocked();
}

QImage MTAppDelegate::captureView(QWidget* view) const {
    if (!view)
        return {};
    return view->grab().toImage();
}

QString MTAppDelegate::getTheFormatDate(const QDateTime& date) const {
    // The prefix has no space after the colon.
    return QStringLiteral("Modified:%1").arg(fnd::LocaleDate::medium(date.toLocalTime().date()));
}

double MTAppDelegate::getFileSize(const QString& path) {
    const QFileInfo fi(path);
    // A missing path gives 0 and leaves FileDate unchanged.
    if (!FileOps::exists(path))
        return 0;
    FileDate = fi.lastModified();
    // For example, 5242880 bytes gives 5.0. A symbolic link gives 0, but its date is still
    // recorded.
    return fi.isSymLink() ? 0.0 : double(fi.size()) / 1048576.0;
}

int MTAppDelegate::getTheNumberOfFilesInFolder(const QString& folder) const {
    // A negative count from entryCount is reported as 0.
    return std::max(0, FileOps::entryCount(folder));
}

void MTAppDelegate::removeThePlistFile(const QString& documentPath) const {
    // The saved state shares the document's name without its extension: "/docs/Guide.pdf" maps to
    // "Guide.plist" in application support.
    const QString name = FileOps::deletingPathExtension(FileOps::lastPathComponent(documentPath));
    QFile::remove(Paths::applicationSupport() + QLatin1Char('/') + name + QStringLiteral(".plist"));
}

qint64 MTAppDelegate::getMilliseconds() {
    return fnd::Clock::msecsSinceEpoch();
}

bool MTAppDelegate::connectedToNetwork() const {
    // A new checker runs on each call, so no answer is cached.
    return CheckConnection().checkIntenetRechable();
}
