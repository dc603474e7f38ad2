/*
 * Builds the card every password screen shares: a fixed-width white card on a coloured window,
 * with a heading, hidden status and problem lines, two hidden buttons, and fields that addField
 * inserts above the problem line. Screens change texts through showStatus and showProblem; both
 * toggle visibility and call relayout, so wrapped lines get their height at the card's inner width
 * at once. setBusy locks a screen's bar buttons and back button while a store request runs, and
 * restores the back button to the state it had before.
 */
#include "settings/PasswordForm.h"
#include "common/ThemePalette.h"

#include "common/Utility.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kCardWidth = 300;
constexpr int kMargin = 20;
// 300 - 2 × 20 = 260: the width at which the status and problem lines wrap and are measured.
constexpr int kInnerWidth = kCardWidth - 2 * kMargin;
} // namespace

PasswordForm::PasswordForm(QWidget* parent) : QWidget(parent) {
    // The colour is set through the Window palette role, which only shows when the widget fills
    // its own background.
    setAutoFillBackground(true);
    setColoredBackground(true);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("passwordCard"));
    // The id selector keeps the white rounded style on the card itself rather than cascading into
    // its child widgets.
    card->setStyleSheet(QStringLiteral("#passwordCard { background: white; border-radius: 14px; }"));
    card->setFixedWidth(kCardWidth);
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setContentsMargins(kMargin, 18, kMargin, 20);
    m_cardLayout->setSpacing(10);

    m_heading = new ui::Label(QString(), card);
    m_heading->setTextFont(ui::Font::boldSystem(18));
    m_heading->setTextColor(ThemePalette::fileNameText());
    m_heading->setTextAlignment(Qt::AlignHCenter);
    m_status = new ui::Label(QString(), card);
    m_status->setNumberOfLines(0);
    m_status->setTextFont(ui::Font::system(14));
    // A set width, so wrapped lines are measured at the width they are drawn at.
    m_status->setFixedWidth(kInnerWidth);
    m_status->setTextColor(ui::Color::secondaryText());
    m_status->setTextAlignment(Qt::AlignHCenter);
    m_status->hide();
    m_problem = new ui::Label(QString(), card);
    m_problem->setNumberOfLines(0);
    m_problem->setTextFont(ui::Font::system(14));
    m_problem->setFixedWidth(kInnerWidth);
    m_problem->setTextColor(ui::Color::destructive());
    m_problem->setTextAlignment(Qt::AlignHCenter);
    m_problem->hide();
    // Both buttons start hidden; showProblem decides which of them appear.
    m_retry = new ui::Button(ui::Button::Type::RoundedRect, card);
    m_retry->setTitle(QStringLiteral("Try Again"));
    m_retry->setMinimumHeight(36);
    m_retry->hide();
    m_recovery = new ui::Button(ui::Button::Type::RoundedRect, card);
    m_recovery->setTitle(QStringLiteral("Mail for Code"));
    m_recovery->setMinimumHeight(36);
    m_recovery->hide();
    m_cardLayout->addWidget(m_heading);
    m_cardLayout->addWidget(m_status);
    m_cardLayout->addWidget(m_problem);
    // Side by side, so the card still fits a phone turned sideways.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_retry, 1);
    buttons->addWidget(m_recovery, 1);
    m_cardLayout->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    // Stretch 1 above and 2 below splits the free height 1:2, so the card sits about a third of
    // the way down.
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(2);
}

void PasswordForm::setColoredBackground(bool colored) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colored ? ThemePalette::passwordScreen() : ThemePalette::background());
    setPalette(p);
}

ui::TextField* PasswordForm::addField(const QString& placeholder) {
    auto* field = new ui::TextField(m_cardLayout->parentWidget());
    field->setSecureTextEntry(true);
    field->setPlaceholder(placeholder);
    field->setMinimumHeight(40);
    field->setFont(ThemePalette::boldFont(20));
    // Fields go above the problem line and the retry button.
    m_cardLayout->insertWidget(m_cardLayout->indexOf(m_problem), field);
    return field;
}

void PasswordForm::showProblem(const QString& text, bool offerRetry, bool offerRecoveryMail) {
    m_problem->setText(text);
    // An empty text hides the line, so showProblem(QString(), false) clears the problem and both
    // buttons together.
    m_problem->setVisible(!text.isEmpty());
    m_retry->setVisible(offerRetry);
    m_recovery->setVisible(offerRecoveryMail);
    relayout();
}

void PasswordForm::setBusy(ui::ViewController& screen, bool busy) {
    // Returning on an unchanged state stops a second busy call from recording the back button it
    // had just hidden itself.
    if (busy == m_busy)
        return;
    m_busy = busy;
    ui::NavigationItem& item = screen.navigationItem();
    for (ui::BarButtonItem* button : item.leftBarButtonItems() + item.rightBarButtonItems())
        button->setEnabled(!busy);
    if (busy)
        m_backWasHidden = item.hidesBackButton();
    item.setHidesBackButton(busy || m_backWasHidden);
}

void PasswordForm::showStatus(const QString& text) {
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    relayout();
}

ui::AlertView* PasswordForm::alert(const QString& title, const QString& message, const QString& button,
                                   ui::ViewController* screen) {
    auto* alert = new ui::AlertView(title, message, nullptr, button, {});
    alert->setOwnerScreen(screen);
    alert->show();
    return alert;
}

void PasswordForm::relayout() {
    // Wrapped lines take the height their text needs at the card's width.
    for (ui::Label* label : {m_status.data(), m_problem.data()})
        label->setFixedHeight(qMax(0, label->heightForWidth(kInnerWidth)));
    // Inner layout first, then the outer one, so the card is re-centred at its new height now
    // rather than on a later layout pass.
    m_cardLayout->activate();
    layout()->activate();
}
