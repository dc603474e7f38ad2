#include "common/ReservedFolders.h"

#include "foundation/Paths.h"

using fnd::Paths;

bool ReservedFolders::isSpecialFolder(const QString& path) {
    return Paths::isSame(path, Paths::privateFolder()) || Paths::isSame(path, Paths::backup()) ||
           Paths::isSame(path, Paths::recents());
}

bool ReservedFolders::isPrivateName(const QString& name) {
    return name.compare(QLatin1String(".Private"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Private"), Qt::CaseInsensitive) == 0;
}
