/*
 * Implements the search side panel. A QPdfSearchModel searches the document and fills its results
 * in batches, and a QListView shows them through HitDelegate. The panel tracks one current hit by
 * row, starting at -1 for none. Typing calls search, which clears the current hit and sets the
 * model's string; as rows arrive, resultsGrew makes the first hit on or after the start page
 * current. selectHit wraps any index into range, moves the list selection and emits hitChanged
 * with the hit's page and rectangles. updateCount keeps the count label and the arrow buttons in
 * step with the results.
 */
#include "pdf/PdfSearchPanel.h"

#include "pdf/ViewerStyle.h"

#include "foundation/Localized.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPdfLink>
#include <QPdfSearchModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace pdf {
namespace {

// The search model's roles as plain ints, for QModelIndex::data.
constexpr int kPageRole = int(QPdfSearchModel::Role::Page);
constexpr int kBeforeRole = int(QPdfSearchModel::Role::ContextBefore);
constexpr int kAfterRole = int(QPdfSearchModel::Role::ContextAfter);

// One hit: its page number above the surrounding words, the match in bold.
// Everything from the document is escaped: context text is never markup.
// Context text may hold line breaks and other invisible marks; the list shows one plain line.
// Runs of space shrink to one, but a space next to the match stays so words do not run together.
QString oneLine(const QString& text) {
    // Each run of blank characters becomes one space. For example, "end\n\nof" becomes "end of",
    // and a leading line break becomes a leading space.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Blank covers white space, non-printing characters, line and paragraph separators, and
        // one further listed code point.
        const bool blank = c.isSpace() || !c.isPrint() || c.category() == QChar::Separator_Line ||
                           c.category() == QChar::Separator_Paragraph || c.unicode() == 0x23CE;
        if (!blank)
            out += c;
        else if (!out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
    }
    return out;
}

// Paints a hit in two halves of its row: the page number on top and a one-line context below. It
// holds the model only to read the search string, which has no role of its own.
class HitDelegate : public QStyledItemDelegate {
  public:
    HitDelegate(const QPdfSearchModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Every row is 58 pixels tall, which fits the uniform item sizes set on the list.
        return QSize(option.rect.width(), 58);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        // Text sits 12 pixels in from each side and 6 pixels in from the top and bottom.
        const QRect r = option.rect.adjusted(12, 6, -12, -6);
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, QColor(26, 111, 216, 36));
        p->setPen(QColor(0xe5, 0xe5, 0xea));
        p->drawLine(option.rect.bottomLeft() + QPoint(12, 0), option.rect.bottomRight());
        QFont small = option.font;
        small.setPixelSize(12);
        p->setFont(small);
        p->setPen(ViewerStyle::secondaryText());
        // The page role is zero-based, so one is added for display.
        const QString pageText =
            fnd::Localized::string(QStringLiteral("pdfviewer_page")).arg(index.data(kPageRole).toInt() + 1);
        p->drawText(r.adjusted(0, 0, 0, -r.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, pageText);

        // One line: the end of the text before, the match in bold, the start of the text after.
        const QString before = oneLine(index.data(kBeforeRole).toString());
        const QString after = oneLine(index.data(kAfterRole).toString());
        // The bold part shows the search string as typed, not the matched text from the document.
        const QString match = m_model->searchString();
        QFont body = option.font;
        body.setPixelSize(14);
        QFont bold = body;
        bold.setBold(true);
        const QFontMetrics bodyMetrics(body), boldMetrics(bold);
        // The match gets its bold width, capped at half the row. The text before gets its own
        // width, capped at half of what remains, and the text after takes the rest. For a
        // 300-pixel row, a 40-pixel match and 200 pixels before: 40, then 130 and 130.
        const int matchWidth = std::min(boldMetrics.horizontalAdvance(match), r.width() / 2);
        const int beforeWidth = std::min(bodyMetrics.horizontalAdvance(before), (r.width() - matchWidth) / 2);
        const int afterWidth = r.width() - matchWidth - beforeWidth;
        const QRect line(r.left(), r.top() + r.height() / 2, r.width(), r.height() / 2);
        p->setPen(QColor(0x1c, 0x1c, 0x1e));
        p->setFont(body);
        // The text before is right-aligned and elided on its left, so the words next to the match
        // stay visible.
        p->drawText(QRect(line.left(), line.top(), beforeWidth, line.height()),
                    Qt::AlignRight | Qt::AlignVCenter,
                    bodyMetrics.elidedText(before, Qt::ElideLeft, beforeWidth));
        p->setFont(bold);
        p->drawText(QRect(line.left() + beforeWidth, line.top(), matchWidth, line.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    boldMetrics.elidedText(match, Qt::ElideRight, matchWidth));
        p->setFont(body);
        p->drawText(QRect(line.left() + beforeWidth + matchWidth, line.top(), afterWidth, line.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    bodyMetrics.elidedText(after, Qt::ElideRight, afterWidth));
        p->restore();
    }

  private:
    // The panel owns this model; the delegate only reads it.
    const QPdfSearchModel* m_model;
};

// Builds a flat tool button with a 20-pixel icon from the viewer style.
QToolButton* makeButton(const QString& icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(ViewerStyle::icon(icon));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    return b;
}

} // namespace

PdfSearchPanel::PdfSearchPanel(QPdfDocument* document, QWidget* parent)
    : QWidget(parent), m_model(new QPdfSearchModel(this)), m_field(new QLineEdit(this)),
      m_count(new QLabel(this)), m_previous(makeButton(QStringLiteral("viewer-up"), this)),
      m_next(makeButton(QStringLiteral("viewer-down"), this)), m_list(new QListView(this)) {
    // The model searches the document passed to the panel; the panel does not own that document.
    m_model->setDocument(document);
    setStyleSheet(ViewerStyle::buttonStyleSheet());
    m_field->setPlaceholderText(fnd::Localized::string(QStringLiteral("pdfviewer_searchPlaceholder")));
    m_field->setClearButtonEnabled(true);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #d2d2d7; border-radius: 9px; padding: 7px 10px;"
                       " font-size: 15px; background: #f2f2f5; }"
                       "QLineEdit:focus { border-color: %1; background: white; }")
            .arg(ViewerStyle::tint().name()));
    m_field->addAction(ViewerStyle::icon(QStringLiteral("viewer-search"), ViewerStyle::secondaryText()),
                       QLineEdit::LeadingPosition);
    m_count->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px;").arg(ViewerStyle::secondaryText().name()));
    m_list->setModel(m_model);
    // The delegate is parented to the list, so it lives as long as the list does.
    m_list->setItemDelegate(new HitDelegate(m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }") +
                          ViewerStyle::scrollBarStyleSheet());

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_count, 1);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 0);
    layout->setSpacing(6);
    layout->addWidget(m_field);
    layout->addLayout(row);
    layout->addWidget(m_list, 1);

    connect(m_field, &QLineEdit::textChanged, this, &PdfSearchPanel::search);
    connect(m_field, &QLineEdit::returnPressed, this, &PdfSearchPanel::nextHit);
    connect(m_next, &QToolButton::clicked, this, &PdfSearchPanel::nextHit);
    connect(m_previous, &QToolButton::clicked, this, &PdfSearchPanel::previousHit);
    // Clicking a row makes that row's hit current.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { selectHit(index.row()); });
    // A reset and each inserted batch both run resultsGrew, so the first match is chosen as soon
    // as it exists.
    connect(m_model, &QAbstractItemModel::modelReset, this, &PdfSearchPanel::resultsGrew);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &PdfSearchPanel::resultsGrew);
    // With no search string yet, this leaves the label empty and both arrows disabled.
    updateCount();
}

void PdfSearchPanel::search(const QString& text) {
    // setText re-enters search through textChanged with the same text. The inner call does the
    // work, and this outer call then stops at the check below.
    if (m_field->text() != text)
        m_field->setText(text); // re-enters through textChanged
    // Text that did not change keeps the current hit and the results.
    if (m_model->searchString() == text)
        return;
    // The current hit is cleared before the new string is set, so the incoming batches choose a
    // fresh first hit.
    m_current = -1;
    m_model->setSearchString(text);
    // Page -1 with no rectangles tells listeners that no hit is current.
    emit hitChanged(-1, {});
    emit resultsChanged();
    updateCount();
}

// Counts only the results found so far, so the number grows while the search runs.
int PdfSearchPanel::hitCount() const {
    return m_model->rowCount({});
}

QList<QRectF> PdfSearchPanel::hitsOnPage(int page) const {
    // An empty search has no highlights, even if the model still holds rows.
    if (m_model->searchString().isEmpty())
        return {};
    QList<QRectF> rects;
    // One hit may cover several rectangles, for example when it spans two lines.
    for (const QPdfLink& link : m_model->resultsOnPage(page))
        rects += link.rectangles();
    return rects;
}

// Results arrive in batches; the first one on or after the start page becomes current.
void PdfSearchPanel::resultsGrew() {
    // This only runs while no hit is current, so later batches never move a hit the user already
    // has. If no hit yet lies on or after the start page, the next batch tries again.
    if (m_current < 0 && hitCount() > 0) {
        for (int i = 0; i < hitCount(); ++i) {
            if (m_model->resultAtIndex(i).page() >= m_startPage) {
                selectHit(i);
                break;
            }
        }
    }
    emit resultsChanged();
    updateCount();
}

void PdfSearchPanel::selectHit(int index) {
    const int count = hitCount();
    // With no hits, the call does nothing and the current hit is left unchanged.
    if (count == 0)
        return;
    // The index wraps both ways. With 5 hits, 5 becomes 0 and -1 becomes ((-1 % 5) + 5) % 5 = 4.
    m_current = ((index % count) + count) % count;
    const QPdfLink hit = m_model->resultAtIndex(m_current);
    // The list selection follows the current hit, including when it is chosen from the arrows.
    m_list->setCurrentIndex(m_model->index(m_current));
    updateCount();
    emit hitChanged(hit.page(), hit.rectangles());
}

void PdfSearchPanel::nextHit() {
    // With no current hit, next starts at the first hit.
    selectHit(m_current < 0 ? 0 : m_current + 1);
}
void PdfSearchPanel::previousHit() {
    // With no current hit, previous starts at the last hit. With no hits, selectHit ignores the
    // call.
    selectHit(m_current < 0 ? hitCount() - 1 : m_current - 1);
}

QString PdfSearchPanel::countText() const {
    return m_count->text();
}

void PdfSearchPanel::updateCount() {
    const int count = hitCount();
    const bool searching = !m_model->searchString().isEmpty();
    // The arrows are enabled whenever at least one hit exists.
    m_previous->setEnabled(count > 0);
    m_next->setEnabled(count > 0);
    // The label has three states: empty with no search, the no-matches text, or the position and
    // count. The position shows as 1 before any hit is chosen.
    if (!searching)
        m_count->clear();
    else if (count == 0)
        m_count->setText(fnd::Localized::string(QStringLiteral("pdfviewer_noMatches")));
    else
        m_count->setText(fnd::Localized::string(QStringLiteral("pdfviewer_matchOf"))
                             .arg(std::max(m_current, 0) + 1)
                             .arg(count));
}

} // namespace pdf
