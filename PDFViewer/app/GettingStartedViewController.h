/*
 * Declares the introduction screen. arrImage holds the picture names and imageNumber the index of
 * the one shown. The two buttons belong to the view, and nextButton and skipButton expose them for
 * reading.
 */
#pragma once
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>

class MTAppDelegate;
namespace ui {
class Button;
class ImageView;
} // namespace ui

// Five pictures that introduce the application, with Next and Skip. Portrait only.
class GettingStartedViewController : public ui::ViewController {
    Q_OBJECT
  public:
    explicit GettingStartedViewController(QObject* parent = nullptr);

    void btnNextClicked();
    void btnSkipClicked();

    // A QPointer becomes null if the image view is destroyed; showImage checks it before use.
    QPointer<ui::ImageView> imgView;
    QStringList arrImage;
    // The index into arrImage of the picture on screen, from 0 to size() - 1.
    int imageNumber = 0;
    MTAppDelegate* appDelegate = nullptr;

    ui::Button* nextButton() const { return m_next; }
    ui::Button* skipButton() const { return m_skip; }

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  private:
    void showImage(int index);

    // Set in loadView and null until the view loads.
    ui::Button* m_next = nullptr;
    ui::Button* m_skip = nullptr;
};
