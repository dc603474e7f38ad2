#pragma once
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QPointer>
#include <QWidget>

namespace ui {

enum class EditingStyle { None = 0, Delete = 1, Insert = 2, MultiSelect = 3 };

// One row of a table. On reuse the cell is emptied (texts, image, accessory and every
// view a screen added), so a screen rebuilds it from nothing.
class TableViewCell : public QWidget {
    Q_OBJECT
  public:
    enum class Style { Default, Subtitle, Value1 };
    enum class Accessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
    enum class SelectionStyle { None, Blue, Gray };
    enum GroupEdge { Middle = 0, First = 1, Last = 2 };
    // How far edit mode's selection circle pushes the content to the right.
    static constexpr int kEditGutter = 40;
    static constexpr int kReorderWidth = 40;

    TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    Label* textLabel() const { return m_textLabel; }
    Label* detailTextLabel() const { return m_detailLabel; }
    ImageView* imageView() const { return m_imageView; }
    // Screens add their own views here.
    QWidget* contentView() const { return m_contentView; }

    Accessory accessoryType() const { return m_accessory; }
    void setAccessoryType(Accessory accessory);
    QWidget* accessoryView() const { return m_accessoryView; }
    // Takes ownership.
    void setAccessoryView(QWidget* view);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) {
        m_selectionStyle = style;
        update();
    }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color) {
        m_background = color;
        update();
    }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int indentationLevel() const { return m_indentation; }
    void setIndentationLevel(int level);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);
    // Set by the table: the edit-mode selection circle is shown for this row.
    bool showsEditControl() const { return m_showsEditControl; }
    void setShowsEditControl(bool shows);
    // Set by the table: the edit-mode delete control (left) and reorder grip (right).
    bool showsDeleteControl() const { return m_showsDeleteControl; }
    void setShowsDeleteControl(bool shows);
    bool showsReorderControl() const { return m_showsReorderControl; }
    void setShowsReorderControl(bool shows);
    void setGroupEdges(int edges, bool grouped);

    // Empties the cell for reuse.
    virtual void prepareForReuse();
    // What the user reads on the row: texts joined by " | ", then the accessory mark.
    QString displayText() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    virtual void layoutContent();

  private:
    void resetLabels();

    Style m_style;
    QString m_reuseIdentifier;
    QWidget* m_contentView = nullptr;
    Label* m_textLabel = nullptr;
    Label* m_detailLabel = nullptr;
    ImageView* m_imageView = nullptr;
    Accessory m_accessory = Accessory::None;
    QPointer<QWidget> m_accessoryView;
    SelectionStyle m_selectionStyle = SelectionStyle::Blue;
    QColor m_background{255, 255, 255};
    int m_tag = 0;
    int m_indentation = 0;
    bool m_selected = false;
    bool m_editing = false;
    bool m_showsEditControl = false;
    bool m_showsDeleteControl = false;
    bool m_showsReorderControl = false;
    bool m_grouped = false;
    int m_edges = Middle;
};

} // namespace ui
