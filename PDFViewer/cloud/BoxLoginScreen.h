#pragma once
#include "ui/ViewController.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <utility>

namespace ui {
class Button;
class Label;
} // namespace ui

// The Box sign-in: it sends the user to Box in the browser and waits for the return. It
// reports its result once: 0 signed in, 1 cancelled.
class BoxLoginScreen : public ui::ViewController {
    Q_OBJECT
  public:
    enum Result { SignedIn = 0, Cancelled = 1 };
    explicit BoxLoginScreen(QObject* parent = nullptr);
    ~BoxLoginScreen() override;

    // The user whose files the browser shows; empty while nobody is signed in.
    static QString signedInUser();
    // Forgets the stored user and tokens, so the sign-in shows next time.
    static void signOut();

    // Opens the sign-in page in the browser.
    void signIn();

    std::function<void(BoxLoginScreen*, int)> onResult;
    void finishWithResult(int result) {
        if (auto report = std::exchange(onResult, nullptr))
            report(this, result);
    }

    QPointer<ui::Label> lblStatus;
    QPointer<ui::Button> btnSignIn;

  protected:
    void loadView() override;

  private:
    void signInFinished(bool signedIn, const QString& message);

    QMetaObject::Connection m_finished;
};
