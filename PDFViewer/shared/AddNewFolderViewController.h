#pragma once
#include "common/WeakDelegate.h"
#include "shared/AddnewFolderDelegate.h"
#include "shared/NameConfirmation.h"
#include "shell/DisplayHold.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <QPointer>

class MTAppDelegate;
namespace ui {
class Label;
} // namespace ui

// The one screen on which the user types a name: a new text note, a rename, a new folder
// (of a main list or of the destination picker), a recording, a zip archive or a folder on
// the FTP server. The mode is read from the state object each time the screen comes on;
// the screen checks the name, hands it on and closes. It creates and writes nothing itself.
class AddNewFolderViewController : public ui::ViewController {
    Q_OBJECT
  public:
    explicit AddNewFolderViewController(QObject* parent = nullptr);
    ~AddNewFolderViewController() override;

    // Folder in which modes 1, 2 and 6 look for an existing item.
    QString docPath;
    // Receiver of modes 1, 4, 6 and 7; not owned.
    WeakDelegate<AddnewFolderDelegate> delegate;
    QPointer<ui::TextField> txtFolderName;
    QPointer<ui::Label> lblName;
    // Mode 1: the extension of the item being renamed.
    QString strpathExtension;
    MTAppDelegate* appDelegate = nullptr;

    // The confirm action (Done button and return key).
    void Done();
    bool textFieldShouldReturn(ui::TextField* field);
    // Refuses a replacement that is exactly ".".
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field,
                                                                 ui::TextField::Range range,
                                                                 const QString& string);
    // Turns every ". " into " " (the double-space shortcut).
    void textFieldDidChange();
    void showIndicator(const QString& title);
    // Hides the busy panel and pops the prompt while it is still on top.
    void pop();

    // The mode this screen shows; a hand-over waiting for the run loop.
    int mode() const { return m_mode; }
    // Set by the flow that opens the prompt: the mode, and where a saved note returns to
    // (nothing: the screen below the one that opened the prompt).
    void setMode(int mode) { m_mode = mode; }
    void setPopTarget(ui::ViewController* target) { m_popTarget = target; }
    bool isHandOverPending() const { return m_pending; }

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    NameContext context() const;
    void handOver(const NameOutcome& outcome);
    // The hand-overs of the modes (`NamePromptModeRow`).
    friend struct NamePromptModeRow;
    void saveTextNote(const NameOutcome& outcome);
    void handOverRename(const NameOutcome& outcome);
    void handOverNewFolder(const NameOutcome& outcome);
    void handOverRecording(const NameOutcome& outcome);
    void makeZip(const NameOutcome& outcome);
    void handOverFtpFolder(const NameOutcome& outcome);
    void styleRecorderBar();
    void returnToNoteList();
    void layoutControls(fnd::Orientation orientation);
    void setBackgroundClear(bool clear);

    int m_mode = 0;
    QPointer<ui::ViewController> m_popTarget;
    bool m_pending = false;
    // The busy panel while this screen works.
    DisplayHold m_busy;
};
