/*
 * Builds the file list's edit toolbar and keeps each button's enabled state in step with the
 * selection. The constructor makes one button per table row, separated by flexible spaces, and
 * forwards each tap to onTap with its Action. button() indexes m_buttons by the Action's value, so
 * the table's order must match the enum's values. disableAll and enableFor set the states from the
 * selected names and their folder.
 */
#include "library/EditBar.h"

#include "common/ThemePalette.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "ui/BarButtonItem.h"
#include "ui/Image.h"
#include "ui/Toolbar.h"

using fnd::FileOps;

EditBar::EditBar(QWidget* host, QObject* parent) : QObject(parent), m_bar(new ui::Toolbar(host)) {
    const struct {
        Action action;
        const char* image;
        const char* name;
    } buttons[] = {
        {Action::SelectAll, "editbar-selectall.png", "Select All"},
        {Action::Delete, "editbar-delete.png", "Delete"},
        {Action::Move, "editbar-move.png", "Move"},
        {Action::Copy, "editbar-copy.png", "Copy"},
        {Action::Mail, "editbar-mail.png", "E-mail"},
        {Action::Zip, "editbar-zip.png", "Zip"},
        {Action::Rename, "editbar-rename.png", "Rename"},
        {Action::OpenIn, "editbar-openin.png", "Open In"},
        {Action::Upload, "editbar-upload.png", "Upload"},
    };
    QList<ui::BarButtonItem*> items;
    for (const auto& b : buttons) {
        auto* item = new ui::BarButtonItem(ui::Image::named(QLatin1String(b.image)),
                                           ui::BarButtonItem::Style::Plain, this);
        item->setToolTip(QLatin1String(b.name));
        // The action is captured by value and onTap is read at tap time, so onTap may be set or
        // replaced after construction.
        item->onTap = [this, action = b.action](ui::BarButtonItem* sender) {
            if (onTap)
                onTap(action, sender);
        };
        m_buttons << item;
        // A flexible space goes between buttons but not before the first, so nine buttons give
        // seventeen items.
        if (!items.isEmpty())
            items << new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this);
        items << item;
    }
    // Nine buttons fit a portrait phone only when narrow; wider bars spread them out.
    if (!fnd::Device::isPad())
        for (ui::BarButtonItem* b : items)
            if (!b->isSpace())
                b->setWidth(26);
    m_bar->setItems(items);
    m_bar->setTintColor(ThemePalette::tint());
}

ui::BarButtonItem* EditBar::button(Action action) const {
    // An Action outside the list returns nullptr.
    return m_buttons.value(int(action));
}

QList<ui::BarButtonItem*> EditBar::operationButtons() const {
    QList<ui::BarButtonItem*> operations;
    // Starting at 1 leaves out the button at index 0, Select All by the table's order, so
    // disableAll keeps it enabled.
    for (qsizetype i = 1; i < m_buttons.size(); ++i)
        operations << m_buttons[i].data();
    return operations;
}

void EditBar::disableAll() {
    for (ui::BarButtonItem* b : operationButtons())
        b->setEnabled(false);
}

void EditBar::enableFor(const QStringList& names, const QString& folder) {
    const bool any = !names.isEmpty();
    for (Action a : {Action::Delete, Action::Move, Action::Copy, Action::Zip})
        button(a)->setEnabled(any);
    // Rename needs exactly one selected name.
    button(Action::Rename)->setEnabled(names.size() == 1);
    bool mail = any, openIn = any;
    bool fileSeen = false;
    for (const QString& name : names) {
        const auto path = FileOps::childPath(folder, name);
        // Names that resolve outside the folder or no longer exist are skipped and leave mail and
        // openIn unchanged.
        if (!path || !FileOps::exists(*path))
            continue;
        if (FileOps::isDirectory(*path)) {
            // Any folder in the selection turns off mailing, uploading and Open In.
            mail = openIn = false;
        } else {
            // Open In allows a single file, so the second file seen turns it off. Example: {a.pdf}
            // enables Open In, while {a.pdf, b.pdf} enables Mail but not Open In.
            if (fileSeen)
                openIn = false;
            fileSeen = true;
        }
    }
    button(Action::Mail)->setEnabled(mail);
    // Upload follows the same rule as Mail.
    button(Action::Upload)->setEnabled(mail);
    button(Action::OpenIn)->setEnabled(openIn);
}
