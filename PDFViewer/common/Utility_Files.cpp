/*
 * File helpers of Utility that work under the Documents folder. They make a named folder, sum a
 * folder's bytes and set a first-launch flag. They also zip an item into a .note file and test
 * whether a file decrypts under the legacy passphrase to a flagged byte.
 */
#include "common/Names.h"
#include "common/Utility.h"

#include "archive/ZipTool.h"
#include "common/DataAES.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using fnd::FileOps;

QString Utility::documentDirectory() {
    return fnd::Paths::documents();
}

QString Utility::createDirectoryWithFolderName(const QString& name) {
    // descendantPath yields nothing for a name that resolves outside Documents, and the empty
    // string returned tells the caller so.
    const auto path = FileOps::descendantPath(documentDirectory(), name);
    if (!path)
        return {};
    QDir().mkpath(*path); // a failure is left to the caller, who finds no folder
    return *path;
}

float Utility::folderSize(const QString& folder) {
    qint64 total = 0;
    FileOps::walk(folder, [&](const QFileInfo& info) {
        // Symbolic links are skipped, so a link adds nothing to the total, even one pointing at a
        // large file.
        if (info.isFile() && !info.isSymLink())
            total += info.size();
        return true;
    });
    // The total is summed in 64 bits and converted only at the end. A float keeps about seven
    // significant digits, so large totals come back rounded.
    return float(total);
}

void Utility::setTheuserDefaultsValue() {
    auto& settings = fnd::SettingsStore::standard();
    // Once HasLaunchedOnce is set, NoteCount is never reset to 1 here.
    if (settings.boolForKey(Setting::HasLaunchedOnce))
        return;
    settings.setInteger(Setting::NoteCount, 1);
    settings.setBool(Setting::HasLaunchedOnce, true);
    settings.synchronize();
}

bool Utility::makeTheZipFileWithFileName(const QString& name) {
    const auto source = FileOps::childPath(documentDirectory(), name);
    const auto archive = FileOps::childPath(documentDirectory(), name + QStringLiteral(".note"));
    if (!source || !archive || !FileOps::exists(*source))
        return false;
    // An earlier archive of the same name is deleted before zipping, and it stays deleted if the
    // zip fails.
    QFile::remove(*archive);
    if (FileOps::isDirectory(*source)) {
        // A folder is zipped as its own entries, hidden and system ones included, listed relative
        // to the folder. A file is zipped relative to Documents under its own name.
        const QStringList children =
            QDir(*source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return arc::ZipTool::zipItems(*source, children, *archive).ok;
    }
    return arc::ZipTool::zipItems(documentDirectory(), {name}, *archive).ok;
}

bool Utility::decrytDataWithStringAndwithData(const QString& path, const QByteArray&) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray plain = DataAES::AESDecryptWithPassphrase(
        file.readAll(), QString::fromUtf8(fnd::BuildSettings::legacyAesPassphrase));
    // The byte at index 6 must have any of its low four bits set. Output shorter than seven bytes,
    // such as from a failed decryption, counts as false.
    return plain.size() >= 7 && (quint8(plain.at(6)) & 0x0f) != 0;
}

bool Utility::IsEncrypted(const QString& path) {
    return decrytDataWithStringAndwithData(path);
}
