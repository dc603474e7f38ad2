/*
 * Tests for a notification center. addObserver registers a handler for a name and returns a token
 * whose lifetime is the registration. post delivers synchronously to each observer of that name
 * and returns a context shared by all of them. The default center may be replaced while a post is
 * still running.
 */
#include "foundation/NotificationCenter.h"
#include "support/PagewickTest.h"

using fnd::Notification;
using fnd::NotificationCenter;

class NotificationCenterTest : public PagewickTest {};

// The PASTEDATA observer is never called. The two ADDFOLDER observers run in the order they were
// added, each with the posted object.
TEST_F(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrder) {
    NotificationCenter c;
    QStringList seen;
    auto a = c.addObserver("ADDFOLDER", [&](const Notification& n) { seen << "a:" + n.object.toString(); });
    auto other = c.addObserver("PASTEDATA", [&](const Notification&) { seen << "other"; });
    auto b = c.addObserver("ADDFOLDER", [&](const Notification& n) { seen << "b:" + n.object.toString(); });
    c.post("ADDFOLDER", QString("Work"));
    EXPECT_EQ(seen, QStringList({"a:Work", "b:Work"}));
}

TEST_F(NotificationCenterTest, TokenEndsTheRegistration) {
    NotificationCenter c;
    int count = 0;
    {
        auto t = c.addObserver("CHANGEVIEW", [&](const Notification&) { ++count; });
        c.post("CHANGEVIEW");
        // Moving the token transfers the registration, so it stays active until the moved-to token
        // leaves the block. That gives a count of 2, one for each post made inside.
        fnd::ObserverToken moved = std::move(t);
        c.post("CHANGEVIEW");
    }
    c.post("CHANGEVIEW");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(c.observerCount("CHANGEVIEW"), 0);
}

TEST_F(NotificationCenterTest, RemovingDuringAPostIsSafe) {
    NotificationCenter c;
    QStringList seen;
    fnd::ObserverToken second;
    fnd::ObserverToken added;
    // During one post, resetting a token that has not run yet skips it, and an observer may end
    // its own registration. An observer added mid-post hears only later posts, so the second post
    // reaches just "new".
    auto first = c.addObserver("X", [&](const Notification&) {
        seen << "first";
        second.reset();                                                          // removes a later one
        added = c.addObserver("X", [&](const Notification&) { seen << "new"; }); // not this post
    });
    second = c.addObserver("X", [&](const Notification&) { seen << "second"; });
    fnd::ObserverToken third;
    third = c.addObserver("X", [&](const Notification&) {
        seen << "third";
        third.reset(); // removes itself
    });
    c.post("X");
    EXPECT_EQ(seen, QStringList({"first", "third"}));
    seen.clear();
    first.reset();
    c.post("X");
    EXPECT_EQ(seen, QStringList({"new"}));
}

// post returns the context that every observer saw. claim succeeds only for the first caller, so
// of two identical handlers just one counts. Values written by any observer can be read by the
// poster afterwards.
TEST_F(NotificationCenterTest, SharedContextLetsOneObserverCarryOutARequest) {
    NotificationCenter c;
    int created = 0;
    auto handler = [&](const Notification& n) {
        if (n.context->claim())
            ++created;
    };
    auto one = c.addObserver("PASTEDATA", handler);
    auto two = c.addObserver("PASTEDATA", handler);
    auto three =
        c.addObserver("PASTEDATA", [](const Notification& n) { n.context->values["copied"] = true; });
    const auto ctx = c.post("PASTEDATA");
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(ctx->isClaimed());
    EXPECT_TRUE(ctx->values.value("copied").toBool());
}

// resetDefault inside the first observer still lets the second observer of the old center run, so
// calls is 2. Afterwards, resetting t1 is harmless and t2 reports inactive, because its center is
// gone.
TEST_F(NotificationCenterTest, ObserverMayResetTheDefaultCenterWhilePosting) {
    int calls = 0;
    auto t1 = NotificationCenter::defaultCenter().addObserver("Y", [&](const Notification&) {
        ++calls;
        NotificationCenter::resetDefault();
    });
    auto t2 = NotificationCenter::defaultCenter().addObserver("Y", [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post("Y");
    EXPECT_EQ(calls, 2);
    t1.reset(); // the old center is gone: resetting is harmless
    EXPECT_FALSE(t2.isActive());
}
