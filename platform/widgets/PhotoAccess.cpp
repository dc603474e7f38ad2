#include "widgets/PhotoAccess.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>

namespace widgets {

PhotoAccess::Status PhotoAccess::photoLibraryStatus(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return Status::NotDetermined;
    if (!info.isDir())
        return Status::Denied;
    // Listing it is the test: the permission bits alone do not tell what this user may do.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return Status::Denied;
    ::closedir(dir);
    return Status::Authorized;
}

} // namespace widgets
