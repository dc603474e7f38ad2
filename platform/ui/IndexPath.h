#pragma once
#include <QHashFunctions>
#include <compare>

namespace ui {

// A row of a table: section and row.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRowInSection(int row, int section) { return {section, row}; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

inline size_t qHash(const IndexPath& ip, size_t seed = 0) {
    return qHashMulti(seed, ip.section, ip.row);
}

} // namespace ui
