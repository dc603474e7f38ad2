#pragma once
#include <QString>

namespace widgets {

// Whether the application may read the photo library. On the desktop the library is a folder
// (the Pictures folder, or the album folder chosen instead): access is refused when that
// folder is there but cannot be read as a folder.
class PhotoAccess {
  public:
    enum class Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    // Denied for a folder that cannot be listed (or a path that is no folder); NotDetermined
    // while it does not exist (the picker shows it empty); Authorized otherwise.
    static Status photoLibraryStatus(const QString& folder);
    // Denied or restricted: the library must not be shown.
    static bool isRefused(Status status) { return status == Status::Denied || status == Status::Restricted; }
};

} // namespace widgets
