/*
 * Tests for delayed and repeating calls, each tied to an owner QObject. They are driven by a test
 * clock that only moves when told to. Calls can be cancelled by id, by owner, or by owner and tag.
 * Clock::useReal switches to real event-loop timers.
 */
#include "foundation/RunLoop.h"
#include "foundation/Clock.h"
#include "support/PagewickTest.h"

#include <QTest>
#include <memory>

using fnd::RunLoop;

class RunLoopTest : public PagewickTest {};

TEST_F(RunLoopTest, DelayedCallsFireInOrderOfTimeThenOfScheduling) {
    QObject owner;
    QStringList seen;
    // Nothing runs at scheduling time, even with a delay of 0. runPending fires the due calls in
    // scheduling order. Advancing by 1.0 fires 0.05 but not 1.2, and a further 0.2 reaches 1.2.
    RunLoop::after(&owner, 1.2, [&] { seen << "1.2"; });
    RunLoop::after(&owner, 0.05, [&] { seen << "0.05"; });
    RunLoop::after(&owner, 0, [&] { seen << "0a"; });
    RunLoop::after(&owner, 0, [&] { seen << "0b"; });
    EXPECT_TRUE(seen.isEmpty());
    TestClock::runPending();
    EXPECT_EQ(seen, QStringList({"0a", "0b"}));
    TestClock::advance(1.0);
    EXPECT_EQ(seen, QStringList({"0a", "0b", "0.05"}));
    TestClock::advance(0.2);
    EXPECT_EQ(seen.last(), "1.2");
    EXPECT_EQ(RunLoop::pendingCount(), 0);
}

TEST_F(RunLoopTest, ClockShowsTheDueTimeInsideACall) {
    QObject owner;
    QDateTime at;
    // Inside the call, Clock::now shows the due time, 750 ms after start, although the clock moved
    // 5 s in one step. Afterwards it shows the full 5000 ms.
    RunLoop::after(&owner, 0.75, [&] { at = fnd::Clock::now(); });
    TestClock::advance(5);
    EXPECT_EQ(TestClock::start().msecsTo(at), 750);
    EXPECT_EQ(TestClock::start().msecsTo(fnd::Clock::now()), 5000);
}

TEST_F(RunLoopTest, CallsDieWithTheirOwner) {
    auto owner = std::make_unique<QObject>();
    bool fired = false;
    RunLoop::after(owner.get(), 1.2, [&] { fired = true; });
    RunLoop::every(owner.get(), 1.0, [&] { fired = true; });
    owner.reset();
    TestClock::advance(3);
    EXPECT_FALSE(fired);
    EXPECT_EQ(RunLoop::pendingCount(), 0);
}

// A tag cancel applies only to that owner, so other's "pop" still fires. cancel(&owner) drops all
// of the owner's remaining calls, so "late" never runs and the count stays 2.
TEST_F(RunLoopTest, CancelByTagIdAndOwner) {
    QObject owner, other;
    QStringList seen;
    RunLoop::after(
        &owner, 1, [&] { seen << "pop"; }, "pop");
    const auto id = RunLoop::after(&owner, 1, [&] { seen << "id"; });
    RunLoop::after(
        &owner, 1, [&] { seen << "keep"; }, "keep");
    RunLoop::after(
        &other, 1, [&] { seen << "other"; }, "pop");
    EXPECT_TRUE(RunLoop::isPending(&owner, "pop"));
    RunLoop::cancel(&owner, "pop");
    RunLoop::cancel(id);
    EXPECT_FALSE(RunLoop::isPending(&owner, "pop"));
    TestClock::advance(1);
    EXPECT_EQ(seen, QStringList({"keep", "other"}));
    RunLoop::after(&owner, 1, [&] { seen << "late"; });
    RunLoop::cancel(&owner);
    TestClock::advance(1);
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(RunLoopTest, RepeatingCallTicksUntilItCancelsItself) {
    QObject owner;
    int ticks = 0;
    RunLoop::Id id = 0;
    // id is set before any tick, and the lambda captures it by reference, so it cancels the right
    // call. Advancing 5000 s offers 5000 ticks, and the repeat must stop at 3725.
    id = RunLoop::every(&owner, 1.0, [&] {
        if (++ticks == 3725)
            RunLoop::cancel(id);
    });
    TestClock::advance(5000);
    EXPECT_EQ(ticks, 3725);
}

TEST_F(RunLoopTest, RealClockFiresFromTheEventLoop) {
    fnd::Clock::useReal();
    QObject owner;
    bool fired = false;
    RunLoop::after(&owner, 0.01, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 5000));
}

TEST_F(RunLoopTest, LocalTimeTextIsAsciiDigits) {
    // Compared against one exact string, so the text depends on the time the clock shows when the
    // test starts, and every digit must be a plain ASCII digit.
    const QString t = fnd::Clock::localTimeText();
    EXPECT_EQ(t, "10:00:00");
}
