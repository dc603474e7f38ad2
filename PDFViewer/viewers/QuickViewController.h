#pragma once
#include "preview/QLPreviewController.h"
#include "ui/GestureRecognizer.h"

#include <QPointer>

class MTAppDelegate;

// The previewer with bars that a single tap hides and shows again.
class QuickViewController : public preview::QLPreviewController {
    Q_OBJECT
  public:
    explicit QuickViewController(QObject* parent = nullptr) : preview::QLPreviewController(parent) {}

    void ShowHideNavigationBar();
    bool canPreviewItem(const QUrl&) const { return true; }
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

    QPointer<ui::TapGestureRecognizer> singleTap;
    bool isNavController = false; // the bars are hidden
    MTAppDelegate* appDelegate = nullptr;

  protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
