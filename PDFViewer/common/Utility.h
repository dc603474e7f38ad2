#pragma once
#include <QColor>
#include <QString>

class QLabel;

// Class operations nearly every screen uses.
class Utility {
  public:
    // An opaque colour from six hexadecimal digits ("5193ce").
    static QColor getColor(const QString& hex);
    // File-name label style: clear background, one line shrinking to fit, "3f444b", Helvetica-Bold 18.
    static void formatTheFileNameLabel(QLabel* label);
    // "Size:%0.1f MB" from 1 MB (1,048,576 bytes) on, else "Size:%0.0f KB".
    static QString fileSize(double bytes);
    // Writes the slide-show defaults once per installation.
    static void setTheUpdatedUsersValue();

    // Helpers that no screen calls (kept with the class they belong to).
    static QString documentDirectory();
    // Documents/<name> with the folders above it; empty for a name that would leave Documents.
    static QString createDirectoryWithFolderName(const QString& name);
    // Bytes of everything under the folder, at any depth (summed in 64 bits).
    static float folderSize(const QString& folder);
    // Sets "HasLaunchedOnce", which also stops the launch's one-time iCloud query: never call it
    // at launch (not to be confused with setTheUpdatedUsersValue).
    static void setTheuserDefaultsValue();
    // Documents/<name>.note: a zip of the file, or of every file under the folder, <name>.
    static bool makeTheZipFileWithFileName(const QString& name);
    // Whether the file decrypts (legacy format, build passphrase) to a seventh byte whose low
    // four bits are set. False for a file that cannot be read or is too short.
    static bool IsEncrypted(const QString& path);
    static bool decrytDataWithStringAndwithData(const QString& path, const QByteArray& unused = {});
};
