#pragma once
#include "foundation/Document.h"

#include <QFuture>

// A document of the iCloud folder whose content is kept whole in `data`.
class CloudDocument : public fnd::Document {
    Q_OBJECT
  public:
    explicit CloudDocument(const QString& url, QObject* parent = nullptr) : fnd::Document(url, parent) {}

    // Opens behind SimpleHUD; the callback gets the document only when opening succeeded.
    // The document is closed after the callback.
    static void openURLOnSuccess(const QString& url, std::function<void(CloudDocument*)> onSuccess);
    // Saves `data` as a new file at `url`; a failure is logged.
    static void createURLData(const QString& url, const QByteArray& data);
    // Removes the item off the GUI thread; errors are ignored.
    static QFuture<void> deleteURL(const QString& url);

    // Resolves a conflict in favour of this copy, then takes the new data.
    void changeData(const QByteArray& newData);

    bool loadFromContentsOfTypeError(const QByteArray& contents, const QString& type,
                                     QString* error) override;
    QByteArray contentsForTypeError(const QString& type, QString* error) override;

    QByteArray data;
};
