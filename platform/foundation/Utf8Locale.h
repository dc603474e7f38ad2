#pragma once

namespace fnd {

// The program runs with a UTF-8 character type whatever the session's locale: file names,
// archive entry names and outside text are converted as UTF-8, as Qt itself reads them.
class Utf8Locale {
  public:
    // Keeps the session's character type when it is UTF-8, else switches it (only it) to
    // "C.UTF-8". Answers whether the character type is UTF-8 afterwards.
    static bool ensureCharacterType();
};

} // namespace fnd
