#pragma once
#include "support/PagewickTest.h"

// PagewickTest for screens: animations finish at once, no alert or rule leaks between
// tests, portrait orientation.
class UiTest : public PagewickTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
