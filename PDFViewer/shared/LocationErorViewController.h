#pragma once
#include "ui/ViewController.h"

#include <QPointer>

namespace ui {
class BarButtonItem;
class ImageView;
class Label;
} // namespace ui

// Shown when the photo library may not be read: a picture telling how to allow access and a
// Cancel button. Nothing is stored and the caller is not told.
class LocationErorViewController : public ui::ViewController {
    Q_OBJECT
  public:
    // `folder`: the photo library's folder that cannot be read, named under the picture.
    explicit LocationErorViewController(const QString& folder = {}, QObject* parent = nullptr);

    // Presents the screen in its own navigation stack over `caller`.
    static LocationErorViewController* presentFrom(ui::ViewController& caller, const QString& folder = {});

    QPointer<ui::ImageView> imageView;
    QPointer<ui::Label> lblFolder;
    QPointer<ui::BarButtonItem> cancelEdit;
    // The picture shown on this device.
    static QString imageName();

  protected:
    void loadView() override;
    void viewDidLoad() override;

  private:
    QString m_folder;
};
