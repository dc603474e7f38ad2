#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace fnd {

// The versions a sync service keeps of a file: conflicting copies wait to be resolved.
// The default store has none; a test or a sync stand-in installs its own.
class FileVersionStore {
  public:
    virtual ~FileVersionStore() = default;
    virtual int unresolvedConflictCount(const QString& path) const { return 0; }
    virtual void removeOtherVersions(const QString& path) {}
    virtual void markConflictsResolved(const QString& path) {}
};

// A document stored in one file: open reads the file into the subclass, save asks it for
// its contents and writes them atomically. The reading and writing run off the GUI thread
// (one document file at a time, in order); the subclass's hooks and the completions run on
// the GUI thread, on a later turn of the run loop, and not at all once the document is gone.
class Document : public QObject {
    Q_OBJECT
  public:
    enum State { Normal = 0, Closed = 1 << 0, InConflict = 1 << 1, SavingError = 1 << 2 };
    enum class SaveOperation { ForCreating, ForOverwriting };
    using Completion = std::function<void(bool success)>;

    explicit Document(const QString& path, QObject* parent = nullptr);

    QString fileURL() const { return m_path; }
    int documentState() const;
    bool hasUnsavedChanges() const { return m_changes > 0; }
    void updateChangeCount() { ++m_changes; }

    void openWithCompletionHandler(Completion completion);
    // ForCreating refuses an existing file.
    void saveToURLForSaveOperationCompletionHandler(const QString& path, SaveOperation operation,
                                                    Completion completion);
    // Saves unsaved changes, then closes.
    void closeWithCompletionHandler(Completion completion = {});

    virtual bool loadFromContentsOfTypeError(const QByteArray& contents, const QString& type,
                                             QString* error) = 0;
    virtual QByteArray contentsForTypeError(const QString& type, QString* error) = 0;

    static FileVersionStore& versions();
    // Tests: a store of their own; nullptr restores the empty one.
    static void setVersionStore(std::unique_ptr<FileVersionStore> store);

  private:
    void finish(Completion completion, bool success);
    QString type() const;

    QString m_path;
    bool m_open = false;
    bool m_saveFailed = false;
    int m_changes = 0;
};

} // namespace fnd
