#pragma once
#include "ui/Image.h"

#include <QAbstractButton>
#include <functional>

namespace ui {

// A tappable control with a tag, a title and/or image. Custom buttons draw only their
// content; rounded ones draw a light rounded frame. onTap is the target-action.
class Button : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Type { Custom, RoundedRect };

    explicit Button(Type type = Type::RoundedRect, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString title() const { return text(); }
    void setTitle(const QString& title) {
        setText(title);
        update();
    }
    const Image& image() const { return m_image; }
    void setImage(const Image& image);
    void setBackgroundImage(const Image& image);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);
    // The image over the title, both centred, instead of side by side.
    bool isImageAboveTitle() const { return m_imageAbove; }
    void setImageAboveTitle(bool above) {
        m_imageAbove = above;
        updateGeometry();
        update();
    }
    bool isSelectedState() const { return m_selected; }
    void setSelectedState(bool selected);

    // What a click calls (enabled buttons only).
    void tap();
    std::function<void(Button*)> onTap;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Type m_type = Type::RoundedRect;
    int m_tag = 0;
    Image m_image;
    Image m_backgroundImage;
    QColor m_titleColor;
    bool m_selected = false;
    bool m_imageAbove = false;
};

} // namespace ui
