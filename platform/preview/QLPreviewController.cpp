/*
 * Puts a PreviewWidget into a navigation-stack screen and acts as that widget's PreviewDataSource,
 * forwarding to a QLPreviewControllerDataSource and turning its URLs into local paths. The widget
 * is only created in loadView; before that the index is held in m_pendingIndex, and counts and
 * paths come straight from the source. refreshBars copies the widget's title, counter and
 * previous/next enabled states onto the screen's title and toolbar items after each reload, each
 * index change and each index signal from the widget.
 */
#include "preview/QLPreviewController.h"

#include "preview/PreviewWidget.h"

#include "foundation/FileOps.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"

#include <QAction>
#include <QLabel>

namespace preview {

QLPreviewController::QLPreviewController(QObject* parent) : ui::ViewController(parent) {
    m_doneItem = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, this);
    m_doneItem->onTap = [this](ui::BarButtonItem*) { done(); };
    navigationItem().setRightBarButtonItem(m_doneItem);

    m_previousItem = new ui::BarButtonItem(ui::Image::named(QStringLiteral("viewer-previous.svg")),
                                           ui::BarButtonItem::Style::Plain, this);
    // A text arrow stands in when the icon image is not found.
    m_previousItem->setTitle(m_previousItem->image().isNone() ? QStringLiteral("‹") : QString());
    m_previousItem->onTap = [this](ui::BarButtonItem*) {
        if (m_preview)
            m_preview->showPrevious();
    };
    m_nextItem = new ui::BarButtonItem(ui::Image::named(QStringLiteral("viewer-next.svg")),
                                       ui::BarButtonItem::Style::Plain, this);
    m_nextItem->setTitle(m_nextItem->image().isNone() ? QStringLiteral("›") : QString());
    m_nextItem->onTap = [this](ui::BarButtonItem*) {
        if (m_preview)
            m_preview->showNext();
    };
    // The label has no parent and is handed to a bar item; m_counter is a QPointer, so refreshBars
    // skips it once the label is gone.
    auto* counter = new QLabel;
    counter->setAlignment(Qt::AlignCenter);
    counter->setMinimumWidth(90);
    counter->setStyleSheet(QStringLiteral("color: white; font-size: 15px; background: transparent;"));
    m_counter = counter;
    auto* counterItem = new ui::BarButtonItem(counter, this);
    // A flexible space on each side centres previous, counter and next in the toolbar.
    auto space = [this] { return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this); };
    setToolbarItems({space(), m_previousItem, counterItem, m_nextItem, space()});
}

QLPreviewController::~QLPreviewController() = default;

PreviewWidget* QLPreviewController::previewWidget() const {
    return m_preview;
}

void QLPreviewController::setDataSource(QLPreviewControllerDataSource* source) {
    m_source = source;
    reloadData();
}

void QLPreviewController::reloadData() {
    if (m_preview)
        m_preview->reloadData();
    refreshBars();
}

int QLPreviewController::currentPreviewItemIndex() const {
    // Before loadView this returns the pending index, which is not clamped to the item count.
    return m_preview ? m_preview->currentPreviewItemIndex() : m_pendingIndex;
}

void QLPreviewController::setCurrentPreviewItemIndex(int index) {
    // The pending value is kept non-negative and the widget does its own clamping, then the bars
    // are refreshed.
    m_pendingIndex = std::max(0, index);
    if (m_preview)
        m_preview->setCurrentPreviewItemIndex(index);
    refreshBars();
}

QString QLPreviewController::currentItemPath() const {
    const int index = currentPreviewItemIndex();
    // The index is never negative; an index past the count gives an empty path.
    return index < numberOfItems() ? previewItemPath(index) : QString();
}

int QLPreviewController::numberOfItems() const {
    return numberOfPreviewItems();
}

QString QLPreviewController::counterText() const {
    return m_preview ? m_preview->counterText() : QString();
}

int QLPreviewController::numberOfPreviewItems() const {
    // The source interface takes a non-const controller, so the const query casts const away.
    auto* self = const_cast<QLPreviewController*>(this);
    return m_source ? std::max(0, m_source->numberOfPreviewItemsInPreviewController(self)) : 0;
}

QString QLPreviewController::previewItemPath(int index) const {
    if (!m_source || index < 0)
        return {};
    auto* self = const_cast<QLPreviewController*>(this);
    const QUrl url = m_source->previewControllerPreviewItemAtIndex(self, index);
    // Items are files of this machine; anything else is not fetched.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// The bars are hidden because the screen shows its own. The index is set before the source, so the
// widget only stores it and then loads once, at the clamped index, when setDataSource runs.
void QLPreviewController::loadView() {
    auto* widget = new PreviewWidget;
    widget->setBarsShown(false);
    m_preview = widget;
    widget->setCurrentPreviewItemIndex(m_pendingIndex);
    widget->setDataSource(this);
    // Keeps m_pendingIndex in step with paging done inside the widget.
    connect(widget, &PreviewWidget::currentPreviewItemIndexChanged, this, [this](int index) {
        m_pendingIndex = index;
        refreshBars();
    });
    connect(widget, &PreviewWidget::done, this, &QLPreviewController::done);
    setView(widget);
    refreshBars();
}

// Reads the previous and next actions that PreviewWidget::updateBars has just enabled or disabled.
void QLPreviewController::refreshBars() {
    if (!m_preview)
        return;
    setTitle(m_preview->title());
    if (m_counter)
        m_counter->setText(m_preview->counterText());
    m_previousItem->setEnabled(m_preview->previousAction()->isEnabled());
    m_nextItem->setEnabled(m_preview->nextAction()->isEnabled());
}

// Pops the screen only when it is on top of its navigation stack, otherwise dismisses it if it was
// presented, and otherwise does nothing.
void QLPreviewController::done() {
    if (auto* nav = navigationController(); nav && nav->topViewController() == this) {
        nav->popViewControllerAnimated(true);
        return;
    }
    if (presentingViewController())
        dismissViewControllerAnimated(true);
}

} // namespace preview
