/*
 * Posts a notification and reports whether an observer confirmed the work, using the app
 * delegate's shared flag.
 */
#include "shared/SyncReply.h"

#include "foundation/NotificationCenter.h"
#include "shell/MTAppDelegate.h"

bool SyncReply::post(const QString& name, const QVariant& object) {
    MTAppDelegate* app = MTAppDelegate::shared();
    if (app)
        app->isSuccuessFullyCopied = false;
    fnd::NotificationCenter::defaultCenter().post(name, object);
    // With no app delegate nothing can confirm the work, so the answer is false.
    return app && app->isSuccuessFullyCopied;
}

void SyncReply::succeeded() {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->isSuccuessFullyCopied = true;
}
