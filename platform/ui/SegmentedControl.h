#pragma once
#include "ui/Image.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace ui {

// A row of segments. A momentary control reports the tapped segment and then shows none
// selected again.
class SegmentedControl : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(const QStringList& items, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(m_titles.size()); }
    QString titleForSegmentAtIndex(int index) const { return m_titles.value(index); }
    void setTitleForSegmentAtIndex(const QString& title, int index);
    // An image shown in place of the segment's title.
    void setImageForSegmentAtIndex(const Image& image, int index);
    bool isEnabledForSegmentAtIndex(int index) const { return !m_disabled.contains(index); }
    void setEnabledForSegmentAtIndex(bool enabled, int index);
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) { m_momentary = momentary; }
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& tint);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // What a tap on a segment calls.
    void tapSegment(int index);
    std::function<void(SegmentedControl*)> onValueChanged;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int segmentAt(int x) const;

    QStringList m_titles;
    QHash<int, Image> m_images;
    QList<int> m_disabled;
    int m_selected = kNoSegment;
    int m_pressed = kNoSegment;
    bool m_momentary = false;
    QColor m_tint;
    int m_tag = 0;
};

} // namespace ui
