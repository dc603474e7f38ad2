#include "cloud/DropboxSession.h"
#include "support/MemoryCredentialBackend.h"
#include "support/PagewickTest.h"

#include <QUrlQuery>

class DropboxSessionTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        fnd::Keychain::setBackend(keys);
    }
    std::shared_ptr<MemoryCredentialBackend> keys = std::make_shared<MemoryCredentialBackend>();
};

struct FailureRecorder : DropboxSessionDelegate {
    QStringList users;
    void sessionDidReceiveAuthorizationFailure(DropboxSession*, const QString& userId) override {
        users << userId;
    }
};

TEST_F(DropboxSessionTest, AcceptsOnlyTheReturnOfALinkItStarted) {
    DropboxSession session("abc123", "secret9", DropboxSession::kRootDropbox);
    QUrl opened;
    session.openInBrowser = [&](const QUrl& u) { opened = u; };

    const QUrl forged("db-abc123://1/connect?uid=7&oauth_token=t&oauth_token_secret=s&state=guess");
    EXPECT_FALSE(session.handleOpenURL(forged)) << "no link was started";
    EXPECT_FALSE(session.handleOpenURL(QUrl("db-other://1/connect")));
    EXPECT_FALSE(session.handleOpenURL(QUrl("https://example.invalid/")));

    session.linkUserIdFromController("7", nullptr);
    const QString state = QUrlQuery(opened).queryItemValue("state");
    ASSERT_FALSE(state.isEmpty());
    EXPECT_EQ(QUrlQuery(opened).queryItemValue("u"), "7");
    EXPECT_FALSE(session.handleOpenURL(forged)) << "wrong state";
    const QUrl good("db-ABC123://1/connect?uid=7&oauth_token=t&oauth_token_secret=s&state=" + state);
    EXPECT_TRUE(session.handleOpenURL(good));
    EXPECT_TRUE(session.isLinked());
    EXPECT_FALSE(session.handleOpenURL(good)) << "a state is good once";
    EXPECT_EQ(keys->items.value("DropboxToken:7"), "t\ns");

    DropboxSession again("abc123", "secret9", DropboxSession::kRootDropbox);
    EXPECT_EQ(again.userIds(), QStringList({"7"}));
}

TEST_F(DropboxSessionTest, AuthorizationFailureReachesTheDelegate) {
    DropboxSession session("abc123", "secret9", DropboxSession::kRootDropbox);
    FailureRecorder rec;
    session.setDelegate(&rec);
    session.reportAuthorizationFailure("42");
    EXPECT_EQ(rec.users, QStringList({"42"}));
}
