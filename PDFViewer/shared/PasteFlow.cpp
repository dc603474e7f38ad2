/*
 * Keeps a pending paste in the shared app state and presents the destination picker. When the
 * shared object is missing, the readers fall back to a copy, a local paste and no paths.
 */
#include "shared/PasteFlow.h"

#include "common/ThemedNavigationController.h"
#include "shared/PasteViewController.h"
#include "shared/SyncReply.h"
#include "shell/MTAppDelegate.h"

namespace {
void present(ui::ViewController& presenter, PasteViewController& picker) {
    // The picker becomes the root of a new themed stack that is shown full screen.
    auto stack = std::make_unique<ThemedNavigationController>(&picker);
    stack->setModalPresentationStyle(ui::ViewController::PresentationStyle::FullScreen);
    presenter.presentViewController(std::move(stack), true);
}
} // namespace

void PasteFlow::start(ui::ViewController& presenter, PasteViewController& picker, Kind kind,
                      const QStringList& paths) {
    if (MTAppDelegate* app = MTAppDelegate::shared()) {
        app->DocumentType = kind;
        app->arrCopyPathWithName = paths;
        app->PasteFile = PasteSource::LocalPaste;
    }
    present(presenter, picker);
}

void PasteFlow::startDownload(ui::ViewController& presenter, PasteViewController& picker, Source source) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->PasteFile = source;
    present(presenter, picker);
}

PasteFlow::Kind PasteFlow::kind() {
    const MTAppDelegate* app = MTAppDelegate::shared();
    // Any value other than Move, or no shared object at all, reads as Copy.
    return app && app->DocumentType == PasteKind::Move ? PasteKind::Move : PasteKind::Copy;
}

PasteFlow::Source PasteFlow::source() {
    const MTAppDelegate* app = MTAppDelegate::shared();
    return app ? Source(app->PasteFile) : PasteSource::LocalPaste;
}

QStringList PasteFlow::pending() {
    const MTAppDelegate* app = MTAppDelegate::shared();
    return app ? app->arrCopyPathWithName : QStringList();
}

bool PasteFlow::post(const QString& destination) {
    return SyncReply::post(Notice::PASTEDATA, destination);
}

void PasteFlow::done() {
    // Success is reported before the pending paths are cleared.
    SyncReply::succeeded();
    clear();
}

// This replaces the pending list rather than adding to it.
void PasteFlow::keep(const QStringList& paths) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->arrCopyPathWithName = paths;
}

void PasteFlow::clear() {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->arrCopyPathWithName.clear();
}
