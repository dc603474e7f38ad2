#include "foundation/LocaleDate.h"

#include <gtest/gtest.h>

// The medium date style of the user's locale, never a fixed pattern.
TEST(LocaleDateTest, MediumStyleFollowsTheLocale) {
    const QDate date(2026, 12, 14);
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {
        {"C", "Dec 14, 2026"},    {"en_US", "Dec 14, 2026"}, {"de_DE", "14.12.2026"},
        {"en_GB", "14 Dec 2026"}, {"ja_JP", "2026/12/14"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnd::LocaleDate::medium(date, QString::fromLatin1(c.locale)), QString::fromUtf8(c.expected))
            << c.locale;
    // The day is the calendar day given, at either end of the day and year.
    EXPECT_EQ(fnd::LocaleDate::medium(QDate(2025, 1, 1), "C"), "Jan 1, 2025");
    EXPECT_EQ(fnd::LocaleDate::medium(QDate(2025, 12, 31), "C"), "Dec 31, 2025");
    EXPECT_EQ(fnd::LocaleDate::medium(QDate(), "C"), "");
}
