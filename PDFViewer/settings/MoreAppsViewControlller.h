#pragma once
#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include <QPointer>

namespace ui {
class Button;
}

// Three other applications of the maker, each with a short pitch and a link to its store
// page. Portrait only.
class MoreAppsViewControlller : public ui::ViewController, public ui::AlertViewDelegate {
    Q_OBJECT
  public:
    explicit MoreAppsViewControlller(QObject* parent = nullptr);

    void btnStrongbinClicke(ui::Button* sender = nullptr);
    void btnEcholotClicked(ui::Button* sender = nullptr);
    void btnLonghaulClicked(ui::Button* sender = nullptr);
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

    // The alerts last shown, one per application; a newer one replaces the older.
    QPointer<ui::AlertView> alertStrongbin;
    QPointer<ui::AlertView> alertEcholot;
    QPointer<ui::AlertView> alertLonghaul;

    ui::Button* button(int index) const { return m_buttons.value(index); }
    // Store pages of Strongbin Pro, Echolot and Longhaul, from the build settings.
    QStringList storeUrls;

  protected:
    void loadView() override;
    void viewDidLoad() override;

  private:
    QPointer<ui::AlertView> showPitch(const QString& title, const QString& message);
    // Why a store page did not open.
    void tell(const QString& title, const QString& message);

    QList<ui::Button*> m_buttons;
};
