/*
 * Shows one item of a PreviewDataSource at a time in a stacked page, with a top bar (Done and
 * title) and a bottom bar (previous, counter, next). Every change of item goes through
 * showCurrent, which deletes the old page, picks a kind with previewKindForPath, builds the new
 * page with makeItem and then refreshes the bars. The index changes only through
 * setCurrentPreviewItemIndex, which the toolbar actions, the arrow keys, swipe gestures and (on
 * image, audio and no-preview pages) mouse drags caught by eventFilter all reach. Once a source is
 * set, m_index stays within 0 to count − 1, or at 0 when there are no items.
 */
#include "preview/PreviewWidget.h"

#include "preview/ImagePreviewItem.h"
#include "preview/MediaPreviewItem.h"
#include "preview/NoPreviewItem.h"
#include "preview/PdfPreviewItem.h"
#include "preview/PreviewDataSource.h"
#include "preview/TextPreviewItem.h"

#include "pdf/ViewerStyle.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"

#include <QAction>
#include <QGestureEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QSwipeGesture>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace preview {
namespace {

// Pixels of horizontal mouse travel, in global coordinates, that a drag must exceed to turn the
// page; it must also be more than twice the vertical travel.
constexpr int kSwipeDistance = 80;

// Looks up the localized string stored under a key.
QString text(const char* key) {
    return fnd::Localized::string(QString::fromLatin1(key));
}

// Builds a bar whose object name is what its style sheet selects on; WA_StyledBackground makes a
// plain QWidget paint the style sheet background.
QWidget* bar(const QString& name, bool lineAtBottom, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(pdf::ViewerStyle::barStyleSheet(name, lineAtBottom) +
                     pdf::ViewerStyle::buttonStyleSheet());
    return w;
}

// Pages where a horizontal drag means "next item"; elsewhere a drag selects or scrolls.
bool dragsPage(PreviewKind kind) {
    return kind == PreviewKind::Image || kind == PreviewKind::None || kind == PreviewKind::Audio;
}

} // namespace

// StrongFocus lets the arrow keys and Escape reach keyPressEvent, and grabbing the swipe gesture
// makes gesture events arrive in event().
PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    grabGesture(Qt::SwipeGesture);
    m_done = new QAction(text("navigation_btnDone"), this);
    m_previous = new QAction(pdf::ViewerStyle::icon(QStringLiteral("viewer-previous")),
                             text("preview_previous"), this);
    m_next = new QAction(pdf::ViewerStyle::icon(QStringLiteral("viewer-next")), text("preview_next"), this);
    connect(m_done, &QAction::triggered, this, &PreviewWidget::done);
    connect(m_previous, &QAction::triggered, this, &PreviewWidget::showPrevious);
    connect(m_next, &QAction::triggered, this, &PreviewWidget::showNext);

    // Three grid columns stretched 1:4:1, with an empty widget on the right balancing Done, keep
    // the title centred in the bar.
    QWidget* top = bar(QStringLiteral("previewTopBar"), true, this);
    m_topBar = top;
    top->setFixedHeight(52);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(8, 0, 8, 0);
    auto* doneButton = pdf::ViewerStyle::toolButton(m_done, top, true);
    doneButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; color: %1; "
                       "font-weight: 600; font-size: 17px; padding: 6px 10px; }")
            .arg(pdf::ViewerStyle::tint().name()));
    m_title = new QLabel(top);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: #1c1c1e;"));
    m_title->setMinimumWidth(60);
    // An ignored horizontal size policy stops a long file name from widening the bar; the label
    // keeps at least 60 pixels.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(doneButton, 0, 0, Qt::AlignLeft);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(new QWidget(top), 0, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 1);

    QWidget* bottom = bar(QStringLiteral("previewBottomBar"), false, this);
    m_bottomBar = bottom;
    bottom->setFixedHeight(52);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(12, 0, 12, 0);
    m_counter = new QLabel(bottom);
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setMinimumWidth(120);
    m_counter->setStyleSheet(QStringLiteral("font-size: 15px; color: #1c1c1e;"));
    row->addStretch();
    row->addWidget(pdf::ViewerStyle::toolButton(m_previous, bottom, false));
    row->addWidget(m_counter);
    row->addWidget(pdf::ViewerStyle::toolButton(m_next, bottom, false));
    row->addStretch();

    // m_empty stays in the stack for the widget's whole life and is the page shown whenever there
    // is no item path.
    m_content = new QWidget(this);
    m_stack = new QStackedLayout(m_content);
    m_empty = new QLabel(text("preview_noItems"), m_content);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("background: #f2f2f5; font-size: 17px; color: %1;")
                               .arg(pdf::ViewerStyle::secondaryText().name()));
    m_stack->addWidget(m_empty);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(m_content, 1);
    layout->addWidget(bottom);
    // With no source yet, this leaves the title and counter empty and disables both paging
    // actions.
    updateBars();
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::setDataSource(PreviewDataSource* source) {
    m_source = source;
    reloadData();
}

int PreviewWidget::numberOfItems() const {
    // A negative count from the source is treated as zero items.
    return m_source ? std::max(0, m_source->numberOfPreviewItems()) : 0;
}

QString PreviewWidget::currentItemPath() const {
    // m_index is never negative, so only the upper bound is checked; the path is empty with no
    // source or when the index is past the item count.
    return m_source && m_index < numberOfItems() ? m_source->previewItemPath(m_index) : QString();
}

void PreviewWidget::reloadData() {
    // Clamps to the current count, for example index 7 with 5 items becomes 4, and 0 items give
    // index 0; the page is always rebuilt, so the file is read again even at the same index.
    m_index = std::clamp(m_index, 0, std::max(0, numberOfItems() - 1));
    showCurrent();
}

// Clamps into range, for example −3 becomes 0 and 10 becomes 2 with 3 items; picking the index
// already shown with a live page does nothing and emits no signal.
void PreviewWidget::setCurrentPreviewItemIndex(int index) {
    // Before the data source is set the index waits; nothing is loaded twice.
    if (!m_source) {
        // Kept non-negative only; reloadData clamps it to the item count when setDataSource runs.
        m_index = std::max(0, index);
        return;
    }
    const int clamped = std::clamp(index, 0, std::max(0, numberOfItems() - 1));
    if (clamped == m_index && m_item)
        return;
    m_index = clamped;
    showCurrent();
    emit currentPreviewItemIndexChanged(m_index);
}

void PreviewWidget::showNext() {
    // At the last item nothing happens, so no signal is emitted.
    if (m_index + 1 < numberOfItems())
        setCurrentPreviewItemIndex(m_index + 1);
}

void PreviewWidget::showPrevious() {
    // At the first item nothing happens.
    if (m_index > 0)
        setCurrentPreviewItemIndex(m_index - 1);
}

QString PreviewWidget::title() const {
    // The last path component of the current item, or empty when there is none.
    return fnd::FileOps::lastPathComponent(currentItemPath());
}

void PreviewWidget::showCurrent() {
    // Only the shown item exists: players stop and documents close when the user moves on.
    if (m_item) {
        // The page leaves the stack before deletion; m_item is a QPointer, so it reads null
        // afterwards, including on the empty path below.
        m_stack->removeWidget(m_item);
        delete m_item;
    }
    const QString path = currentItemPath();
    if (path.isEmpty()) {
        m_kind = PreviewKind::None;
        m_stack->setCurrentWidget(m_empty);
        updateBars();
        return;
    }
    m_kind = previewKindForPath(path);
    m_item = makeItem(path, m_kind);
    m_stack->addWidget(m_item);
    m_stack->setCurrentWidget(m_item);
    // Mouse events reach the innermost widget, so the filter goes on the page and on every child
    // that exists at this moment.
    if (dragsPage(m_kind)) {
        m_item->installEventFilter(this);
        for (QWidget* child : m_item->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    updateBars();
}

// Each page is parented to m_content; MediaPreviewItem takes true for video and false for audio,
// and None, like any value not listed, gets a NoPreviewItem.
QWidget* PreviewWidget::makeItem(const QString& path, PreviewKind kind) {
    switch (kind) {
    case PreviewKind::Pdf:
        return new PdfPreviewItem(path, m_content);
    case PreviewKind::Image:
        return new ImagePreviewItem(path, m_content);
    case PreviewKind::Text:
        return new TextPreviewItem(path, m_content);
    case PreviewKind::Audio:
        return new MediaPreviewItem(path, false, m_content);
    case PreviewKind::Video:
        return new MediaPreviewItem(path, true, m_content);
    case PreviewKind::None:
        break;
    }
    return new NoPreviewItem(path, m_content);
}

// Fills "preview_itemOf" with the 1-based position and the count in locale digits, so index 1 of 5
// gives the "2 of 5" form; with 0 or 1 items it is empty.
QString PreviewWidget::counterText() const {
    const int count = numberOfItems();
    return count > 1 ? text("preview_itemOf").arg(QLocale().toString(m_index + 1), QLocale().toString(count))
                     : QString();
}

// Only hides or shows the bars; updateBars keeps their contents and action states current either
// way.
void PreviewWidget::setBarsShown(bool shown) {
    m_barsShown = shown;
    m_topBar->setVisible(shown);
    m_bottomBar->setVisible(shown);
}

// Previous is enabled when index > 0 and next when index + 1 < count; QLPreviewController copies
// these enabled states onto its own toolbar.
void PreviewWidget::updateBars() {
    const int count = numberOfItems();
    m_title->setText(title());
    m_counter->setText(counterText());
    m_previous->setEnabled(m_index > 0);
    m_next->setEnabled(m_index + 1 < count);
}

// Left and Right page and Escape emits done; all other keys go to QWidget.
void PreviewWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        showPrevious();
        return;
    case Qt::Key_Right:
        showNext();
        return;
    case Qt::Key_Escape:
        emit done();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Global positions are used because one filter watches many widgets, each with its own local
// coordinates; a press is recorded and always passed on.
bool PreviewWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressPos = static_cast<QMouseEvent*>(event)->globalPosition();
        m_pressed = true;
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
        m_pressed = false;
        // For example a travel of (−120, 30) pages forward (120 > 80 and 120 > 60), while (90, 50)
        // does not, since 90 is not more than 100.
        const QPointF travel = static_cast<QMouseEvent*>(event)->globalPosition() - m_pressPos;
        if (std::abs(travel.x()) > kSwipeDistance && std::abs(travel.x()) > 2 * std::abs(travel.y())) {
            // Finish this event first: the item under the mouse is about to be replaced.
            QMetaObject::invokeMethod(
                this, [this, forward = travel.x() < 0] { forward ? showNext() : showPrevious(); },
                Qt::QueuedConnection);
            // The release is swallowed only when it turns the page, so the page under the mouse
            // does not also handle it as a click.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A finished swipe to the left shows the next item, as a leftward mouse drag does; the swipe is
// accepted and consumed in every state, so QWidget never handles it.
bool PreviewWidget::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* swipe = static_cast<QSwipeGesture*>(gestures->gesture(Qt::SwipeGesture))) {
            if (swipe->state() == Qt::GestureFinished) {
                if (swipe->horizontalDirection() == QSwipeGesture::Left)
                    showNext();
                else if (swipe->horizontalDirection() == QSwipeGesture::Right)
                    showPrevious();
            }
            gestures->accept(swipe);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace preview
