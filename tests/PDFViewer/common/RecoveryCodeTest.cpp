/*
 * Checks RecoveryCode's two helpers. timeStampFor writes a clock time and a millisecond count as
 * one run of digits. codeFor turns such a stamp and a key into a four-digit code that stays the
 * same for the same inputs.
 */
#include "common/RecoveryCode.h"
#include "support/PagewickTest.h"

#include <QRegularExpression>

class RecoveryCodeTest : public PagewickTest {};

TEST_F(RecoveryCodeTest, TimeStampIsTwelveHourClockThenMilliseconds) {
    const QDateTime evening(QDate(2026, 3, 14), QTime(18, 5, 9));
    // 18:05:09 on a twelve-hour clock is 06, 05, 09, so the stamp is 060509 with the millisecond
    // count appended unchanged.
    EXPECT_EQ(RecoveryCode::timeStampFor(evening, 1773511509123), "0605091773511509123");
    const QDateTime midnight(QDate(2026, 3, 14), QTime(0, 0, 1));
    // Hour zero is written as 12, not 00, so one second past midnight starts 120001.
    EXPECT_TRUE(RecoveryCode::timeStampFor(midnight, 5).startsWith("120001"));
    EXPECT_TRUE(QRegularExpression("^[0-9]{19}$")
                    .match(RecoveryCode::timeStampFor(evening, 1773511509123))
                    .hasMatch());
}

TEST_F(RecoveryCodeTest, CodeIsFourDigitsFixedPerStampAndKeyed) {
    const QString stamp = "0605091773511509123";
    const QString code = RecoveryCode::codeFor(stamp, "key-one");
    EXPECT_TRUE(QRegularExpression("^[0-9]{4}$").match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(RecoveryCode::codeFor(stamp, "key-one"), code);
    // Another key or stamp gives other codes (checked over a few stamps to avoid a 1-in-10,000 clash).
    int differs = 0;
    for (int i = 0; i < 5; ++i) {
        const QString s = stamp + QString::number(i);
        differs += RecoveryCode::codeFor(s, "key-one") != RecoveryCode::codeFor(s, "key-two") ? 1 : 0;
    }
    EXPECT_GE(differs, 4);
}
