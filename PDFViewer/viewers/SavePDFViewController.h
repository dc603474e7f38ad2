#pragma once
#include "ui/ViewController.h"

#include <QPointer>
#include <optional>

class MTAppDelegate;
namespace ui {
class SegmentedControl;
class TextField;
} // namespace ui

// Asks for the name of the PDF made from photos and its page orientation. Save checks the
// name, shows the busy panel and hands the name to the photo list that opened this screen,
// which writes the document.
class SavePDFViewController : public ui::ViewController {
    Q_OBJECT
  public:
    // The "SAVEPDF" post carries this screen under this key, so only its opener answers.
    static constexpr QLatin1StringView kSenderKey{"sender"};
    // The photo list answers under this key why it cannot write now.
    static constexpr QLatin1StringView kRefusedKey{"refused"};

    explicit SavePDFViewController(QObject* parent = nullptr);
    ~SavePDFViewController() override;

    QPointer<ui::TextField> pdfNameTxtField;
    QPointer<ui::SegmentedControl> segmentSaveFile;
    MTAppDelegate* appDelegate = nullptr;

    void doneBtnClicked();
    void segementAction(ui::SegmentedControl* control);

    // Where the document named `name` (as typed) goes in `folder`; none when the name would
    // leave the folder.
    static std::optional<QString> documentPath(const QString& folder, const QString& name);
    // What is wrong with a typed name (empty when nothing is).
    static QString nameProblem(const QString& name);
    // Save was confirmed and the document is on its way.
    bool isPending() const { return m_pending; }

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  private:
    void alert(const QString& title, const QString& message, const QString& button);
    bool m_pending = false;
};
