#include "foundation/Utf8Locale.h"

#include <clocale>
#include <cstring>
#include <initializer_list>
#include <langinfo.h>
#include <strings.h>

namespace fnd {

namespace {
bool isUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}
} // namespace

bool Utf8Locale::ensureCharacterType() {
    // The session's own choice first (LANG, LC_*), as every program starts.
    std::setlocale(LC_CTYPE, "");
    if (isUtf8())
        return true;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) && isUtf8())
            return true;
    return false;
}

} // namespace fnd
