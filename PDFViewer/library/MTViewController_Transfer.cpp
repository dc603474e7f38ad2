#include "library/MTViewController.h"

#include "shell/PendingScreen.h"
#include "ui/NavigationController.h"

// The download panel's buttons (Wi-Fi, FTP, cloud, queue, photos, camera).
void MTViewController::downloadPanelButton(int tag) {
    static const char* titles[] = {"Wi-Fi Transfer", "FTP", "Cloud", "Downloads", "Photos", "Camera"};
    if (tag < 1 || tag > 6)
        return;
    if (auto* nav = navigationController())
        nav->pushViewController(std::make_unique<PendingScreen>(QLatin1String(titles[tag - 1])), true);
}
