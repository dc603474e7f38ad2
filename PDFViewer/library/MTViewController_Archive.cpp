#include "library/MTViewController.h"

void MTViewController::addZipFile(const QString&) {
    // Mailing a folder as an archive comes with the archive operations.
}
