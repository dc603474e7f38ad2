#include "common/PendingScreen.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QVBoxLayout>

PendingScreen::PendingScreen(const QString& title, QObject* parent)
    : ui::ViewController(parent), m_title(title) {
    setTitle(title);
}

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
    note->setNumberOfLines(0);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch();
    setView(view);
}
