#pragma once
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>

namespace ui {
class ImageView;
}

// Shows one image of a folder: the folder's images in list order and the position of the
// tapped one. The left and right arrow keys step through them.
class ImageViewController : public ui::ViewController {
    Q_OBJECT
  public:
    explicit ImageViewController(QObject* parent = nullptr);

    QStringList arrImgCount;
    int imgTag = 0;

    QString currentImagePath() const { return arrImgCount.value(imgTag); }
    void showImageAtIndex(int index);

  protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

  private:
    QPointer<ui::ImageView> m_imageView;
};
