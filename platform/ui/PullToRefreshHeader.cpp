/*
 * Drives a pull-to-refresh strip placed in a table's content above its first row. The screen feeds
 * it scroll and end-of-drag events. It moves between Normal, Pulling and Loading by comparing the
 * table's vertical offset with kThreshold. A release past the threshold asks the delegate to
 * refresh, and a top content inset keeps the strip visible while loading. setState rewrites the
 * status label and triggers a repaint of the arrow or spinner arc.
 */
#include "ui/PullToRefreshHeader.h"

#include "foundation/Localized.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <QLocale>
#include <QPainter>

namespace ui {

PullToRefreshHeader::PullToRefreshHeader(TableView* table) {
    m_status = new Label({}, this);
    m_status->setFont(Font::boldSystem(13));
    m_status->setTextColor(QColor(0x57, 0x6c, 0x80));
    m_status->setAlignment(Qt::AlignCenter);
    m_lastUpdated = new Label({}, this);
    m_lastUpdated->setFont(Font::system(12));
    m_lastUpdated->setTextColor(QColor(0x57, 0x6c, 0x80));
    m_lastUpdated->setAlignment(Qt::AlignCenter);
    // Placed from -kBandHeight with height kBandHeight, so its bottom edge meets the top of the
    // first row.
    table->addContentSubview(this, QRect(0, -kBandHeight, 0, kBandHeight));
    // Entering Normal also fills the last-updated line.
    setState(State::Normal);
}

QString PullToRefreshHeader::statusText() const {
    return m_status->text();
}
QString PullToRefreshHeader::lastUpdatedText() const {
    return m_lastUpdated->text();
}

void PullToRefreshHeader::refreshLastUpdatedDate() {
    const QDateTime date =
        m_delegate ? m_delegate->pullToRefreshHeaderDataSourceLastUpdated(this) : QDateTime();
    // With no delegate, or an invalid date, the line is left empty.
    if (!date.isValid()) {
        m_lastUpdated->setText({});
        return;
    }
    m_lastUpdated->setText(fnd::Localized::string(QStringLiteral("ui_last_updated"))
                               .arg(QLocale().toString(date, QLocale::ShortFormat)));
}

bool PullToRefreshHeader::isLoading() {
    // Without a delegate the data source never counts as loading.
    return m_delegate && m_delegate->pullToRefreshHeaderDataSourceIsLoading(this);
}

void PullToRefreshHeader::setState(State state) {
    m_state = state;
    switch (state) {
    case State::Normal:
        m_status->setText(fnd::Localized::string(QStringLiteral("ui_pull_to_refresh")));
        break;
    case State::Pulling:
        m_status->setText(fnd::Localized::string(QStringLiteral("ui_release_to_refresh")));
        break;
    case State::Loading:
        m_status->setText(fnd::Localized::string(QStringLiteral("ui_refresh_loading")));
        break;
    }
    if (state == State::Normal)
        refreshLastUpdatedDate();
    update();
}

void PullToRefreshHeader::refreshScrollViewDidScroll(TableView* table) {
    // A negative y means the table is pulled down past its top.
    const int y = table->contentOffset().y();
    if (m_state == State::Loading) {
        // Keep the strip open while loading, but let it scroll away with the rows.
        const int inset = qBound(0, -y, kLoadingInset);
        table->setContentInset(QMargins(0, inset, 0, 0));
        return;
    }
    // State changes only while the user drags, so the table settling back does not flip the label.
    if (!table->isDragging())
        return;
    // Example: from Pulling, y -40 returns to Normal; from Normal, y -70 moves to Pulling. A y of
    // exactly -65 changes neither.
    if (m_state == State::Pulling && y > -kThreshold && y < 0 && !isLoading())
        setState(State::Normal);
    else if (m_state == State::Normal && y < -kThreshold && !isLoading())
        setState(State::Pulling);
}

void PullToRefreshHeader::refreshScrollViewDidEndDragging(TableView* table) {
    // A release at exactly -65 passes this test and triggers, as does any pull further down,
    // unless a load is already running.
    if (table->contentOffset().y() > -kThreshold || isLoading())
        return;
    setState(State::Loading);
    // The inset is set before the delegate is told, so the strip stays open during the delegate's
    // work.
    table->setContentInset(QMargins(0, kLoadingInset, 0, 0));
    if (m_delegate)
        m_delegate->pullToRefreshHeaderDidTriggerRefresh(this);
}

void PullToRefreshHeader::refreshScrollViewDataSourceDidFinishedLoading(TableView* table) {
    // The inset and state reset whatever the current state is.
    table->setContentInset(QMargins());
    setState(State::Normal);
}

void PullToRefreshHeader::resizeEvent(QResizeEvent*) {
    // The labels sit near the bottom of the tall band, in the part visible just above the rows.
    m_status->setGeometry(0, height() - 48, width(), 20);
    m_lastUpdated->setGeometry(0, height() - 28, width(), 18);
}

void PullToRefreshHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xe2, 0xe8, 0xed));
    // An arrow that turns when the pull is far enough.
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin is 30 from the left and 32 above the band's bottom, level with the labels.
    painter.translate(30, height() - 32);
    if (m_state == State::Pulling)
        painter.rotate(180);
    painter.setPen(QPen(Color::tint(), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (m_state != State::Loading) {
        painter.drawLine(0, -12, 0, 12);
        painter.drawPolyline(QPolygon({QPoint(-6, 6), QPoint(0, 12), QPoint(6, 6)}));
    } else {
        // Qt arc angles are in sixteenths of a degree, so this draws a 270-degree arc as the
        // loading mark.
        painter.drawArc(QRect(-8, -8, 16, 16), 0, 270 * 16);
    }
}

} // namespace ui
