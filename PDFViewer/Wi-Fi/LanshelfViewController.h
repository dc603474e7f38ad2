#pragma once
#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class LanshelfFileService;
namespace ui {
class Label;
}

// The Wi-Fi transfer screen: while it is shown, a browser on the local network reaches
// the library at the address it displays. The web server runs only between appear and
// disappear; the only way back is the close button, after a question.
class LanshelfViewController : public ui::ViewController, public ui::AlertViewDelegate {
    Q_OBJECT
  public:
    explicit LanshelfViewController(QObject* parent = nullptr);
    ~LanshelfViewController() override;

    // The entries offered to the browser, and their rebuild.
    const QStringList& fileList() const;
    void loadFileList();

    // The file service behind the page; made when the view loads.
    LanshelfFileService* service() const { return m_service.get(); }
    // Runs on each new service before it first starts (tests keep publication off).
    static inline std::function<void(LanshelfFileService&)> onServiceMade;

    QPointer<ui::Label> urlLabel;
    QPointer<ui::Label> lblWiFi;
    QPointer<ui::Label> lblText;

    // The close button's question; "Yes" leaves the screen.
    void closeButtonTapped();
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    QPointer<ui::AlertView> closeAlert;
    void layout();
    // Starts serving and shows the address, or why there is none.
    void startServing();
    void stopServing();

    std::unique_ptr<LanshelfFileService> m_service;
    QPointer<QWidget> m_card;
    QPointer<QWidget> m_icon;
};
