#pragma once
#include <QSize>
#include <QString>

namespace fnd {

enum class DeviceFamily { iPad, iPhone };

// Interface orientations with the platform's values; the mask bit of an
// orientation is 1 << value (portrait 2, all four 30).
enum class Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

inline constexpr int kOrientationMaskPortrait = 1 << 1;
inline constexpr int kOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4);

// The emulated device: family and screen size in points, and orientation.
class Device {
  public:
    // "ipad", "iphone" or "iphone-568h"; false for anything else.
    static bool configure(const QString& name);
    static void configure(DeviceFamily family, int screenHeight);

    static DeviceFamily family();
    static bool isPad() { return family() == DeviceFamily::iPad; }
    // Screen size in points, portrait.
    static QSize screenSize();
    static int screenHeight() { return screenSize().height(); }
    // Screen bounds in the current orientation.
    static QSize bounds();

    static Orientation orientation();
    static void setOrientation(Orientation o);
    static bool isLandscape(Orientation o);
    static bool isLandscape() { return isLandscape(orientation()); }
    static int maskBit(Orientation o) { return 1 << int(o); }

    // The operating system's version as a number ("12" gives 12.0; the kernel's
    // major.minor when the distribution gives none).
    static double systemVersion();
};

} // namespace fnd
