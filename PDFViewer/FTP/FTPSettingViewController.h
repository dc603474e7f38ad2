#pragma once
#include "ftp/FtpListingReader.h"
#include "shell/DisplayHold.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>
#include <optional>

class MTAppDelegate;
namespace ui {
class TextField;
}

// The FTP server form: title, host, login and password. "Done" saves them and tests
// them at once by listing the server's top folder; a passing test marks the server as
// usable for the browsers and remembers the first entry's owner as its display name.
// The settings screen's "FTP sharing" row pushes it.
class FTPSettingViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 60;

    explicit FTPSettingViewController(QObject* parent = nullptr);
    ~FTPSettingViewController() override;

    void checkFTPSetting();
    void showIndicator(const QString& title);
    void startReceiveAndwithUsetNameAndWithPassWord(const QString& host, const QString& userName,
                                                    const QString& password);
    bool isReceiving() const { return m_reader.isReceiving(); }
    // The field with tag 1 to 4 on screen (title, host, login, password), if its row is.
    ui::TextField* textFieldWithTag(int tag) const;

    // The reader's hooks, as this form uses them.
    void addListEntries(const QList<ftp::FtpEntry>& entries);
    void receiveDidStopWithStatus(const QString& status);
    const QString& status() const { return m_reader.status(); }

    QPointer<ui::TableView> tblView;
    QStringList arrValue;
    QStringList arrTextBoxValue;
    QString strTitle, strHost, strUser, strPass;
    QList<ftp::FtpEntry> listEntries;
    MTAppDelegate* appDelegate = nullptr;

    // Table.
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 4; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return false; }
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;

  private:
    void finishTestIfAnswered();

    ftp::FtpListingReader m_reader;
    // What each field holds (typed or stored), by tag - 1: rows are built anew.
    QStringList m_typed{QString(), QString(), QString(), QString()};
    // The stored password: still coming, arrived, or not readable.
    enum class PasswordState { Loading, Loaded, Unknown };
    PasswordState m_password = PasswordState::Loading;
    bool m_passwordEdited = false;
    bool m_doneWaiting = false; // "Done" came before the password
    bool m_testRunning = false;
    std::optional<QString> m_outcome;
    std::optional<QString> m_saveError;
    // The busy panel while this screen works.
    DisplayHold m_busy;
};
