#pragma once
#include <QPixmap>
#include <QString>

class QWidget;

namespace ui {

// A layer transition as the screens describe it: type names ("push", "rippleEffect",
// "pageCurl", ...) pass through unchanged, and each is drawn in its own way for its duration
// and timing (LayerTransitionView).
struct LayerTransition {
    static constexpr const char* kPush = "push";
    static constexpr const char* kFromLeft = "fromLeft";
    static constexpr const char* kFromRight = "fromRight";
    static constexpr const char* kFromTop = "fromTop";
    static constexpr const char* kFromBottom = "fromBottom";
    static constexpr const char* kLinear = "linear";
    static constexpr const char* kEaseOut = "easeOut";
    static constexpr const char* kEaseIn = "easeIn";
    static constexpr const char* kEaseInEaseOut = "easeInEaseOut";

    QString type;
    QString subtype;
    double duration = 0;
    QString timing;
    QString key;

    bool isNull() const { return type.isEmpty(); }
    bool operator==(const LayerTransition&) const = default;

    // Draws the change of `layer` from the picture `before` (taken before the change) to
    // what it shows now. Nothing is drawn in instant mode or off screen.
    void addToLayer(QWidget* layer, const QPixmap& before) const;
    // What `layer` shows now, to pass as `before` of a change about to happen.
    static QPixmap picture(QWidget* layer);
};

} // namespace ui
