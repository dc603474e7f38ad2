#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

class QAbstractButton;
class QAction;
class QWidget;

class QLabel;
class QToolButton;

namespace pdf {

// The look shared by the document viewer and the previewer: bar colours, the tint,
// and line icons drawn from resources/images/viewer-*.svg in any colour.
struct ViewerStyle {
    static QColor tint() { return QColor(0x1a, 0x6f, 0xd8); }
    static QColor barBackground() { return QColor(0xf7, 0xf7, 0xf9); }
    static QColor barLine() { return QColor(0xd2, 0xd2, 0xd7); }
    static QColor secondaryText() { return QColor(0x6e, 0x6e, 0x73); }

    static QIcon icon(const QString& name, const QColor& color = tint());
    // A flat bar: the given object name gets the bar's background and a hairline edge.
    static QString barStyleSheet(const QString& objectName, bool lineAtBottom);
    // Flat tool buttons and plain-text buttons in the tint colour.
    static QString buttonStyleSheet();
    // A bar button for `action`: an icon of 22 points, or its text alone; never takes focus.
    static QToolButton* toolButton(QAction* action, QWidget* parent, bool textOnly = false);
    // Slim scroll bars for lists inside panels.
    static QString scrollBarStyleSheet();
    // The centred grey notice a panel shows when it has nothing to list.
    static void styleEmptyNotice(QLabel* label, const QString& text);
    // A rounded floating card for panels.
    static QString cardStyleSheet(const QString& objectName);
};

} // namespace pdf
