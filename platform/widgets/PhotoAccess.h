#pragma once

namespace widgets {

// Whether the application may read the photo library and the location. The desktop grants
// both; tests and a settings switch can refuse them.
class PhotoAccess {
  public:
    enum class Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    static Status photoLibraryStatus();
    static void setPhotoLibraryStatus(Status status);
    static Status locationStatus();
    static void setLocationStatus(Status status);
    // Denied or restricted: the library must not be shown.
    static bool isRefused(Status status) { return status == Status::Denied || status == Status::Restricted; }
    static void reset();
};

} // namespace widgets
