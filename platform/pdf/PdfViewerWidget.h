#pragma once
#include "pdf/PdfDocumentState.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QPdfDocument;
class QActionGroup;
class QFrame;
class QLabel;
class QSlider;
class QVBoxLayout;
class QStackedWidget;

namespace pdf {

class PdfBookmarksPanel;
class PdfOutlinePanel;
class PdfPageView;
class PdfSearchPanel;
class PdfThumbnailsPanel;
class PdfViewDocument;

// The full-screen document viewer: one page at a time with a sliding turn, a top bar
// (Done, title, contents, search, bookmark, bookmark list, page grid) and a bottom bar
// (page number, slider, zoom). It remembers the last page and the bookmarks of each document.
// The document is not owned and must be unlocked before it is shown.
class PdfViewerWidget : public QWidget {
    Q_OBJECT
  public:
    enum class Panel { None, Outline, Search, Bookmarks, Thumbnails };

    explicit PdfViewerWidget(PdfViewDocument* document, QWidget* parent = nullptr);
    ~PdfViewerWidget() override;

    QString title() const;
    PdfViewDocument* document() const { return m_document; }

    int currentPage() const;
    void goToPage(int page, bool animated = true);
    void nextPage();
    void previousPage();
    void setZoom(double zoom);
    double zoom() const;

    void showPanel(Panel panel);
    Panel panel() const { return m_panel; }
    // Opens the search panel and searches for `text`.
    void search(const QString& text);
    void toggleBookmark();
    bool isBookmarked(int page) const { return m_state.isBookmarked(page); }
    QList<int> bookmarks() const { return m_state.bookmarks; }
    void setBarsHidden(bool hidden);
    bool barsHidden() const { return m_barsHidden; }

    QAction* doneAction() const { return m_done; }
    QAction* outlineAction() const { return m_outline; }
    QAction* searchAction() const { return m_search; }
    QAction* bookmarkAction() const { return m_bookmark; }
    QAction* bookmarksListAction() const { return m_bookmarksList; }
    QAction* thumbnailsAction() const { return m_thumbnails; }
    QAction* previousAction() const { return m_previous; }
    QAction* nextAction() const { return m_next; }
    QList<QAction*> toolbarActions() const;

    PdfPageView* pageView() const { return m_view; }
    // Made on first use.
    PdfOutlinePanel* outlinePanel();
    PdfSearchPanel* searchPanel();
    PdfBookmarksPanel* bookmarksPanel();
    PdfThumbnailsPanel* thumbnailsPanel();
    QString pageText() const;

  signals:
    // The user asked to close the viewer (Done or Escape with no panel open).
    void done();
    void currentPageChanged(int page);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void fitBarsToWidth(bool narrow);
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QWidget* makeTopBar();
    QWidget* makeBottomBar();
    void ensurePanels();
    void pageChanged(int page);
    void placePanel();
    void refreshBookmarks();
    void saveState();

    QPointer<PdfViewDocument> m_document;
    QPdfDocument* m_pdf = nullptr;
    PdfDocumentState m_state;
    Panel m_panel = Panel::None;
    bool m_barsHidden = false;

    QAction* m_done = nullptr;
    QAction* m_outline = nullptr;
    QAction* m_search = nullptr;
    QAction* m_bookmark = nullptr;
    QAction* m_bookmarksList = nullptr;
    QAction* m_thumbnails = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QActionGroup* m_panels = nullptr;

    QWidget* m_topBar = nullptr;
    QWidget* m_bottomBar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_pageLabel = nullptr;
    QSlider* m_slider = nullptr;
    QVBoxLayout* m_sliderColumn = nullptr;
    bool m_narrowBars = false;
    static constexpr int kNarrowWidth = 420;
    PdfPageView* m_view = nullptr;
    QLabel* m_lockedLabel = nullptr;
    QFrame* m_card = nullptr;
    QLabel* m_cardTitle = nullptr;
    QStackedWidget* m_stack = nullptr;
    PdfOutlinePanel* m_outlinePanel = nullptr;
    PdfSearchPanel* m_searchPanel = nullptr;
    PdfBookmarksPanel* m_bookmarksPanel = nullptr;
    PdfThumbnailsPanel* m_thumbnailsPanel = nullptr;
};

} // namespace pdf
