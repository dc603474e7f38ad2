#pragma once
#include <QWidget>

class QPlainTextEdit;

namespace preview {

// A text file shown as plain characters, read-only. Markup is shown as its source.
// Large files show their first part with a note.
class TextPreviewItem : public QWidget {
    Q_OBJECT
  public:
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    explicit TextPreviewItem(const QString& path, QWidget* parent = nullptr);

    QString text() const;
    bool isTruncated() const { return m_truncated; }
    QPlainTextEdit* editor() const { return m_editor; }

    // Bytes to text: a byte-order mark wins, then strict UTF-8, then Latin-1.
    static QString decode(const QByteArray& bytes);

  private:
    QPlainTextEdit* m_editor;
    bool m_truncated = false;
};

} // namespace preview
