#include "settings/PrivateEnterPassWordViewController.h"
#include "common/Names.h"
#include "common/ThemePalette.h"

#include "common/Utility.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "settings/SecretCheck.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

#include <QVBoxLayout>

PrivateEnterPassWordViewController::PrivateEnterPassWordViewController(QObject* parent)
    : ui::ViewController(parent) {}

void PrivateEnterPassWordViewController::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, ThemePalette::passwordScreen());
    view->setPalette(p);

    auto* card = new QWidget(view);
    card->setObjectName(QStringLiteral("passwordCard"));
    card->setStyleSheet(ThemePalette::cardStyleSheet(QStringLiteral("passwordCard"), 14, false));
    card->setFixedWidth(300);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 18, 20, 20);
    cardLayout->setSpacing(10);

    auto* heading = new ui::Label(QString(), card);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setTextFont(ui::Font::boldSystem(18));
    heading->setTextColor(ThemePalette::fileNameText());
    heading->setTextAlignment(Qt::AlignHCenter);
    lblStatus = new ui::Label(QString(), card);
    lblStatus->setNumberOfLines(0);
    lblStatus->setTextColor(ui::Color::secondaryText());
    lblStatus->setTextAlignment(Qt::AlignHCenter);
    txtPrivateAccessPassword = new ui::TextField(card);
    txtPrivateAccessPassword->setSecureTextEntry(true);
    txtPrivateAccessPassword->setMinimumHeight(40);
    txtPrivateAccessPassword->setFont(ui::Font::system(17));
    txtPrivateAccessPassword->shouldReturn = [this](ui::TextField*) {
        CheckPassWord();
        return true;
    };
    txtPrivateAccessPassword->onTextChanged = [this](ui::TextField*) { textFieldDidChange(); };
    cardLayout->addWidget(heading);
    cardLayout->addWidget(lblStatus);
    cardLayout->addWidget(txtPrivateAccessPassword);

    auto* outer = new QVBoxLayout(view);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(2);
    setView(view);
}

void PrivateEnterPassWordViewController::viewWillAppear(bool) {
    const bool passcode = PrivatePasswordType == 1 || PrivatePasswordType == 2;
    setTitle(passcode ? QStringLiteral("Passcode") : QStringLiteral("Private"));
    if (auto* heading = view()->findChild<ui::Label*>(QStringLiteral("heading")))
        heading->setText(passcode ? QStringLiteral("Enter Passcode") : QStringLiteral("Enter Password"));
    lblStatus->setText(PrivatePasswordType == 0
                           ? QStringLiteral("The Private folder is protected by a password.")
                           : QString());
    lblStatus->setVisible(PrivatePasswordType == 0);
    navigationItem().setHidesBackButton(PrivatePasswordType == 2);
    if (PrivatePasswordType == 1) {
        auto* cancel = new ui::BarButtonItem(QStringLiteral("Cancel"), ui::BarButtonItem::Style::Bordered);
        cancel->onTap = [this](ui::BarButtonItem*) { dismissViewControllerAnimated(true); };
        navigationItem().setLeftBarButtonItem(cancel);
    }
    txtPrivateAccessPassword->becomeFirstResponder();
}

bool PrivateEnterPassWordViewController::checkPasswordCorrect() const {
    const QString key = PrivatePasswordType == 1 || PrivatePasswordType == 2 ? Secret::MainPasscode
                                                                             : Secret::privateAccessPassword;
    return SecretCheck::accepts(key, txtPrivateAccessPassword ? txtPrivateAccessPassword->text() : QString());
}

void PrivateEnterPassWordViewController::CheckPassWord() {
    if (!checkPasswordCorrect()) {
        (new ui::AlertView(fnd::Localized::string(QStringLiteral("enter_wrong_alert_title")),
                           fnd::Localized::string(QStringLiteral("enter_wrong_alert_message")), nullptr,
                           QStringLiteral("ok"), {}))
            ->show();
        return;
    }
    const QString entry = txtPrivateAccessPassword->text();
    txtPrivateAccessPassword->clear();
    switch (PrivatePasswordType) {
    case 1:
        fnd::Keychain::remove(Secret::MainPasscode);
        fnd::NotificationCenter::defaultCenter().post(Notice::PASSCODECHANGE);
        dismissViewControllerAnimated(true);
        break;
    case 2:
        dismissViewControllerAnimated(true);
        break;
    default: {
        auto list = std::make_unique<MTViewController>();
        list->setCurrentPath(fnd::Paths::privateFolder());
        fnd::Keychain::set(Secret::privateAccessPassword, entry);
        if (auto* nav = navigationController())
            nav->pushViewController(std::move(list), true);
        break;
    }
    }
}

void PrivateEnterPassWordViewController::textFieldDidChange() {
    if (PrivatePasswordType == 2 && checkPasswordCorrect()) {
        txtPrivateAccessPassword->clear();
        dismissViewControllerAnimated(true);
    }
}
