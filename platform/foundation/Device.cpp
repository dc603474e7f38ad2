/*
 * Holds the emulated device in process-wide state, defaulting to an iPad 1024 points tall in
 * portrait. Configuring sets the family and height and resets the orientation to portrait. The
 * screen width comes from the family alone, and the bounds swap width and height in either
 * landscape orientation.
 */
#include "foundation/Device.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace fnd {
namespace {
struct DeviceState {
    DeviceFamily family = DeviceFamily::iPad;
    int height = 1024;
    Orientation orientation = Orientation::Portrait;
};
DeviceState& state() {
    static DeviceState s;
    return s;
}
} // namespace

// The name is trimmed and compared without regard to case, so " iPhone " configures an iPhone 480
// points tall.
bool Device::configure(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("ipad"))
        configure(DeviceFamily::iPad, 1024);
    else if (n == QLatin1String("iphone"))
        configure(DeviceFamily::iPhone, 480);
    else if (n == QLatin1String("iphone-568h"))
        configure(DeviceFamily::iPhone, 568);
    else
        return false;
    return true;
}

void Device::configure(DeviceFamily family, int screenHeight) {
    auto& s = state();
    s.family = family;
    s.height = screenHeight;
    s.orientation = Orientation::Portrait;
}

DeviceFamily Device::family() {
    return state().family;
}

QSize Device::screenSize() {
    const auto& s = state();
    // The width is 768 for an iPad and 320 otherwise; "iphone-568h" gives 320×568, and its
    // landscape bounds are 568×320.
    return QSize(s.family == DeviceFamily::iPad ? 768 : 320, s.height);
}

QSize Device::bounds() {
    const QSize portrait = screenSize();
    return isLandscape() ? portrait.transposed() : portrait;
}

Orientation Device::orientation() {
    return state().orientation;
}
void Device::setOrientation(Orientation o) {
    state().orientation = o;
}
bool Device::isLandscape(Orientation o) {
    return o == Orientation::LandscapeLeft || o == Orientation::LandscapeRight;
}

double Device::systemVersion() {
    // Takes only the leading digits and at most one fraction: "5.15.0-91" matches "5.15", which
    // gives 5.15.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\d+(\\.\\d+)?"));
    // The product version is tried first and the kernel version only when it does not start with a
    // digit.
    for (const QString& text : {QSysInfo::productVersion(), QSysInfo::kernelVersion()}) {
        const QRegularExpressionMatch match = leadingNumber.match(text);
        if (match.hasMatch())
            return match.captured().toDouble();
    }
    // Neither text starts with a number.
    return 0.0;
}

} // namespace fnd
