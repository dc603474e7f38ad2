#pragma once
#include "ui/Image.h"

#include <QWidget>

namespace ui {

// Shows an image, scaled by its content mode.
class ImageView : public QWidget {
    Q_OBJECT
  public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(const Image& image = {}, QWidget* parent = nullptr);

    const Image& image() const { return m_image; }
    void setImage(const Image& image);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);
    // The rectangle the image is drawn in.
    QRect imageRect() const;

    QSize sizeHint() const override { return m_image.isNone() ? QSize(0, 0) : m_image.size(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Image m_image;
    ContentMode m_mode = ContentMode::ScaleAspectFit;
};

} // namespace ui
