#pragma once
#include <QImage>
#include <QPixmap>
#include <QString>

namespace ui {

// An image of the application's resources, or none.
class Image {
  public:
    Image() = default;
    explicit Image(QImage image) : m_image(std::move(image)) {}

    // ":/images/<name>", preferring the device family's variant ("-ipad", "-568h",
    // "-iphone") and accepting a name without extension (png, then svg). None when missing.
    static Image named(const QString& name);
    static Image fromFile(const QString& path);

    bool isNone() const { return m_image.isNull(); }
    explicit operator bool() const { return !isNone(); }
    QSize size() const { return m_image.size(); }
    const QImage& image() const { return m_image; }
    QPixmap pixmap() const { return QPixmap::fromImage(m_image); }

  private:
    QImage m_image;
};

} // namespace ui
