#include "viewers/ImageViewController.h"
#include "common/ThemePalette.h"

#include "foundation/FileOps.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <QKeyEvent>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// Arrow keys step through the folder's images.
class ImagePage : public QWidget {
  public:
    explicit ImagePage(ImageViewController& owner) : m_owner(owner) { setFocusPolicy(Qt::StrongFocus); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Right)
            m_owner.showImageAtIndex(m_owner.imgTag + 1);
        else if (event->key() == Qt::Key_Left)
            m_owner.showImageAtIndex(m_owner.imgTag - 1);
        else
            QWidget::keyPressEvent(event);
    }

  private:
    ImageViewController& m_owner;
};

} // namespace

ImageViewController::ImageViewController(QObject* parent) : ui::ViewController(parent) {}

void ImageViewController::loadView() {
    auto* page = new ImagePage(*this);
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, ThemePalette::viewerBackground());
    page->setPalette(p);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_imageView = new ui::ImageView({}, page);
    m_imageView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    layout->addWidget(m_imageView);
    setView(page);
}

void ImageViewController::viewWillAppear(bool) {
    showImageAtIndex(imgTag);
    view()->setFocus(Qt::OtherFocusReason);
}

void ImageViewController::showImageAtIndex(int index) {
    if (index < 0 || index >= arrImgCount.size())
        return;
    imgTag = index;
    setTitle(fnd::FileOps::lastPathComponent(currentImagePath()));
    if (m_imageView)
        m_imageView->setImage(ui::Image::fromFile(currentImagePath()));
}
