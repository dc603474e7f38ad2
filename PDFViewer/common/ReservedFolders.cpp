#include "common/ReservedFolders.h"

#include "foundation/Paths.h"

using fnd::Paths;

bool ReservedFolders::isSpecialFolder(const QString& path) {
    return Paths::isSame(path, Paths::privateFolder()) || Paths::isSame(path, Paths::backup()) ||
           Paths::isSame(path, Paths::recents());
}
