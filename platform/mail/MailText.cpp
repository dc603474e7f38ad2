#include "mail/MailText.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace mail {

QString MailText::fromHtml(const QString& html) {
    static const QRegularExpression anchor(
        QStringLiteral(R"re(<a\s[^>]*?href\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))[^>]*>(.*?)</a\s*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString withAddresses;
    qsizetype from = 0;
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        withAddresses += html.mid(from, m.capturedStart() - from);
        QString address = m.captured(1) + m.captured(2) + m.captured(3);
        // The address is HTML text too; it is decoded like the rest and shown as written.
        address = QTextDocumentFragment::fromHtml(address).toPlainText().trimmed();
        const QString text = m.captured(4);
        const QString shown = QTextDocumentFragment::fromHtml(text).toPlainText().trimmed();
        if (shown.isEmpty() || shown == address)
            withAddresses += address.toHtmlEscaped();
        else
            withAddresses += text + QStringLiteral(" (") + address.toHtmlEscaped() + QLatin1Char(')');
        from = m.capturedEnd();
    }
    withAddresses += html.mid(from);
    QString plain = QTextDocumentFragment::fromHtml(withAddresses).toPlainText();
    // The document's line and paragraph separators and hard spaces, as a mail program reads them.
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'))
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::Nbsp, QLatin1Char(' '));
    return plain.trimmed();
}

} // namespace mail
