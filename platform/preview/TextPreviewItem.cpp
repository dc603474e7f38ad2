/*
 * Reads at most kMaxBytes of a file, decodes the bytes and shows the text in a read-only
 * QPlainTextEdit, adding a localized note when more of the file was left unread. The file
 * extension picks the font and wrapping: prose files get a proportional font wrapped to the width,
 * and everything else gets a fixed-width font without wrapping, except log files, which wrap.
 */
#include "preview/TextPreviewItem.h"

#include "pdf/ViewerStyle.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>

namespace preview {

// A byte-order mark picks its own encoding; otherwise strict UTF-8 is tried, so empty input
// decodes to an empty string without error.
QString TextPreviewItem::decode(const QByteArray& bytes) {
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // A cut in the middle of a character at the end is not a reason to give up on UTF-8.
    if (!utf8.hasError())
        return text;
    QStringDecoder trimmed(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A UTF-8 sequence is at most 4 bytes, so an incomplete tail is at most 3. For example, a read
    // that ends after the first byte of a 3-byte character fails whole and succeeds at cut 1; at
    // least one byte is always kept.
    for (int cut = 1; cut <= 3 && cut < bytes.size(); ++cut) {
        text = trimmed(bytes.left(bytes.size() - cut));
        if (!trimmed.hasError())
            return text;
        // Clears the error left by the failed try before the next, shorter one.
        trimmed.resetState();
    }
    // Latin-1 maps every byte to a character, so this last step always gives text.
    return QString::fromLatin1(bytes);
}

TextPreviewItem::TextPreviewItem(const QString& path, QWidget* parent)
    : QWidget(parent), m_editor(new QPlainTextEdit(this)) {
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // If more bytes remain after the limit, the page is marked truncated; a file that cannot
        // be opened leaves the bytes empty and the page not truncated.
        bytes = file.read(kMaxBytes);
        m_truncated = !file.atEnd();
    }
    QString text = decode(bytes);
    // Each NUL character in the decoded text becomes U+FFFD before it is shown.
    text.replace(QChar(0), QChar(0xFFFD));
    if (m_truncated)
        text += QStringLiteral("\n\n") + fnd::Localized::string(QStringLiteral("preview_truncated"));

    const QString ext = fnd::FileOps::pathExtension(path).toLower();
    // Prose is txt, text, md and markdown: 16-pixel proportional font, wrapped to the width, with
    // no horizontal scroll bar.
    const bool prose = ext == QLatin1String("txt") || ext == QLatin1String("text") ||
                       ext == QLatin1String("md") || ext == QLatin1String("markdown");
    QFont font = prose ? QFont() : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(prose ? 16 : 14);
    m_editor->setFont(font);
    m_editor->setReadOnly(true);
    // The editor takes no keyboard focus and allows only mouse selection.
    m_editor->setFocusPolicy(Qt::NoFocus);
    m_editor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setLineWrapMode(prose || ext == QLatin1String("log") ? QPlainTextEdit::WidgetWidth
                                                                   : QPlainTextEdit::NoWrap);
    m_editor->document()->setDocumentMargin(22);
    if (prose)
        m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: #1c1c1e; "
                                           "selection-background-color: rgba(26,111,216,0.25); }") +
                            pdf::ViewerStyle::scrollBarStyleSheet());
    m_editor->setPlainText(text);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
}

QString TextPreviewItem::text() const {
    return m_editor->toPlainText();
}

} // namespace preview
