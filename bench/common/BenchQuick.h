#pragma once
// "--quick": small inputs and one round. CI runs every bench this way to show that it still
// runs to its end and prints every figure it promises; the figures then mean nothing.
#include <cstring>

namespace bench {

inline bool isQuick(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0)
            return true;
    return false;
}

// The full value, or the small one in quick mode.
template <typename T> T sized(bool quick, T full, T small) {
    return quick ? small : full;
}

} // namespace bench
