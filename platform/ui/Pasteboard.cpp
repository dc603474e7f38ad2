/*
 * Holds one process-wide pasteboard whose items sit in a hash keyed by type id. Setting an item
 * also copies it to the system clipboard under a MIME type looked up in a fixed table.
 */
#include "ui/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() {
    // A function-local static, built on first call and shared by every caller.
    static Pasteboard board;
    return board;
}

void Pasteboard::setDataForPasteboardType(const QByteArray& data, const QString& type) {
    // Clearing first leaves exactly one item, of the given type.
    m_items.clear();
    m_items.insert(type, data);
    if (auto* clipboard = QGuiApplication::clipboard()) {
        auto* mime = new QMimeData;
        mime->setData(mimeTypeForPasteboardType(type), data);
        // The clipboard takes ownership of the QMimeData passed to setMimeData.
        clipboard->setMimeData(mime);
    }
}

void Pasteboard::clear() {
    // Only the local items go; the desktop clipboard keeps what it last received.
    m_items.clear();
}

QString Pasteboard::mimeTypeForPasteboardType(const QString& type) {
    static const QHash<QString, QString> known = {
        {QStringLiteral("public.jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("public.png"), QStringLiteral("image/png")},
        {QStringLiteral("public.tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("public.utf8-plain-text"), QStringLiteral("text/plain;charset=utf-8")},
    };
    // Unknown types pass through unchanged, so "text/html" stays "text/html".
    return known.value(type, type);
}

} // namespace ui
