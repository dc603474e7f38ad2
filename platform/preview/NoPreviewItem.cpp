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

QString text(const char* key) {
    return fnd::Localized::string(QString::fromLatin1(key));
}

// A sheet of paper with a folded corner and the file's extension on a band.
class DocumentGlyph : public QWidget {
  public:
    DocumentGlyph(const QString& extension, QWidget* parent)
        : QWidget(parent), m_ext(extension.toUpper().left(4)) {
        setFixedSize(120, 150);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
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
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(sheet.left() + 16, sheet.top() + 40 + i * 12),
                       QPointF(sheet.right() - 16 - (i == 2 ? 20 : 0), sheet.top() + 40 + i * 12));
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
    if (const auto it = families.constFind(ext.toLower()); it != families.constEnd())
        return text(it.value());
    return ext.isEmpty() ? text("preview_kindDocument") : text("preview_kindFile").arg(ext.toUpper());
}

QString NoPreviewItem::sizeText(qint64 bytes) {
    if (bytes < 1024)
        return text("preview_bytes").arg(QLocale().toString(bytes));
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

NoPreviewItem::NoPreviewItem(const QString& path, QWidget* parent)
    : QWidget(parent), m_path(path), m_name(new QLabel(this)), m_detail(new QLabel(this)),
      m_message(new QLabel(this)), m_openWith(new QPushButton(text("preview_openWith"), this)) {
    setObjectName(QStringLiteral("noPreview"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#noPreview { background: #f2f2f5; }"));

    const QFileInfo info(path);
    auto* heading = new QLabel(text("preview_noPreview"), this);
    heading->setStyleSheet(
        QStringLiteral("font-size: 17px; color: %1;").arg(pdf::ViewerStyle::secondaryText().name()));
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(22);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setText(QFontMetrics(nameFont).elidedText(info.fileName(), Qt::ElideMiddle, 600));
    m_name->setToolTip(info.fileName());
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600; color: #1c1c1e;"));
    m_detail->setText(kindOf(path) + QStringLiteral("  ·  ") + sizeText(info.size()));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setStyleSheet(
        QStringLiteral("font-size: 15px; color: %1;").arg(pdf::ViewerStyle::secondaryText().name()));
    m_message->setStyleSheet(QStringLiteral("font-size: 14px; color: #c0392b;"));
    m_message->hide();
    m_openWith->setIcon(pdf::ViewerStyle::icon(QStringLiteral("viewer-open-with"), Qt::white));
    m_openWith->setIconSize(QSize(18, 18));
    m_openWith->setCursor(Qt::PointingHandCursor);
    m_openWith->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                       " padding: 10px 26px; font-size: 16px; font-weight: 600; }"
                       "QPushButton:pressed { background: #155bb3; }")
            .arg(pdf::ViewerStyle::tint().name()));

    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(10);
    column->addStretch(3);
    column->addWidget(new DocumentGlyph(fnd::FileOps::pathExtension(path), this), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    for (QLabel* label : {m_name, m_detail, heading}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label, 0, Qt::AlignHCenter);
    }
    column->addSpacing(18);
    column->addWidget(m_openWith, 0, Qt::AlignHCenter);
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    column->addStretch(4);

    m_openWith->setVisible(DesktopHandoff::isAllowed());
    connect(m_openWith, &QPushButton::clicked, this, &NoPreviewItem::openWith);
}

QString NoPreviewItem::nameText() const {
    return m_name->text();
}
QString NoPreviewItem::detailText() const {
    return m_detail->text();
}
QString NoPreviewItem::message() const {
    return m_message->isVisible() ? m_message->text() : QString();
}

bool NoPreviewItem::openWith() {
    m_message->hide();
    // The opener's answer may come at once or once it has exited.
    auto failed = std::make_shared<bool>(false);
    QPointer<NoPreviewItem> self(this);
    DesktopHandoff::open(m_path, this, [self, failed](bool ok, const QString& reason) {
        if (ok || !self)
            return;
        *failed = true;
        self->m_message->setText(text("preview_openWithFailed") + QLatin1Char('\n') + reason);
        self->m_message->show();
    });
    return !*failed;
}

} // namespace preview
