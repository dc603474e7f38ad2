/*
 * Static helpers open, create and delete iCloud documents. Open and create make a short-lived
 * CloudDocument that deletes itself once its open-and-close or save is done. The whole content
 * lives in `data`: loading copies the file's bytes into it, and saving writes it back as it is.
 */
#include "common/CloudDocument.h"

#include "common/SimpleHUD.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"

#include <QtConcurrent>

void CloudDocument::openURLOnSuccess(const QString& url, std::function<void(CloudDocument*)> onSuccess) {
    SimpleHUD::show();
    auto* document = new CloudDocument(url);
    document->openWithCompletionHandler([document, onSuccess](bool success) {
        SimpleHUD::dismiss(); // on both outcomes: the layer must never stay up
        if (success && onSuccess)
            onSuccess(document);
        // Closed after the callback on both outcomes, so the pointer passed to onSuccess is usable
        // only during that call.
        document->closeWithCompletionHandler([document](bool) { document->deleteLater(); });
    });
}

void CloudDocument::createURLData(const QString& url, const QByteArray& newData) {
    auto* document = new CloudDocument(url);
    document->data = newData;
    document->saveToURLForSaveOperationCompletionHandler(
        url, SaveOperation::ForCreating, [document, url](bool ok) {
            if (ok)
                document->closeWithCompletionHandler([document](bool) { document->deleteLater(); });
            else {
                fnd::Log::write(QStringLiteral("Failed to create file at ") + url);
                // A failed save is not closed, only deleted.
                document->deleteLater();
            }
        });
}

QFuture<void> CloudDocument::deleteURL(const QString& url) {
    // The returned future only signals completion; removeRecursively's result is discarded.
    return QtConcurrent::run([url] { fnd::FileOps::removeRecursively(url); });
}

void CloudDocument::changeData(const QByteArray& newData) {
    // In conflict, the other versions are removed and the conflicts marked resolved before the new
    // data is taken, so this copy wins.
    if (documentState() & InConflict) {
        versions().removeOtherVersions(fileURL());
        versions().markConflictsResolved(fileURL());
    }
    data = newData;
    // Records the edit in the document's change count.
    updateChangeCount();
}

bool CloudDocument::loadFromContentsOfTypeError(const QByteArray& contents, const QString&, QString*) {
    // Loading always succeeds; the type and the error argument are ignored.
    data = contents;
    return true;
}

QByteArray CloudDocument::contentsForTypeError(const QString&, QString*) {
    return data;
}
