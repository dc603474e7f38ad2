#pragma once
#include "ui/ViewController.h"

#include <QPointer>

namespace pdf {

class PdfViewDocument;
class PdfViewerWidget;

// What a PdfViewScreen tells its owner. Every answer is optional: the screen closes itself.
class PdfViewScreenDelegate {
  public:
    virtual ~PdfViewScreenDelegate() = default;
    virtual void pdfViewScreenDidClose(class PdfViewScreen*) {}
};

// The PDF viewer as a full-screen screen: shows a PdfViewerWidget and dismisses itself when
// the user taps Done. The document is not owned and must be unlocked before the view loads.
class PdfViewScreen : public ui::ViewController {
    Q_OBJECT
  public:
    PdfViewScreen(PdfViewDocument* document, PdfViewScreenDelegate* delegate, QObject* parent = nullptr);
    ~PdfViewScreen() override;

    PdfViewDocument* document() const;
    PdfViewScreenDelegate* delegate() const { return m_delegate; }
    // The viewer inside, once the view is loaded.
    PdfViewerWidget* viewer() const;

    // Presentation options the opener asks for. A page turn always slides; with a two-page
    // layout the first `documentLead` pages would stand alone, and single-page mode is the
    // only layout this viewer has.
    bool isSinglePageMode() const { return m_singlePage; }
    void setSinglePageMode(bool on) { m_singlePage = on; }
    bool isPageCurlEnabled() const { return m_pageCurl; }
    void setPageCurlEnabled(bool on) { m_pageCurl = on; }
    int documentLead() const { return m_documentLead; }
    void setDocumentLead(int pages) { m_documentLead = pages; }

    // What Done calls.
    void close();

  protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    QPointer<PdfViewDocument> m_document;
    PdfViewScreenDelegate* m_delegate = nullptr;
    QPointer<PdfViewerWidget> m_viewer;
    bool m_singlePage = true;
    bool m_pageCurl = false;
    int m_documentLead = 0;
    bool m_statusBarWasHidden = false;
};

} // namespace pdf
