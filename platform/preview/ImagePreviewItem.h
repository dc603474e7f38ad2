#pragma once
#include <QImage>
#include <QWidget>

namespace preview {

// An image fitted into the page (never enlarged past its own size), turned upright
// by its orientation tag. An unreadable file shows a short message instead.
class ImagePreviewItem : public QWidget {
    Q_OBJECT
  public:
    explicit ImagePreviewItem(const QString& path, QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    bool isValid() const { return !m_image.isNull(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_image;
};

} // namespace preview
