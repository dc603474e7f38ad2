/*
 * A placeholder screen that shows its title and a note saying this part is not available yet. It
 * adds a Done button only when it is the root of a presented navigation stack.
 */
#include "common/PendingScreen.h"

#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

#include <QVBoxLayout>

PendingScreen::PendingScreen(const QString& title, QObject* parent)
    : ui::ViewController(parent), m_title(title) {
    setTitle(title);
}

// Built in code: a grouped background, then a centred bold heading and a wrapping note set between
// two stretches, so both sit mid-screen.
void PendingScreen::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, ui::Color::groupedBackground());
    view->setPalette(p);
    auto* layout = new QVBoxLayout(view);
    auto* heading = new ui::Label(m_title, view);
    heading->setTextFont(ui::Font::boldSystem(20));
    heading->setTextAlignment(Qt::AlignHCenter);
    auto* note =
        new ui::Label(QStringLiteral("This part of Pagewick is not available in this version yet."), view);
    note->setTextColor(ui::Color::secondaryText());
    note->setTextAlignment(Qt::AlignHCenter);
    // Zero lines means the note wraps onto as many lines as it needs.
    note->setNumberOfLines(0);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch();
    setView(view);
}

void PendingScreen::viewWillAppear(bool) {
    auto* nav = navigationController();
    // Done is added only when this screen is first in a presented navigation controller and
    // neither bar slot is taken. It never replaces a button the opener set, and repeat appearances
    // add no second one.
    const bool modalRoot = nav && nav->presentingViewController() && nav->viewControllers().value(0) == this;
    if (!modalRoot || navigationItem().leftBarButtonItem() || navigationItem().rightBarButtonItem())
        return;
    auto* done = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, this);
    done->onTap = [this](ui::BarButtonItem*) { dismissViewControllerAnimated(true); };
    navigationItem().setRightBarButtonItem(done);
}
