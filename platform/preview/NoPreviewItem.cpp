/*
 * Builds the page for files with no preview: a drawn sheet glyph carrying the extension, then a
 * column with the name, kind and size, a heading, an Open With button and a hidden error line.
 * kindOf and sizeText produce the detail line and are static, so they work without a page. arrange
 * runs from the constructor and on each resize, choosing stacked or side by side from the height
 * and shortening the name to the width. openWith hands the path to DesktopHandoff and shows a
 * refusal on the page, whether it comes at once or later.
 */
#include "preview/NoPreviewItem.h"

#include "preview/DesktopHandoff.h"

#include "pdf/ViewerStyle.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"

#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace preview {
namespace {

// Looks up a localized string by its Latin-1 key.
QString text(const char* key) {
    return fnd::Localized::string(QString::fromLatin1(key));
}

// A sheet of paper with a folded corner and the file's extension on a band.
class DocumentGlyph : public QWidget {
  public:
    DocumentGlyph(const QString& extension, QWidget* parent)
        : QWidget(parent), m_ext(extension.toUpper().left(4)) {
        // Fixed at its hint so the layouts never stretch or squeeze the drawing.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return {120, 150}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Sheet inset in the 120×150 widget; the fold cuts a 26-pixel triangle off the top-right
        // corner.
        const QRectF sheet(14, 4, 92, 122);
        constexpr double fold = 26;
        QPainterPath outline;
        outline.moveTo(sheet.topLeft());
        outline.lineTo(sheet.right() - fold, sheet.top());
        outline.lineTo(sheet.right(), sheet.top() + fold);
        outline.lineTo(sheet.bottomRight());
        outline.lineTo(sheet.bottomLeft());
        outline.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 30));
        // A faint copy of the outline 3 px lower reads as a shadow under the sheet.
        p.drawPath(outline.translated(0, 3));
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0xc7, 0xc7, 0xcc), 1.2));
        p.drawPath(outline);
        QPainterPath corner;
        corner.moveTo(sheet.right() - fold, sheet.top());
        corner.lineTo(sheet.right() - fold, sheet.top() + fold);
        corner.lineTo(sheet.right(), sheet.top() + fold);
        p.setBrush(QColor(0xe5, 0xe5, 0xea));
        p.drawPath(corner);
        p.setPen(QPen(QColor(0xd8, 0xd8, 0xdd), 3, Qt::SolidLine, Qt::RoundCap));
        // Three grey lines suggest text; the last is 20 px shorter.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(sheet.left() + 16, sheet.top() + 40 + i * 12),
                       QPointF(sheet.right() - 16 - (i == 2 ? 20 : 0), sheet.top() + 40 + i * 12));
        // No extension, no band.
        if (m_ext.isEmpty())
            return;
        const QRectF band(sheet.left() - 8, sheet.bottom() - 42, sheet.width() + 16, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(pdf::ViewerStyle::tint());
        p.drawRoundedRect(band, 5, 5);
        QFont font = p.font();
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignCenter, m_ext);
    }

  private:
    QString m_ext;
};

} // namespace

// Our own plain names for common families; anything else is named by its extension.
QString NoPreviewItem::kindOf(const QString& path) {
    // Built once on first call; keys are lowercase, so lookups lower-case the extension.
    static const QHash<QString, const char*> families = [] {
        QHash<QString, const char*> t;
        for (const char* ext : {"doc", "docx", "odt", "pages", "rtf", "wpd"})
            t.insert(QLatin1String(ext), "preview_kindTextDocument");
        for (const char* ext : {"xls", "xlsx", "ods", "numbers"})
            t.insert(QLatin1String(ext), "preview_kindSpreadsheet");
        for (const char* ext : {"ppt", "pptx", "odp", "key"})
            t.insert(QLatin1String(ext), "preview_kindPresentation");
        for (const char* ext : {"zip", "rar", "cbr", "7z", "tar", "gz", "bz2", "xz"})
            t.insert(QLatin1String(ext), "preview_kindArchive");
        for (const char* ext : {"epub", "mobi"})
            t.insert(QLatin1String(ext), "preview_kindBook");
        return t;
    }();
    const QString ext = fnd::FileOps::pathExtension(path);
    // E.g. "Report.DOCX" finds docx and returns the text-document name.
    if (const auto it = families.constFind(ext.toLower()); it != families.constEnd())
        return text(it.value());
    // An unknown "data.bin" gives the file string with BIN filled in; no extension gives the
    // generic document name.
    return ext.isEmpty() ? text("preview_kindDocument") : text("preview_kindFile").arg(ext.toUpper());
}

QString NoPreviewItem::sizeText(qint64 bytes) {
    // Below 1 KB the exact byte count, locale-formatted; above it 1024-based units with one
    // decimal, e.g. 1536 bytes as 1.5 KB.
    if (bytes < 1024)
        return text("preview_bytes").arg(QLocale().toString(bytes));
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

NoPreviewItem::NoPreviewItem(const QString& path, QWidget* parent)
    : QWidget(parent), m_path(path), m_icon(new DocumentGlyph(fnd::FileOps::pathExtension(path), this)),
      m_texts(new QWidget(this)), m_name(new QLabel(m_texts)),
      m_heading(new QLabel(text("preview_noPreview"), m_texts)), m_detail(new QLabel(m_texts)),
      m_message(new QLabel(m_texts)), m_openWith(new QPushButton(text("preview_openWith"), m_texts)) {
    setObjectName(QStringLiteral("noPreview"));
    setAttribute(Qt::WA_StyledBackground);
    // Keyed on the object name so children keep their own backgrounds.
    setStyleSheet(QStringLiteral("#noPreview { background: #f2f2f5; }"));

    const QFileInfo info(path);
    m_fileName = info.fileName();
    m_heading->setStyleSheet(
        QStringLiteral("font-size: 17px; color: %1;").arg(pdf::ViewerStyle::secondaryText().name()));
    // The tooltip always holds the full name, even when the label shows it shortened.
    m_name->setToolTip(m_fileName);
    // Shortened to the room there is, never widening the page.
    m_name->setMinimumWidth(1);
    // Plain text so a name with markup characters is shown as typed.
    m_name->setTextFormat(Qt::PlainText);
    // The font is set on the label itself, so the shortening measures what is drawn.
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(22);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_name->setStyleSheet(QStringLiteral("color: #1c1c1e;"));
    m_detail->setText(kindOf(path) + QStringLiteral("  ·  ") + sizeText(info.size()));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setStyleSheet(
        QStringLiteral("font-size: 15px; color: %1;").arg(pdf::ViewerStyle::secondaryText().name()));
    m_message->setStyleSheet(QStringLiteral("font-size: 14px; color: #c0392b;"));
    m_message->setWordWrap(true);
    m_message->hide();
    m_openWith->setIcon(pdf::ViewerStyle::icon(QStringLiteral("viewer-open-with"), Qt::white));
    m_openWith->setIconSize(QSize(18, 18));
    m_openWith->setCursor(Qt::PointingHandCursor);
    m_openWith->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                       " padding: 10px 26px; font-size: 16px; font-weight: 600; }"
                       "QPushButton:pressed { background: #155bb3; }")
            .arg(pdf::ViewerStyle::tint().name()));

    // The texts and the button in one column; the icon above it or beside it.
    auto* column = new QVBoxLayout(m_texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (QLabel* label : {m_name, m_detail, m_heading})
        column->addWidget(label);
    column->addSpacing(8);
    column->addWidget(m_openWith, 0, Qt::AlignHCenter);
    column->addWidget(m_message);

    m_arrangement = new QBoxLayout(QBoxLayout::TopToBottom, this);
    // The page takes the size it is given; arrange() fits the parts into it.
    m_arrangement->setSizeConstraint(QLayout::SetNoConstraint);
    m_arrangement->setContentsMargins(16, 12, 16, 12);
    m_arrangement->setSpacing(14);
    m_arrangement->addStretch(3);
    m_arrangement->addWidget(m_icon, 0, Qt::AlignCenter);
    m_arrangement->addWidget(m_texts, 0, Qt::AlignCenter);
    m_arrangement->addStretch(4);

    // Hidden when hand-off is not allowed, since the click would only be refused.
    m_openWith->setVisible(DesktopHandoff::isAllowed());
    connect(m_openWith, &QPushButton::clicked, this, &NoPreviewItem::openWith);
    // Run once here so the first paint already uses the fitting arrangement; before a size is set
    // the height is 0 and the page stays stacked.
    arrange();
}

bool NoPreviewItem::isSideBySide() const {
    return m_arrangement->direction() == QBoxLayout::LeftToRight;
}

void NoPreviewItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void NoPreviewItem::arrange() {
    const QMargins margins = m_arrangement->contentsMargins();
    const int spacing = m_arrangement->spacing();
    // Above the texts when both fit one over the other, else beside them.
    m_name->setText(m_fileName);
    // The full name goes back first, so each pass shortens from the original. Stacked needs e.g.
    // 12 + 150 + 14 + 180 + 12 = 368 px with a 180 px text column, so a 300 px page goes side by
    // side.
    const int stacked = margins.top() + m_icon->sizeHint().height() + spacing + m_texts->sizeHint().height() +
                        margins.bottom();
    // A height of 0 means not yet sized; it keeps the stacked layout.
    const bool beside = height() > 0 && stacked > height();
    m_arrangement->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side, the texts align left next to the icon; stacked, they centre under it.
    const Qt::Alignment align = beside ? Qt::AlignLeft : Qt::AlignHCenter;
    for (QLabel* label : {m_name, m_detail, m_heading, m_message})
        label->setAlignment(align);
    // The button's alignment is held by the column layout, not by the button.
    static_cast<QBoxLayout*>(m_texts->layout())->setAlignment(m_openWith, align);
    // A long name is shortened in its middle to the width the column has.
    const int room = qMax(40, width() - margins.left() - margins.right() -
                                  (beside ? m_icon->sizeHint().width() + spacing : 0));
    // The shortening can come out a little wide with some fonts: shorten again until it fits.
    const QFontMetrics metrics = m_name->fontMetrics();
    // Room is the width less margins, and less icon and spacing when beside, never below 40: a 600
    // px page beside gives 600 − 32 − 134 = 434.
    QString shown = metrics.elidedText(m_fileName, Qt::ElideMiddle, room);
    // Each retry is 8 px narrower, stopping once the text fits or the width would reach 0.
    for (int narrower = room - 8; metrics.horizontalAdvance(shown) > room && narrower > 0; narrower -= 8)
        shown = metrics.elidedText(m_fileName, Qt::ElideMiddle, narrower);
    m_name->setText(shown);
    // Keeps the wrapped error within the same column width.
    m_message->setMaximumWidth(room);
    // Laid out now, so the page is never drawn in its former arrangement.
    m_texts->layout()->activate();
    // Inner column first, so the outer layout reads its updated size hint.
    m_arrangement->activate();
}

QString NoPreviewItem::nameText() const {
    return m_name->text();
}
QString NoPreviewItem::detailText() const {
    return m_detail->text();
}
QString NoPreviewItem::message() const {
    // Empty while hidden, so a refusal cleared by a later openWith is not reported.
    return m_message->isVisible() ? m_message->text() : QString();
}

bool NoPreviewItem::openWith() {
    // A new attempt clears the previous refusal.
    m_message->hide();
    // The opener's answer may come at once or once it has exited.
    auto failed = std::make_shared<bool>(false);
    // A callback arriving after the page is gone finds self null and does nothing.
    QPointer<NoPreviewItem> self(this);
    DesktopHandoff::open(m_path, this, [self, failed](bool ok, const QString& reason) {
        if (ok || !self)
            return;
        *failed = true;
        // Localized failure line, then the reason from DesktopHandoff or the opener.
        self->m_message->setText(text("preview_openWithFailed") + QLatin1Char('\n') + reason);
        self->m_message->show();
    });
    // True also when the answer is still pending.
    return !*failed;
}

} // namespace preview
