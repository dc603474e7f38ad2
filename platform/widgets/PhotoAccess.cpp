#include "widgets/PhotoAccess.h"

namespace widgets {

namespace {
PhotoAccess::Status g_photos = PhotoAccess::Status::Authorized;
PhotoAccess::Status g_location = PhotoAccess::Status::Authorized;
} // namespace

PhotoAccess::Status PhotoAccess::photoLibraryStatus() {
    return g_photos;
}
void PhotoAccess::setPhotoLibraryStatus(Status status) {
    g_photos = status;
}
PhotoAccess::Status PhotoAccess::locationStatus() {
    return g_location;
}
void PhotoAccess::setLocationStatus(Status status) {
    g_location = status;
}
void PhotoAccess::reset() {
    g_photos = Status::Authorized;
    g_location = Status::Authorized;
}

} // namespace widgets
