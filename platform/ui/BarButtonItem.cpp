/*
 * Holds a bar item's look and action. Each setter stores its value and emits changed() so the bar
 * drawing the item can redraw it; displayTitle() supplies localized titles for the system items
 * that have text, and tap() hands a click to onTap.
 */
#include "ui/BarButtonItem.h"

#include "foundation/Localized.h"

namespace ui {

BarButtonItem::BarButtonItem(const QString& title, Style style, QObject* parent)
    : QObject(parent), m_title(title), m_style(style) {}

BarButtonItem::BarButtonItem(const Image& image, Style style, QObject* parent)
    : QObject(parent), m_image(image), m_style(style) {}

BarButtonItem::BarButtonItem(SystemItem item, QObject* parent) : QObject(parent), m_systemItem(item) {
    // Done gets the Done style; Cancel, Edit and Save are bordered; the other system items stay
    // plain.
    if (item == SystemItem::Done)
        m_style = Style::Done;
    else if (item == SystemItem::Cancel || item == SystemItem::Edit || item == SystemItem::Save)
        m_style = Style::Bordered;
}

BarButtonItem::BarButtonItem(QWidget* customView, QObject* parent)
    : QObject(parent), m_customView(customView) {}

BarButtonItem::~BarButtonItem() {
    // The custom view is held by QPointer, so a view that is already gone is not deleted twice.
    delete m_customView.data();
}

void BarButtonItem::setTitle(const QString& title) {
    m_title = title;
    emit changed();
}

void BarButtonItem::setImage(const Image& image) {
    m_image = image;
    emit changed();
}

void BarButtonItem::setStyle(Style style) {
    m_style = style;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    // Unlike the other setters, changed() fires only on a real change.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void BarButtonItem::setWidth(int width) {
    m_width = width;
    emit changed();
}

void BarButtonItem::setTintColor(const QColor& color) {
    m_tintColor = color;
    emit changed();
}

void BarButtonItem::setToolTip(const QString& toolTip) {
    m_toolTip = toolTip;
    emit changed();
}

void BarButtonItem::setBackShape(bool backShape) {
    m_backShape = backShape;
    emit changed();
}

QString BarButtonItem::displayTitle() const {
    // An explicit title wins over the system title; system items without text, such as Add or
    // Trash, give an empty string.
    if (!m_title.isEmpty())
        return m_title;
    switch (m_systemItem) {
    case SystemItem::Done:
        return fnd::Localized::string(QStringLiteral("ui_done"));
    case SystemItem::Cancel:
        return fnd::Localized::string(QStringLiteral("ui_cancel"));
    case SystemItem::Edit:
        return fnd::Localized::string(QStringLiteral("ui_edit"));
    case SystemItem::Save:
        return fnd::Localized::string(QStringLiteral("ui_save"));
    default:
        return {};
    }
}

void BarButtonItem::tap() {
    // Disabled items and spaces ignore taps, and an item without onTap does nothing.
    if (!m_enabled || isSpace())
        return;
    if (onTap)
        onTap(this);
}

} // namespace ui
