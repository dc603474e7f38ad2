/*
 * Builds the PDF viewer: a top bar of actions, the PdfPageView (or a locked label when the
 * document is not open), and a bottom bar with a page label, a slider and zoom buttons.
 * PdfPageView's currentPageChanged drives pageChanged, which updates the label, slider, buttons,
 * bookmark state and open panel, and schedules the saved reading state. ensurePanels creates the
 * side panels on first use, and showPanel shows one at a time in a floating card while keeping the
 * checkable actions in step. Search hits reach the page through highlightsForPage and the search
 * panel's signals.
 */
#include "pdf/PdfViewerWidget.h"

#include "pdf/PageRenderCache.h"
#include "pdf/PdfBookmarksPanel.h"
#include "pdf/PdfOutlinePanel.h"
#include "pdf/PdfPageView.h"
#include "pdf/PdfSearchPanel.h"
#include "pdf/PdfThumbnailsPanel.h"
#include "pdf/PdfViewDocument.h"
#include "pdf/ViewerStyle.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/RunLoop.h"
#include "ui/Label.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPdfDocument>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pdf {
namespace {

// Names the delayed save, so at most one is scheduled and it can be cancelled or flushed.
const QString kSaveTag = QStringLiteral("save-state");

// Looks up the localized text for a key.
QString text(const char* key) {
    return fnd::Localized::string(QString::fromLatin1(key));
}

} // namespace

PdfViewerWidget::PdfViewerWidget(PdfViewDocument* document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    // A missing or locked document gives a null pdf. The page view is still built over it, but
    // stays hidden behind the locked label.
    QPdfDocument* pdf = document && !document->isLocked() ? document->document() : nullptr;
    setAutoFillBackground(true);

    // Each action's tooltip repeats its text; an empty icon name leaves the action without an
    // icon.
    auto action = [this](const QString& text, const QString& icon, bool checkable = false) {
        auto* a = new QAction(text, this);
        if (!icon.isEmpty())
            a->setIcon(ViewerStyle::icon(icon));
        a->setCheckable(checkable);
        a->setToolTip(text);
        return a;
    };
    m_done = action(text("navigation_btnDone"), {});
    m_outline = action(text("pdfviewer_contents"), QStringLiteral("viewer-outline"), true);
    m_search = action(text("pdfviewer_search"), QStringLiteral("viewer-search"), true);
    m_bookmark = action(text("pdfviewer_bookmarkPage"), QStringLiteral("viewer-bookmark"), true);
    m_bookmarksList = action(text("pdfviewer_bookmarks"), QStringLiteral("viewer-bookmarks"), true);
    m_thumbnails = action(text("pdfviewer_pages"), QStringLiteral("viewer-thumbnails"), true);
    m_previous = action(text("pdfviewer_previousPage"), QStringLiteral("viewer-previous"));
    m_next = action(text("pdfviewer_nextPage"), QStringLiteral("viewer-next"));
    m_zoomIn = action(text("pdfviewer_zoomIn"), QStringLiteral("viewer-zoom-in"));
    m_zoomOut = action(text("pdfviewer_zoomOut"), QStringLiteral("viewer-zoom-out"));
    m_search->setShortcut(QKeySequence::Find);
    // Find works while focus is anywhere inside this widget.
    m_search->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_search);
    m_panels = new QActionGroup(this);
    // At most one panel action is checked, and the checked one can be unchecked to leave none.
    m_panels->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {m_outline, m_search, m_bookmarksList, m_thumbnails})
        m_panels->addAction(a);

    m_view = new PdfPageView(pdf, this);
    m_pdf = pdf;
    // The page view asks for highlights page by page. Only an open search panel supplies them, so
    // closing it clears them on the next refresh.
    m_view->highlightsForPage = [this](int page) {
        return m_panel == Panel::Search && m_searchPanel ? m_searchPanel->hitsOnPage(page) : QList<QRectF>();
    };

    m_lockedLabel = new QLabel(text("pdfviewer_locked"), this);
    m_lockedLabel->setAlignment(Qt::AlignCenter);
    m_lockedLabel->setStyleSheet(QStringLiteral("color: white; font-size: 17px; background: #2b2d31;"));
    // Exactly one of the locked label and the page view is shown.
    m_lockedLabel->setVisible(pdf == nullptr);
    m_view->setVisible(pdf != nullptr);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTopBar());
    layout->addWidget(m_view, 1);
    layout->addWidget(m_lockedLabel, 1);
    layout->addWidget(makeBottomBar());

    connect(m_done, &QAction::triggered, this, &PdfViewerWidget::done);
    connect(m_previous, &QAction::triggered, this, &PdfViewerWidget::previousPage);
    connect(m_next, &QAction::triggered, this, &PdfViewerWidget::nextPage);
    // Each step multiplies or divides the zoom by 1.25: 1.0 goes to 1.25, then 1.5625.
    connect(m_zoomIn, &QAction::triggered, this, [this] { setZoom(zoom() * 1.25); });
    connect(m_zoomOut, &QAction::triggered, this, [this] { setZoom(zoom() / 1.25); });
    connect(m_bookmark, &QAction::triggered, this, &PdfViewerWidget::toggleBookmark);
    // Unchecking an action closes the panel; showPanel ignores a request for the panel already
    // shown.
    connect(m_outline, &QAction::toggled, this,
            [this](bool on) { showPanel(on ? Panel::Outline : Panel::None); });
    connect(m_search, &QAction::toggled, this,
            [this](bool on) { showPanel(on ? Panel::Search : Panel::None); });
    connect(m_bookmarksList, &QAction::toggled, this,
            [this](bool on) { showPanel(on ? Panel::Bookmarks : Panel::None); });
    connect(m_thumbnails, &QAction::toggled, this,
            [this](bool on) { showPanel(on ? Panel::Thumbnails : Panel::None); });
    connect(m_view, &PdfPageView::currentPageChanged, this, &PdfViewerWidget::pageChanged);
    // A tap on the page shows or hides both bars.
    connect(m_view, &PdfPageView::tapped, this, [this] { setBarsHidden(!m_barsHidden); });

    const int count = pdf ? pdf->pageCount() : 0;
    // The state saved for this path is clamped to the page count before its last page is reopened.
    // Without a document, a default state is used.
    m_state = m_document ? PdfDocumentState::load(m_document->path()) : PdfDocumentState();
    m_state.clampTo(count);
    // The slider spans page indexes 0 to count - 1, and 0 to 0 for an empty document.
    m_slider->setRange(0, std::max(0, count - 1));
    m_view->setCurrentPage(m_state.lastPage, false);
    // Called directly so the bars show the opening page.
    pageChanged(m_view->currentPage());
    // Focusing this widget focuses the page view.
    setFocusProxy(m_view);
}

PdfViewerWidget::~PdfViewerWidget() {
    // A save still waiting on its timer is written now, so the last page turn is kept.
    if (fnd::RunLoop::isPending(this, kSaveTag))
        saveState();
}

QWidget* PdfViewerWidget::makeTopBar() {
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("pdfTopBar"));
    // Lets the style sheet paint the background of a plain QWidget.
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    m_topBar->setStyleSheet(ViewerStyle::barStyleSheet(QStringLiteral("pdfTopBar"), true) +
                            ViewerStyle::buttonStyleSheet());
    m_topBar->setFixedHeight(52);
    auto* grid = new QGridLayout(m_topBar);
    grid->setContentsMargins(8, 0, 8, 0);

    auto* left = new QHBoxLayout;
    auto* doneButton = pdf::ViewerStyle::toolButton(m_done, m_topBar, true);
    doneButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; color: %1; font-weight: 600; "
                       "font-size: 17px; padding: 6px 10px; }"
                       "QToolButton:pressed { background: rgba(26,111,216,0.14); "
                       "border-radius: 8px; }")
            .arg(ViewerStyle::tint().name()));
    left->addWidget(doneButton);
    left->addStretch();

    // A title wider than its room keeps its start and ends in an ellipsis.
    auto* titleLabel = new ui::Label(title(), m_topBar);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setTextFont(titleFont);
    titleLabel->setTextColor(QColor(0x1c, 0x1c, 0x1e));
    titleLabel->setMinimumWidth(60);
    m_title = titleLabel;

    auto* right = new QHBoxLayout;
    right->setSpacing(2);
    right->addStretch();
    for (QAction* a : {m_thumbnails, m_outline, m_search, m_bookmark, m_bookmarksList})
        right->addWidget(pdf::ViewerStyle::toolButton(a, m_topBar));

    grid->addLayout(left, 0, 0);
    grid->addWidget(m_title, 0, 1);
    grid->addLayout(right, 0, 2);
    // Equal stretch on both side columns keeps the title centred, whatever the button widths.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    return m_topBar;
}

QWidget* PdfViewerWidget::makeBottomBar() {
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("pdfBottomBar"));
    m_bottomBar->setAttribute(Qt::WA_StyledBackground);
    m_bottomBar->setStyleSheet(
        ViewerStyle::barStyleSheet(QStringLiteral("pdfBottomBar"), false) + ViewerStyle::buttonStyleSheet() +
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: #d2d2d7; "
                       "border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: white; border: 1px solid "
                       "#c7c7cc; width: 20px; height: 20px; margin: -9px 0; "
                       "border-radius: 10px; }")
            .arg(ViewerStyle::tint().name()));
    m_bottomBar->setFixedHeight(56);
    auto* row = new QHBoxLayout(m_bottomBar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    m_slider = new QSlider(Qt::Horizontal, m_bottomBar);
    // With tracking off, valueChanged fires only on release, while sliderMoved fires during the
    // drag.
    m_slider->setTracking(false);
    // The slider never takes keyboard focus.
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setMinimumWidth(96);
    m_pageLabel = new QLabel(m_bottomBar);
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabel->setStyleSheet(QStringLiteral("font-size: 15px; color: #1c1c1e;"));
    // In narrow mode, fitBarsToWidth moves the page label into this column above the slider.
    m_sliderColumn = new QVBoxLayout;
    m_sliderColumn->setContentsMargins(0, 4, 0, 4);
    m_sliderColumn->setSpacing(0);
    m_sliderColumn->addWidget(m_slider);
    row->addWidget(pdf::ViewerStyle::toolButton(m_previous, m_bottomBar));
    row->addWidget(m_pageLabel);
    row->addLayout(m_sliderColumn, 1);
    row->addWidget(pdf::ViewerStyle::toolButton(m_next, m_bottomBar));
    row->addSpacing(10);
    row->addWidget(pdf::ViewerStyle::toolButton(m_zoomOut, m_bottomBar));
    row->addWidget(pdf::ViewerStyle::toolButton(m_zoomIn, m_bottomBar));

    // While dragging, the label follows the thumb; the page changes on release.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) {
        m_pageLabel->setText(
            text("pdfviewer_pageOf")
                .arg(QLocale().toString(value + 1), QLocale().toString(m_view->pageCount())));
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // pageChanged sets the slider with its signals blocked, so this only reacts to the user.
        // The comparison skips the page already shown.
        if (value != m_view->currentPage())
            goToPage(value, false);
    });
    return m_bottomBar;
}

// The panels cost nothing until the user first asks for one: opening stays as quick as rendering.
void PdfViewerWidget::ensurePanels() {
    // m_card is created last, so its presence marks that every panel exists.
    if (m_card)
        return;
    m_outlinePanel = new PdfOutlinePanel(m_pdf, this);
    m_searchPanel = new PdfSearchPanel(m_pdf, this);
    m_bookmarksPanel = new PdfBookmarksPanel(this);
    m_thumbnailsPanel = new PdfThumbnailsPanel(m_pdf, this);
    connect(m_thumbnailsPanel, &PdfThumbnailsPanel::pageActivated, this,
            [this](int page) { goToPage(page); });
    connect(m_outlinePanel, &PdfOutlinePanel::pageActivated, this, [this](int page) { goToPage(page); });
    connect(m_bookmarksPanel, &PdfBookmarksPanel::pageActivated, this, [this](int page) { goToPage(page); });
    // Page -1 (a cleared search) does not move the view but still clears its current highlight.
    connect(m_searchPanel, &PdfSearchPanel::hitChanged, this, [this](int page, const QList<QRectF>& rects) {
        if (page >= 0)
            goToPage(page);
        m_view->setCurrentHighlight(page, rects);
    });
    // New batches of hits repaint the highlights on the visible pages.
    connect(m_searchPanel, &PdfSearchPanel::resultsChanged, m_view, &PdfPageView::refreshHighlights);

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("pdfPanelCard"));
    m_card->setStyleSheet(ViewerStyle::cardStyleSheet(QStringLiteral("pdfPanelCard")));
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_card->setGraphicsEffect(shadow);
    m_cardTitle = new QLabel(m_card);
    m_cardTitle->setStyleSheet(
        QStringLiteral("font-size: 17px; font-weight: 600; color: #1c1c1e; padding: 14px 16px 6px 16px;"));
    m_stack = new QStackedWidget(m_card);
    m_stack->addWidget(m_outlinePanel);
    m_stack->addWidget(m_searchPanel);
    m_stack->addWidget(m_bookmarksPanel);
    m_stack->addWidget(m_thumbnailsPanel);
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(4, 4, 4, 10);
    layout->setSpacing(0);
    layout->addWidget(m_cardTitle);
    layout->addWidget(m_stack, 1);
    // The card starts hidden; showPanel places, shows and raises it.
    m_card->hide();
}

PdfOutlinePanel* PdfViewerWidget::outlinePanel() {
    // Each panel accessor first creates the panels, so it never returns null.
    ensurePanels();
    return m_outlinePanel;
}

PdfSearchPanel* PdfViewerWidget::searchPanel() {
    ensurePanels();
    return m_searchPanel;
}

PdfThumbnailsPanel* PdfViewerWidget::thumbnailsPanel() {
    ensurePanels();
    return m_thumbnailsPanel;
}

PdfBookmarksPanel* PdfViewerWidget::bookmarksPanel() {
    ensurePanels();
    return m_bookmarksPanel;
}

QString PdfViewerWidget::title() const {
    // The extension is dropped for the bar: "Report.pdf" shows as "Report".
    return m_document ? fnd::FileOps::deletingPathExtension(m_document->displayName()) : QString();
}

QList<QAction*> PdfViewerWidget::toolbarActions() const {
    return {m_thumbnails, m_outline, m_search,  m_bookmark, m_bookmarksList,
            m_previous,   m_next,    m_zoomOut, m_zoomIn};
}

int PdfViewerWidget::currentPage() const {
    return m_view->currentPage();
}
void PdfViewerWidget::goToPage(int page, bool animated) {
    m_view->setCurrentPage(page, animated);
}
void PdfViewerWidget::nextPage() {
    m_view->nextPage();
}
void PdfViewerWidget::previousPage() {
    m_view->previousPage();
}
void PdfViewerWidget::setZoom(double zoom) {
    m_view->setZoom(zoom);
}
double PdfViewerWidget::zoom() const {
    return m_view->zoom();
}

QString PdfViewerWidget::pageText() const {
    return m_pageLabel->text();
}

void PdfViewerWidget::pageChanged(int page) {
    const int count = m_view->pageCount();
    // An empty document shows no page text.
    m_pageLabel->setText(
        count == 0 ? QString()
                   : text("pdfviewer_pageOf").arg(QLocale().toString(page + 1), QLocale().toString(count)));
    {
        // The blocker keeps setValue from calling goToPage again through valueChanged.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(page);
    }
    m_previous->setEnabled(page > 0);
    // Next is disabled on the last page; with no pages, both arrows are off.
    m_next->setEnabled(page + 1 < count);
    m_bookmark->setChecked(m_state.isBookmarked(page));
    m_bookmark->setIcon(ViewerStyle::icon(m_state.isBookmarked(page)
                                              ? QStringLiteral("viewer-bookmark-filled")
                                              : QStringLiteral("viewer-bookmark")));
    // A new search starts from the page being read.
    if (m_searchPanel)
        m_searchPanel->setStartPage(page);
    if (m_panel == Panel::Outline)
        m_outlinePanel->followPage(page);
    if (m_panel == Panel::Thumbnails)
        m_thumbnailsPanel->followPage(page);
    // Only a real change schedules a save. At most one save is pending, and it writes whatever
    // lastPage holds when it fires.
    if (count > 0 && m_state.lastPage != page) {
        m_state.lastPage = page;
        // Turning pages should not wait for the disk: the page is written once reading pauses.
        if (!fnd::RunLoop::isPending(this, kSaveTag))
            fnd::RunLoop::after(
                this, 1.0, [this] { saveState(); }, kSaveTag);
    }
    emit currentPageChanged(page);
}

void PdfViewerWidget::toggleBookmark() {
    // Bookmarks need a page; an empty document ignores the toggle.
    if (m_view->pageCount() == 0)
        return;
    m_state.toggleBookmark(currentPage());
    // A bookmark is written at once, not through the delayed save.
    saveState();
    refreshBookmarks();
    // Re-run to refresh the bookmark action's checked state and icon.
    pageChanged(currentPage());
}

void PdfViewerWidget::refreshBookmarks() {
    // Before the panels exist there is no list to fill; showPanel fills it when the bookmarks
    // panel opens.
    if (!m_bookmarksPanel)
        return;
    m_bookmarksPanel->setBookmarks(
        m_state.bookmarks, [](int page) { return text("pdfviewer_page").arg(QLocale().toString(page + 1)); });
}

void PdfViewerWidget::saveState() {
    // Cancels the pending save, so the state is not written twice.
    fnd::RunLoop::cancel(this, kSaveTag);
    if (m_document)
        m_state.save(m_document->path());
}

void PdfViewerWidget::showPanel(Panel panel) {
    // Requesting the panel already shown does nothing; this also ends any re-entry from the
    // actions' toggled signals.
    if (m_panel == panel)
        return;
    if (panel != Panel::None)
        ensurePanels();
    m_panel = panel;
    // The blockers stop these setChecked calls from re-entering showPanel through toggled.
    const QSignalBlocker b1(m_outline), b2(m_search), b3(m_bookmarksList), b4(m_thumbnails);
    m_outline->setChecked(panel == Panel::Outline);
    m_search->setChecked(panel == Panel::Search);
    m_bookmarksList->setChecked(panel == Panel::Bookmarks);
    m_thumbnails->setChecked(panel == Panel::Thumbnails);
    switch (panel) {
    case Panel::None:
        if (m_card)
            m_card->hide();
        m_view->setFocus();
        break;
    case Panel::Outline:
        m_cardTitle->setText(text("pdfviewer_contents"));
        m_stack->setCurrentWidget(m_outlinePanel);
        // The outline opens at the entry for the current page.
        m_outlinePanel->followPage(currentPage());
        break;
    case Panel::Search:
        m_cardTitle->setText(text("pdfviewer_search"));
        m_stack->setCurrentWidget(m_searchPanel);
        // A search started now begins from the current page.
        m_searchPanel->setStartPage(currentPage());
        break;
    case Panel::Bookmarks:
        m_cardTitle->setText(text("pdfviewer_bookmarks"));
        m_stack->setCurrentWidget(m_bookmarksPanel);
        refreshBookmarks();
        break;
    case Panel::Thumbnails:
        m_cardTitle->setText(text("pdfviewer_pages"));
        m_stack->setCurrentWidget(m_thumbnailsPanel);
        break;
    }
    if (panel != Panel::None) {
        placePanel();
        m_card->show();
        m_card->raise();
        if (panel == Panel::Search)
            m_searchPanel->field()->setFocus();
        // After the card has its size, so the grid can centre the page.
        if (panel == Panel::Thumbnails)
            m_thumbnailsPanel->followPage(currentPage());
    }
    // highlightsForPage depends on m_panel, so the page view must repaint after every change.
    m_view->refreshHighlights();
}

void PdfViewerWidget::search(const QString& text) {
    // Opening the panel first makes sure the panels exist.
    showPanel(Panel::Search);
    searchPanel()->search(text);
}

void PdfViewerWidget::setBarsHidden(bool hidden) {
    m_barsHidden = hidden;
    m_topBar->setVisible(!hidden);
    m_bottomBar->setVisible(!hidden);
    // Hiding the bars also closes any panel.
    if (hidden)
        showPanel(Panel::None);
}

void PdfViewerWidget::placePanel() {
    if (!m_card)
        return;
    // The card fits between the visible bars, 8 pixels from each. For an 800-pixel height with
    // bars of 52 and 56: top 60, bottom 64, height min(620, 676) = 620.
    const int top = m_topBar->isVisible() ? m_topBar->height() + 8 : 8;
    const int bottom = m_bottomBar->isVisible() ? m_bottomBar->height() + 8 : 8;
    const int width = std::min(360, this->width() - 24);
    const int height = std::min(620, this->height() - top - bottom);
    // The card sits 12 pixels from the right edge, at most 360 wide and at least 120 tall.
    m_card->setGeometry(this->width() - width - 12, top, width, std::max(120, height));
}

void PdfViewerWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Being hidden writes a pending save at once, just as destruction does.
    if (fnd::RunLoop::isPending(this, kSaveTag))
        saveState();
}

void PdfViewerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bars change layout below kNarrowWidth, and the card is re-placed for the new size.
    fitBarsToWidth(width() < kNarrowWidth);
    placePanel();
}

// A narrow bar has no room for the page label beside the slider: it moves above it, in a
// smaller font, and the slider keeps a usable width. The title then takes all the room
// between the buttons instead of staying centred on the bar.
void PdfViewerWidget::fitBarsToWidth(bool narrow) {
    // Does nothing before the bars are built or when the mode is unchanged.
    if (!m_pageLabel || !m_sliderColumn || narrow == m_narrowBars)
        return;
    m_narrowBars = narrow;
    // In narrow mode, the title column takes all the stretch instead of the side columns.
    if (auto* grid = qobject_cast<QGridLayout*>(m_topBar->layout())) {
        grid->setColumnStretch(0, narrow ? 0 : 1);
        grid->setColumnStretch(1, narrow ? 1 : 0);
        grid->setColumnStretch(2, narrow ? 0 : 1);
    }
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(narrow ? 15 : 17);
    m_title->setFont(titleFont);
    // The bottom bar's layout is the QHBoxLayout built in makeBottomBar.
    auto* row = static_cast<QHBoxLayout*>(m_bottomBar->layout());
    if (narrow) {
        row->removeWidget(m_pageLabel);
        m_sliderColumn->insertWidget(0, m_pageLabel);
        m_pageLabel->setMinimumWidth(0);
        m_pageLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: #1c1c1e;"));
    } else {
        m_sliderColumn->removeWidget(m_pageLabel);
        // Index 1 puts the label back just after the previous-page button.
        row->insertWidget(1, m_pageLabel);
        m_pageLabel->setMinimumWidth(110);
        m_pageLabel->setStyleSheet(QStringLiteral("font-size: 15px; color: #1c1c1e;"));
    }
}

void PdfViewerWidget::keyPressEvent(QKeyEvent* event) {
    // Escape first closes an open panel; when none is open, it ends the viewer through done.
    if (event->key() == Qt::Key_Escape) {
        if (m_panel != Panel::None)
            showPanel(Panel::None);
        else
            emit done();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pdf
