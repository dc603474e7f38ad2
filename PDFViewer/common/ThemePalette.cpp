/*
 * Turns the hex colour texts into QColor values through Utility::getColor, and builds the fonts
 * and Qt style sheets the screens use. Style sheets take the same texts with a leading "#" from
 * css(), so a colour and its style-sheet form share one spelling. The counter sheet alone writes
 * its colour inline.
 */
#include "common/ThemePalette.h"

#include "common/Utility.h"
#include "ui/Font.h"

namespace {
// Not theme colours of their own: the card border, the field border and the field text.
constexpr QLatin1StringView kCardBorder{"d5dde6"};
constexpr QLatin1StringView kFieldBorder{"b8c4d4"};
constexpr QLatin1StringView kFieldText{"1c1c1e"};
constexpr QLatin1StringView kWhite{"ffffff"};
constexpr QLatin1StringView kBlack{"000000"};
constexpr QLatin1StringView kViewerToolbar{"0000000"};
constexpr QLatin1StringView kRecorderBackground{"f7f9fc"};

// Prefixes "#" for a style sheet: "ffffff" becomes "#ffffff".
QString css(QLatin1StringView hex) {
    return QLatin1Char('#') + QString(hex);
}
} // namespace

QColor ThemePalette::tint() {
    return Utility::getColor(kTint);
}
QColor ThemePalette::fileNameText() {
    return Utility::getColor(kFileNameText);
}
QColor ThemePalette::sectionHeader() {
    return Utility::getColor(kSectionHeader);
}
QColor ThemePalette::passwordScreen() {
    return Utility::getColor(kPasswordScreen);
}
QColor ThemePalette::background() {
    return Utility::getColor(kWhite);
}
QColor ThemePalette::viewerBackground() {
    return Utility::getColor(kBlack);
}
QColor ThemePalette::progressText() {
    return Utility::getColor(kBlack);
}
QColor ThemePalette::overlayText() {
    return Utility::getColor(kWhite);
}
QColor ThemePalette::viewerToolbarTint() {
    return Utility::getColor(kViewerToolbar);
}
QColor ThemePalette::promotedApp(int index) {
    static const QLatin1StringView colours[] = {QLatin1StringView("3b4a6b"), QLatin1StringView("d95f3b"),
                                                QLatin1StringView("2f9e6e")};
    // The index is clamped, so -1 gives the first colour and 5 the third.
    return Utility::getColor(colours[qBound(0, index, 2)]);
}
QColor ThemePalette::dimming() {
    QColor c = Utility::getColor(kBlack);
    // Alpha 102 of 255 makes the black 40% opaque.
    c.setAlpha(102);
    return c;
}
QColor ThemePalette::recorderBackground() {
    return Utility::getColor(kRecorderBackground);
}

QFont ThemePalette::fileNameFont() {
    return ui::Font::named(QStringLiteral("Helvetica-Bold"), 18);
}
QFont ThemePalette::detailFont() {
    return ui::Font::named(QStringLiteral("Helvetica Neue"), 12);
}
QFont ThemePalette::sectionHeaderFont() {
    return ui::Font::named(QStringLiteral("Helvetica-Bold"), 15);
}
QFont ThemePalette::passwordFieldFont() {
    return ui::Font::named(QStringLiteral("Helvetica Neue"), 18);
}

// Same face as the file-name font, at a size the caller picks.
QFont ThemePalette::boldFont(int pixelSize) {
    return ui::Font::named(QStringLiteral("Helvetica-Bold"), pixelSize);
}
QFont ThemePalette::lockHeaderFont() {
    return ui::Font::named(QStringLiteral("Franklin Gothic Medium Cond"), 18);
}
QFont ThemePalette::noteTextFont() {
    return ui::Font::named(QStringLiteral("Helvetica Neue"), 17);
}

QString ThemePalette::cardStyleSheet(const QString& objectName, int radius, bool bordered) {
    // Without a border the %3 slot gets an empty text, so the sheet carries only background and
    // radius.
    const QString border =
        bordered ? QStringLiteral(" border: 1px solid %1;").arg(css(kCardBorder)) : QString();
    // The first arg() fills %1 to %3 in one pass, and the radius goes into %4 afterwards. For
    // example, "card", radius 8 and no border give "#card { background: #ffffff; border-radius:
    // 8px; }".
    return QStringLiteral("#%1 { background: %2;%3 border-radius: %4px; }")
        .arg(objectName, css(kWhite), border)
        .arg(radius);
}

QString ThemePalette::passwordFieldStyleSheet() {
    return QStringLiteral(
               "QLineEdit { background: %1; border: 1px solid %2; border-radius: 6px; padding: 0 6px; "
               "color: %3; }")
        .arg(css(kWhite), css(kFieldBorder), css(kFieldText));
}

QString ThemePalette::fileNameLabelStyleSheet() {
    return QStringLiteral("background: transparent; color: %1;").arg(css(kFileNameText));
}

QString ThemePalette::counterStyleSheet() {
    // The counter's colour is written inline: black at alpha 140 of 255.
    return QStringLiteral("background: rgba(0, 0, 0, 140); border-radius: 10px;");
}

QString ThemePalette::progressLabelStyleSheet() {
    return QStringLiteral("background: transparent; color: %1;").arg(css(kBlack));
}
