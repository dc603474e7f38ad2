#include "foundation/Document.h"

#include "foundation/FileOps.h"
#include "foundation/RunLoop.h"

#include <QFile>

namespace fnd {
namespace {
std::unique_ptr<FileVersionStore>& store() {
    static std::unique_ptr<FileVersionStore> instance = std::make_unique<FileVersionStore>();
    return instance;
}
} // namespace

Document::Document(const QString& path, QObject* parent) : QObject(parent), m_path(path) {}

FileVersionStore& Document::versions() {
    return *store();
}

void Document::setVersionStore(std::unique_ptr<FileVersionStore> s) {
    store() = s ? std::move(s) : std::make_unique<FileVersionStore>();
}

QString Document::type() const {
    return FileOps::pathExtension(m_path);
}

int Document::documentState() const {
    int state = m_open ? Normal : Closed;
    if (versions().unresolvedConflictCount(m_path) > 0)
        state |= InConflict;
    if (m_saveFailed)
        state |= SavingError;
    return state;
}

void Document::finish(Completion completion, bool success) {
    if (completion)
        RunLoop::after(this, 0, [completion, success] { completion(success); });
}

void Document::openWithCompletionHandler(Completion completion) {
    QFile file(m_path);
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        QString error;
        ok = loadFromContentsOfTypeError(file.readAll(), type(), &error);
    }
    m_open = ok;
    finish(std::move(completion), ok);
}

void Document::saveToURLForSaveOperationCompletionHandler(const QString& path, SaveOperation operation,
                                                          Completion completion) {
    bool ok = !(operation == SaveOperation::ForCreating && FileOps::exists(path));
    if (ok) {
        QString error;
        const QByteArray contents = contentsForTypeError(type(), &error);
        ok = error.isEmpty() && FileOps::writeAtomically(path, contents);
    }
    if (ok) {
        m_path = path;
        m_open = true;
        m_changes = 0;
    }
    m_saveFailed = !ok;
    finish(std::move(completion), ok);
}

void Document::closeWithCompletionHandler(Completion completion) {
    if (hasUnsavedChanges() && m_open) {
        saveToURLForSaveOperationCompletionHandler(m_path, SaveOperation::ForOverwriting,
                                                   [this, completion](bool ok) {
                                                       m_open = false;
                                                       if (completion)
                                                           completion(ok);
                                                   });
        return;
    }
    m_open = false;
    finish(std::move(completion), true);
}

} // namespace fnd
