#pragma once
#include <QFont>
#include <QString>

namespace ui {

// Fonts by family and size in points (points are pixels here).
class Font {
  public:
    static QFont named(const QString& family, double size);
    static QFont system(double size);
    static QFont boldSystem(double size);
};

} // namespace ui
