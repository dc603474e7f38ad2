/*
 * Runs the Box sign-in screen: a heading, a note, a sign-in button and a status line. A tap asks
 * the shared BoxSession to start signing in and connects once to its signInFinished signal, then
 * shows a waiting message until the session answers. Success reports SignedIn through
 * finishWithResult. Failure clears the status and shows the session's message in an alert, leaving
 * the button ready for another try. The destructor drops the connection.
 */
#include "cloud/BoxLoginScreen.h"

#include "cloud/BoxSession.h"
#include "common/ThemePalette.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QVBoxLayout>

BoxLoginScreen::BoxLoginScreen(QObject* parent) : ui::ViewController(parent) {
    setTitle(QStringLiteral("Box"));
}

BoxLoginScreen::~BoxLoginScreen() {
    disconnect(m_finished);
}

QString BoxLoginScreen::signedInUser() {
    // shared() may give null; the result is then empty, the same as when nobody is signed in.
    const BoxSession* session = BoxSession::shared();
    return session ? session->user() : QString();
}

void BoxLoginScreen::signOut() {
    // With no shared session there is nothing stored to forget, so the call does nothing.
    if (BoxSession* session = BoxSession::shared())
        session->signOut();
}

void BoxLoginScreen::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, ui::Color::groupedBackground());
    view->setPalette(p);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(14);

    auto* heading = new ui::Label(QStringLiteral("Sign in to Box"), view);
    heading->setTextFont(ui::Font::boldSystem(20));
    heading->setTextAlignment(Qt::AlignHCenter);
    auto* note = new ui::Label(QStringLiteral("Box opens in your web browser. Sign in there and allow "
                                              "Pagewick to reach your files; then come back here."),
                               view);
    note->setTextColor(ui::Color::secondaryText());
    note->setTextAlignment(Qt::AlignHCenter);
    note->setNumberOfLines(0);
    btnSignIn = new ui::Button(ui::Button::Type::RoundedRect, view);
    btnSignIn->setTitle(QStringLiteral("Sign In with Box"));
    btnSignIn->setTitleColor(ThemePalette::tint());
    btnSignIn->setFixedSize(220, 44);
    btnSignIn->onTap = [this](ui::Button*) { signIn(); };
    lblStatus = new ui::Label(QString(), view);
    lblStatus->setTextColor(ui::Color::secondaryText());
    lblStatus->setTextAlignment(Qt::AlignHCenter);
    lblStatus->setNumberOfLines(0);

    // A stretch of 1 above and 2 below splits the free height 1:2, so the block sits a third of
    // the way down rather than centred.
    layout->addStretch(1);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addSpacing(6);
    layout->addWidget(btnSignIn, 0, Qt::AlignHCenter);
    layout->addWidget(lblStatus);
    layout->addStretch(2);
    setView(view);
}

void BoxLoginScreen::signIn() {
    BoxSession* session = BoxSession::shared();
    // Checked before connecting, so an absent or unconfigured session leaves no connection and no
    // waiting message.
    if (!session || !session->isConfigured()) {
        (new ui::AlertView(QStringLiteral("Box"),
                           QStringLiteral("Box is not set up in this version of Pagewick."), nullptr,
                           QStringLiteral("OK"), {}))
            ->show();
        return;
    }
    // A default Connection tests false, so a repeated tap reuses the first connection instead of
    // adding a second one that would report each result twice.
    if (!m_finished)
        m_finished = connect(session, &BoxSession::signInFinished, this, &BoxLoginScreen::signInFinished);
    // False means the browser step never began; the status text is left alone, so nothing claims
    // to be waiting.
    if (!session->signIn()) {
        (new ui::AlertView(QStringLiteral("Box"), QStringLiteral("The sign-in could not be started."),
                           nullptr, QStringLiteral("OK"), {}))
            ->show();
        return;
    }
    if (lblStatus)
        lblStatus->setText(QStringLiteral("Waiting for Box in your browser\u2026"));
}

void BoxLoginScreen::signInFinished(bool signedIn, const QString& message) {
    if (signedIn) {
        // finishWithResult empties onResult as it reports, so any later success reports nothing.
        finishWithResult(SignedIn);
        return;
    }
    // The screen stays up on failure; another tap reuses the same connection.
    if (lblStatus)
        lblStatus->setText(QString());
    (new ui::AlertView(QStringLiteral("Box"), message, nullptr, QStringLiteral("OK"), {}))->show();
}
