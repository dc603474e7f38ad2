#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace ui {

// The general pasteboard: data by type id ("public.jpeg"). Items are kept here (the
// offscreen platform has no reliable clipboard) and mirrored to the desktop clipboard
// under the matching MIME type.
class Pasteboard {
  public:
    static Pasteboard& generalPasteboard();

    // Replaces what the pasteboard holds with one item of `type`.
    void setDataForPasteboardType(const QByteArray& data, const QString& type);
    QByteArray dataForPasteboardType(const QString& type) const { return m_items.value(type); }
    QStringList pasteboardTypes() const { return m_items.keys(); }
    void clear();

    // "public.jpeg" → "image/jpeg"; a type that already is a MIME type stays.
    static QString mimeTypeForPasteboardType(const QString& type);

  private:
    QHash<QString, QByteArray> m_items;
};

} // namespace ui
