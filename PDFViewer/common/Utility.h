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
};
