#pragma once
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Toolbar.h"
#include "ui/ViewController.h"

#include <QImage>
#include <QPointer>

// A close look at one photo of the PDF list: pinch to zoom (bars hidden meanwhile), drag to
// move, tap the background to show or hide the navigation bar. Only the view changes; the
// photo itself stays as it was.
class QuickLookViewController : public ui::ViewController {
    Q_OBJECT
  public:
    explicit QuickLookViewController(QObject* parent = nullptr);
    ~QuickLookViewController() override;

    int index = 0;
    QImage OrignalImage;
    QPointer<ui::ImageView> imgView;
    QPointer<QWidget> backgroundView;
    QPointer<ui::Toolbar> toolbar;
    double previousScale = 1.0;
    bool isNavController = false;

    void scaleImage(ui::PinchGestureRecognizer* recognizer);
    void handlePan(ui::PanGestureRecognizer* recognizer);
    void hideFilterView();
    void saveChanges();

    // The view's transform: its scale (1 is the identity) and how far it was moved.
    double transformScale() const { return m_scale; }
    QPoint centreOffset() const { return m_offset; }
    ui::PinchGestureRecognizer* pinchRecognizer() const { return m_pinch; }
    ui::PanGestureRecognizer* panRecognizer() const { return m_pan; }
    ui::TapGestureRecognizer* tapRecognizer() const { return m_tap; }

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layoutImage();

    double m_scale = 1.0;
    QPoint m_offset;
    QPointer<ui::PinchGestureRecognizer> m_pinch;
    QPointer<ui::PanGestureRecognizer> m_pan;
    QPointer<ui::TapGestureRecognizer> m_tap;
};
