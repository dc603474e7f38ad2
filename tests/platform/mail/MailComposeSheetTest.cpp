#include "mail/MailComposer.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using mail::DesktopMailComposer;
using mail::MailComposeResult;

class MailComposeSheetTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        DesktopMailComposer::setLauncher([this](const QString& program, const QStringList& args) {
            launched << program;
            arguments = args;
            return mailClient;
        });
    }
    void TearDown() override {
        if (QWidget* sheet = DesktopMailComposer::currentSheet())
            sheet->close();
        UiDriver::flushDeletes();
        DesktopMailComposer::setLauncher({});
        UiTest::TearDown();
    }
    QWidget* compose() {
        mail::MailMessage message;
        message.attachments << mail::MailAttachment{QByteArray(2048, 'x'), "application/pdf", "Report.pdf"}
                            << mail::MailAttachment{QByteArray("hi"), "application/", "README"};
        composer.compose(message, [this](MailComposeResult r, const QString& e) {
            results << r;
            error = e;
        });
        return DesktopMailComposer::currentSheet();
    }
    template <class W> static W* child(QWidget* sheet, const char* name) {
        return sheet->findChild<W*>(QString::fromLatin1(name));
    }

    DesktopMailComposer composer;
    bool mailClient = true;
    QStringList launched, arguments;
    QList<MailComposeResult> results;
    QString error;
};

TEST_F(MailComposeSheetTest, SendHandsTheEditedMessageWithItsAttachmentsToTheMailClient) {
    QWidget* sheet = compose();
    ASSERT_NE(sheet, nullptr);
    auto* list = child<QListWidget>(sheet, "attachments");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Report.pdf (2.00 KiB)");
    EXPECT_EQ(list->item(1)->text(), "README (2 bytes)");
    child<QLineEdit>(sheet, "to")->setText("a@example.org, --b@example.org");
    child<QLineEdit>(sheet, "subject")->setText("Files");
    child<QPlainTextEdit>(sheet, "body")->setPlainText("See attached.");
    EXPECT_TRUE(UiDriver::screenshot(*sheet, QDir::currentPath() + "/screenshots/mail-compose-sheet.png"));
    child<QPushButton>(sheet, "send")->click();

    EXPECT_EQ(results, QList<MailComposeResult>({MailComposeResult::Sent}));
    EXPECT_EQ(launched, QStringList({"xdg-email"}));
    const int to = int(arguments.indexOf("--to"));
    ASSERT_GE(to, 0);
    EXPECT_EQ(arguments.mid(to), QStringList({"--to", "a@example.org", "--to", "--b@example.org"}));
    EXPECT_EQ(arguments.mid(arguments.indexOf("--subject"), 2), QStringList({"--subject", "Files"}));
    EXPECT_EQ(arguments.mid(arguments.indexOf("--body"), 2), QStringList({"--body", "See attached."}));
    QStringList attached;
    for (int i = 0; i < arguments.size(); ++i)
        if (arguments[i] == "--attach")
            attached << arguments.value(i + 1);
    ASSERT_EQ(attached.size(), 2);
    QFile report(attached[0]);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), QByteArray(2048, 'x'));
    EXPECT_TRUE(attached[1].endsWith("/README"));
}

TEST_F(MailComposeSheetTest, WithoutAMailClientTheSheetSaysSoAndReportsFailed) {
    mailClient = false;
    QWidget* sheet = compose();
    child<QPushButton>(sheet, "send")->click();
    EXPECT_EQ(results, QList<MailComposeResult>({MailComposeResult::Failed}));
    auto* status = child<QLabel>(sheet, "status");
    EXPECT_FALSE(status->isHidden());
    EXPECT_TRUE(status->text().contains("No mail program")) << status->text().toStdString();
    child<QPushButton>(sheet, "cancel")->click();
    UiDriver::flushDeletes();
    EXPECT_EQ(results.size(), 1) << "the caller hears once";
}

TEST_F(MailComposeSheetTest, CancelReportsCancelledAndLaunchesNothing) {
    QWidget* sheet = compose();
    child<QPushButton>(sheet, "cancel")->click();
    UiDriver::flushDeletes();
    EXPECT_EQ(results, QList<MailComposeResult>({MailComposeResult::Cancelled}));
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_EQ(DesktopMailComposer::currentSheet(), nullptr);
}
