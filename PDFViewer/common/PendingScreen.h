#pragma once
#include "ui/ViewController.h"

// A screen that is announced by the screens around it but not open yet: it shows its
// title and a short notice, so every button leads somewhere honest.
class PendingScreen : public ui::ViewController {
    Q_OBJECT
  public:
    explicit PendingScreen(const QString& title, QObject* parent = nullptr);

  protected:
    void loadView() override;
    // Shown as the first screen of a modal stack, the screen offers Done to close it.
    void viewWillAppear(bool animated) override;

  private:
    QString m_title;
};
