#include "library/MTViewController.h"

// The list's alerts, told apart by identity.
void MTViewController::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    if (alert == zipAlert && index == 1)
        UnZipBtnClicked();
    else if (alert == alertRarFile && index == 1)
        decompressRarFile(strUnZip);
}
