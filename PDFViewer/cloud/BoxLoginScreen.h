#pragma once
#include "common/PendingScreen.h"

#include <functional>
#include <utility>

// The Box sign-in. It reports its result once: 0 signed in, 1 cancelled.
class BoxLoginScreen : public PendingScreen {
    Q_OBJECT
  public:
    enum Result { SignedIn = 0, Cancelled = 1 };
    explicit BoxLoginScreen(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Box Sign-In"), parent) {}

    // The user whose files the browser shows; empty while nobody is signed in.
    static QString signedInUser() { return {}; }

    std::function<void(BoxLoginScreen*, int)> onResult;
    void finishWithResult(int result) {
        if (auto report = std::exchange(onResult, nullptr))
            report(this, result);
    }
};
