#pragma once
#include "foundation/Localized.h"

// The text of a string-table key in the user's language; a missing key shows the key.
inline QString key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}
