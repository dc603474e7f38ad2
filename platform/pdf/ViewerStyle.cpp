/*
 * Supplies the viewer's shared look: icons recoloured from SVG resources and style-sheet strings
 * built from the palette in ViewerStyle.h. Icons are rendered once for each name and colour pair
 * and kept in a function-level cache that every caller shares. The style-sheet helpers return
 * strings and leave it to the caller to apply them, while `styleEmptyNotice` and `toolButton` act
 * on widgets directly.
 */
#include "pdf/ViewerStyle.h"

#include <QToolButton>

#include <QLabel>

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace pdf {

QIcon ViewerStyle::icon(const QString& name, const QColor& color) {
    static QHash<QString, QIcon> cache;
    // The key joins the resource name with the colour's hex form, such as "viewer-done#1a6fd8".
    const QString key = name + color.name();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QFile file(QStringLiteral(":/images/%1.svg").arg(name));
    // A missing resource yields an empty icon and is not cached, so a later call tries the file
    // again.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // Every `currentColor` in the SVG is replaced by the requested hex colour before the SVG is
    // parsed.
    svg.replace("currentColor", color.name().toLatin1());
    QSvgRenderer renderer(svg);
    QIcon icon;
    // Three pixmap sizes let QIcon choose a sharp one for 1x, 2x and 3x displays.
    for (const int side : {24, 48, 72}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    cache.insert(key, icon);
    return icon;
}

QString ViewerStyle::barStyleSheet(const QString& objectName, bool lineAtBottom) {
    // For example, ("topBar", true) gives a #f7f7f9 background with a 1px #d2d2d7 line at the
    // bottom.
    return QStringLiteral("#%1 { background: %2; border: none; border-%3: 1px solid %4; }")
        .arg(objectName, barBackground().name(),
             lineAtBottom ? QStringLiteral("bottom") : QStringLiteral("top"), barLine().name());
}

QString ViewerStyle::buttonStyleSheet() {
    // The pressed and checked background is the tint colour at 14% opacity.
    return QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 6px; color: %1; "
                          "font-size: 16px; }"
                          "QToolButton:hover { background: rgba(0,0,0,0.05); }"
                          "QToolButton:pressed, QToolButton:checked { background: rgba(26,111,216,0.14); }"
                          "QToolButton:disabled { color: #b0b0b5; }")
        .arg(tint().name());
}

QString ViewerStyle::scrollBarStyleSheet() {
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                          "QScrollBar::handle:vertical { background: rgba(0,0,0,0.25); border-radius: 2px; "
                          "min-height: 30px; }"
                          "QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }"
                          "QScrollBar::handle:horizontal { background: rgba(0,0,0,0.25); border-radius: 2px; "
                          "min-width: 30px; }"
                          "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");
}

QString ViewerStyle::cardStyleSheet(const QString& objectName) {
    return QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 12px; }")
        .arg(objectName, barLine().name());
}

void ViewerStyle::styleEmptyNotice(QLabel* label, const QString& text) {
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px; padding: 24px;").arg(secondaryText().name()));
}

QToolButton* ViewerStyle::toolButton(QAction* action, QWidget* parent, bool textOnly) {
    auto* b = new QToolButton(parent);
    // The button follows the action's icon, text, enabled and checked state.
    b->setDefaultAction(action);
    b->setIconSize(QSize(22, 22));
    b->setToolButtonStyle(textOnly ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // Without focus, the bar buttons leave keyboard handling to the viewer behind them.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace pdf
