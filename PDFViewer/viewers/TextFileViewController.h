#pragma once
#include "foundation/NotificationCenter.h"
#include "shell/DisplayHold.h"
#include "ui/ViewController.h"

#include <QPointer>

class MTAppDelegate;
namespace ui {
class AlertView;
class BarButtonItem;
class TextView;
} // namespace ui

// Shows one plain-text note for editing and saves it in UTF-8; without a path it makes a
// new note in the state object's folder, named through the name prompt. The text is read
// when a note is handed over, not on every appearance, so coming back from the prompt
// keeps what was typed.
class TextFileViewController : public ui::ViewController {
    Q_OBJECT
  public:
    explicit TextFileViewController(QObject* parent = nullptr);
    ~TextFileViewController() override;

    QString strFilePath() const { return m_strFilePath; }
    // Hands over the note to show (empty: a new note); it is read when the editor next appears.
    void setStrFilePath(const QString& path);

    QPointer<ui::TextView> txtView;
    MTAppDelegate* appDelegate = nullptr;

    void btnSaveClicked();
    // "TextFileName": writes the new note under the name the prompt accepted.
    void writeToTextFile(const fnd::Notification& notification);
    void showAlertAndWithMessage(const QString& title, const QString& message);

    // False while the note shown is one that may not be saved over (not UTF-8, unreadable).
    bool isSavable() const { return m_savable; }
    // Typed text that is not in the file yet.
    bool hasUnsavedChanges() const;
    // Back with unsaved changes asks first: Save, Discard or Cancel.
    bool navigationShouldPopOnBackButton() override;
    ui::BarButtonItem* saveButton() const { return m_save; }

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    void loadNote();
    void readNote();
    void showText(const QString& text);
    void askHowToOpen(const QString& name);
    void askAboutUnsavedChanges();
    void setSavable(bool savable);
    void focusText();

    QString m_strFilePath;
    bool m_needsLoad = true;
    bool m_savable = true;
    // Set while this editor's name prompt is open: only then does "TextFileName" concern it.
    bool m_awaitingName = false;
    ui::BarButtonItem* m_save = nullptr;
    QPointer<ui::AlertView> m_encodingAlert;
    QPointer<ui::AlertView> m_unsavedAlert;
    // The text as the file holds it (as shown when read, or as last written).
    QString m_storedText;
    fnd::ObserverToken m_nameObserver;
    // The busy panel while this screen works.
    DisplayHold m_busy;
};
