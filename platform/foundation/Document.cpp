/*
 * Wraps one file as a document whose subclass turns the file's bytes into its own state and back.
 * Opening reads the whole file on the shared single-thread pool and hands the bytes to
 * loadFromContentsOfTypeError. Saving takes contentsForTypeError on the calling thread and writes
 * the bytes on that pool, replacing the file or creating a new one. Closing saves first when the
 * document is open and has changes. The open flag, save-failure flag and change count are kept
 * here, and documentState combines them with the shared version store's conflict count.
 */
#include "foundation/Document.h"

#include "foundation/Background.h"
#include "foundation/FileOps.h"
#include "foundation/RunLoop.h"

#include <QFile>
#include <QThreadPool>

#include <optional>

namespace fnd {
namespace {
// The one process-wide store lives in a function-local static, created on first use; versions()
// dereferences it and setVersionStore replaces what it holds.
std::unique_ptr<FileVersionStore>& store() {
    static std::unique_ptr<FileVersionStore> instance = std::make_unique<FileVersionStore>();
    return instance;
}

// One thread for every document's file work: a save never overtakes an earlier one.
QThreadPool* documentThread() {
    // Built once, on the first call, and parented to the application object. A maximum of one
    // thread makes the file tasks of every document run one after another, in the order they were
    // submitted.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

// An empty file gives an empty array, not nullopt, so failing to open or read stays distinct from
// a file with no contents.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return contents;
}
} // namespace

Document::Document(const QString& path, QObject* parent) : QObject(parent), m_path(path) {}

FileVersionStore& Document::versions() {
    return *store();
}

void Document::setVersionStore(std::unique_ptr<FileVersionStore> s) {
    // The pointer is never left null, so versions() can dereference it without a check.
    store() = s ? std::move(s) : std::make_unique<FileVersionStore>();
}

QString Document::type() const {
    // The type follows the current path, so a save to a new path changes it; "a.tar.gz" gives
    // "gz".
    return FileOps::pathExtension(m_path);
}

// The flags combine: an open document with two unresolved conflicts and a failed last save gives 0
// | 2 | 4 = 6, and a closed one with neither gives 1.
int Document::documentState() const {
    int state = m_open ? Normal : Closed;
    if (versions().unresolvedConflictCount(m_path) > 0)
        state |= InConflict;
    if (m_saveFailed)
        state |= SavingError;
    return state;
}

// A null completion is dropped; otherwise it is deferred through RunLoop::after with zero delay
// rather than called directly.
void Document::finish(Completion completion, bool success) {
    if (completion)
        RunLoop::after(this, 0, [completion, success] { completion(success); });
}

void Document::openWithCompletionHandler(Completion completion) {
    Background::run(
        documentThread(), this, [path = m_path] { return readWhole(path); },
        [this, completion = std::move(completion)](const std::optional<QByteArray>& contents) {
            // A failed read and a rejected load both report false, and the loader's error text is
            // discarded; a failure also clears m_open even if the document was open.
            bool ok = contents.has_value();
            if (ok) {
                QString error;
                ok = loadFromContentsOfTypeError(*contents, type(), &error);
            }
            m_open = ok;
            if (completion)
                completion(ok);
        });
}

void Document::saveToURLForSaveOperationCompletionHandler(const QString& path, SaveOperation operation,
                                                          Completion completion) {
    // The contents are taken now, on this thread; only the writing leaves it.
    QString error;
    // A non-empty error string marks failure, not empty contents, so an empty byte array is still
    // written. The bytes are captured by value, so edits made after this call do not reach this
    // write.
    const QByteArray contents = contentsForTypeError(type(), &error);
    if (!error.isEmpty()) {
        m_saveFailed = true;
        finish(std::move(completion), false);
        return;
    }
    const bool creating = operation == SaveOperation::ForCreating;
    Background::run(
        documentThread(), this,
        [path, contents, creating] {
            // ForCreating goes through writeNewAtomically, which fails if anything exists at the
            // path; overwriting replaces it.
            return creating ? FileOps::writeNewAtomically(path, contents)
                            : FileOps::writeAtomically(path, contents);
        },
        [this, path, completion = std::move(completion)](bool ok) {
            // On success the document adopts the path it was saved to, counts as open and has no
            // unsaved changes. On failure the old path and change count are kept, and m_saveFailed
            // reflects only the latest save.
            if (ok) {
                m_path = path;
                m_open = true;
                m_changes = 0;
            }
            m_saveFailed = !ok;
            if (completion)
                completion(ok);
        });
}

void Document::closeWithCompletionHandler(Completion completion) {
    // Only an open document with changes is saved first. The completion gets the save's result,
    // and the document is marked closed whether or not the save succeeded.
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
