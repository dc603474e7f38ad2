/*
 * Checks that ensureCharacterType leaves the process with a UTF-8 character type when starting
 * from the C, POSIX and C.UTF-8 locales. LC_ALL and the process locale are restored afterwards.
 */
#include "foundation/Utf8Locale.h"
#include "support/PagewickTest.h"

#include <clocale>
#include <langinfo.h>
#include <string>

class Utf8LocaleTest : public PagewickTest {};

TEST_F(Utf8LocaleTest, AnySessionLocaleEndsWithAUtf8CharacterType) {
    // Copied into a std::string, because the buffer that setlocale returns may be overwritten by
    // later setlocale calls.
    const std::string before = setlocale(LC_ALL, nullptr);
    const QByteArray lcAll = qgetenv("LC_ALL");
    for (const char* session : {"C", "POSIX", "C.UTF-8"}) {
        SCOPED_TRACE(session);
        qputenv("LC_ALL", session);
        setlocale(LC_ALL, session);
        EXPECT_TRUE(fnd::Utf8Locale::ensureCharacterType());
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    }
    if (lcAll.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", lcAll);
    setlocale(LC_ALL, before.c_str());
}
