#include "library/MTViewController.h"

#include "foundation/Device.h"
#include "ui/Popover.h"

// The list's alerts, told apart by identity, once the alert is gone from the screen; any other
// alert or button does nothing.
void MTViewController::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) {
    if (!alert)
        return;
    if (alert == zipAlert && index == 1) {
        UnZipBtnClicked();
    } else if (alert == alertRarFile && index == 1) {
        decompressRarFile(strUnZip);
    } else if (alert == alrtimaportImages && index == 0) {
        if (fnd::Device::isPad()) {
            if (popover)
                popover->dismissPopoverAnimated(true);
        } else if (containerRoot()->presentedViewController()) {
            dismissViewControllerAnimated(true);
        }
    } else if (alert == alertRemove && index == 1) {
        isContainDir = true;
        isContaainFile = true;
        removeFile();
        getAlltheFilesAndFolderFromDirectory();
    }
}
