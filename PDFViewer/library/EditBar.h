#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
namespace ui {
class BarButtonItem;
class Toolbar;
} // namespace ui

// The main list's edit bar, owned by the list: select all and the eight operation buttons,
// which take the toolbar's place in edit mode. The list answers the taps (`onTap`); the bar
// applies the rules that enable the buttons for a selection.
class EditBar : public QObject {
    Q_OBJECT
  public:
    enum class Action { SelectAll, Delete, Move, Copy, Mail, Zip, Rename, OpenIn, Upload };

    explicit EditBar(QWidget* host, QObject* parent = nullptr);

    ui::Toolbar* view() const { return m_bar; }
    ui::BarButtonItem* button(Action action) const;
    // The eight operation buttons, in bar order (select all is not one of them).
    QList<ui::BarButtonItem*> operationButtons() const;

    // Called with the tapped button.
    std::function<void(Action, ui::BarButtonItem*)> onTap;

    // Rename needs one entry; mail, upload and open-in no folder, open-in exactly one file;
    // the rest any entry. `names` are entries of `folder`.
    void enableFor(const QStringList& names, const QString& folder);
    void disableAll();

  private:
    QPointer<ui::Toolbar> m_bar;
    QList<QPointer<ui::BarButtonItem>> m_buttons; // in Action order
};
