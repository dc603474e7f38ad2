/*
 * Checks that a DropboxSession hands an authorization failure reported for a user id to its
 * delegate. Credentials live in an in-memory keychain backend that is installed before each test.
 */
#include "cloud/DropboxSession.h"
#include "support/MemoryCredentialBackend.h"
#include "support/PagewickTest.h"

class DropboxSessionTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        // The in-memory backend is installed after the base SetUp, so any Keychain use during the
        // test stays in memory.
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

TEST_F(DropboxSessionTest, AuthorizationFailureReachesTheDelegate) {
    DropboxSession session("abc123", "secret9", DropboxSession::kRootDropbox);
    FailureRecorder rec;
    session.setDelegate(&rec);
    session.reportAuthorizationFailure("42");
    EXPECT_EQ(rec.users, QStringList({"42"}));
}
