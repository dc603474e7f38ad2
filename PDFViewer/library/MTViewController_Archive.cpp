#include "library/MTViewController.h"

void MTViewController::addZipFile(const QString&) {
    // Mailing a folder as an archive comes with the archive operations.
}

void MTViewController::UnZipBtnClicked() {
    // Unzipping a tapped archive comes with the archive operations.
}

void MTViewController::decompressRarFile(const QString&) {
    // Extracting RAR and CBR archives comes with the archive operations.
}

void MTViewController::makingZipfile(const QString&) {
    // Zipping a selection comes with the archive operations.
}
