#include "ui/Image.h"

#include "foundation/Device.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <optional>

namespace ui {

namespace {

QStringList variantSuffixes() {
    if (fnd::Device::isPad())
        return {QStringLiteral("-ipad"), QString()};
    if (fnd::Device::screenHeight() > 480)
        return {QStringLiteral("-iphone-568h"), QStringLiteral("-568h"), QStringLiteral("-iphone"),
                QString()};
    return {QStringLiteral("-iphone"), QString()};
}

QImage load(const QString& path) {
    // Only regular files: reading a pipe or a device named like an image would never end.
    if (!QFileInfo(path).isFile())
        return {};
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return {};
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    return QImage(path);
}

// Resources never change while the program runs: each name is decoded once per device
// family. The lists ask for the same few icons on every row they build.
class NamedImageCache {
  public:
    std::optional<QImage> find(const QString& key) {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_images.constFind(key);
        return it == m_images.constEnd() ? std::nullopt : std::optional<QImage>(*it);
    }
    void insert(const QString& key, const QImage& image) {
        const QMutexLocker lock(&m_mutex);
        if (m_images.size() >= kMaxImages)
            m_images.clear();
        m_images.insert(key, image);
    }

  private:
    static constexpr qsizetype kMaxImages = 256;
    QMutex m_mutex;
    QHash<QString, QImage> m_images;
};

NamedImageCache& namedImages() {
    static NamedImageCache cache;
    return cache;
}

QImage loadNamed(const QString& name) {
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    const QStringList extensions =
        suffix.isEmpty() ? QStringList{QStringLiteral("png"), QStringLiteral("svg")} : QStringList{suffix};
    for (const QString& variant : variantSuffixes()) {
        // A name that already names its variant is used as it is.
        if (!variant.isEmpty() && base.endsWith(variant))
            continue;
        for (const QString& ext : extensions) {
            QImage image = load(QStringLiteral(":/images/%1%2.%3").arg(base, variant, ext));
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

} // namespace

Image Image::named(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return {};
    const QString key = variantSuffixes().constFirst() + QLatin1Char('\n') + name;
    if (auto cached = namedImages().find(key))
        return Image(std::move(*cached));
    QImage image = loadNamed(name);
    namedImages().insert(key, image);
    return Image(std::move(image));
}

Image Image::fromFile(const QString& path) {
    return Image(load(path));
}

} // namespace ui
