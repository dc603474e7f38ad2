#pragma once
#include <QString>

// What became of one upload: stored under which name, or refused and why.
struct WebUploadOutcome {
    enum class Kind { Stored, NameTaken, NameRefused, NothingArrived, Failed };
    Kind kind = Kind::Failed;
    QString name;   // the name stored under, or the name asked for
    QString reason; // why it was refused, in words a user can read
    bool stored() const { return kind == Kind::Stored; }
};

// What the web file API asks of its owner: the entries offered, the path behind a name,
// and what to do with an upload or a delete. Names arrive percent-decoded.
class WebFileResourceDelegate {
  public:
    virtual ~WebFileResourceDelegate() = default;

    virtual int numberOfFiles() = 0;
    virtual QString fileNameAtIndex(int index) = 0;
    // The full path of an acceptable name, or an empty string when there is none.
    virtual QString filePathForFileName(const QString& name) = 0;
    // Whether the entry at the index is a folder (an empty folder looks like a file in the list).
    virtual bool isFolderAtIndex(int index) { return false; }

    // Optional; the resource calls them only when the matching query answers true.
    virtual bool respondsToNewFileDidUploadInTempPath() const { return false; }
    virtual WebUploadOutcome newFileDidUploadInTempPath(const QString& fileName, const QString& tempPath) {
        return {};
    }
    virtual bool respondsToFileShouldDelete() const { return false; }
    virtual void fileShouldDelete(const QString& name) {}
    // A name that is never deleted (the library's own folders); the delete is refused.
    virtual bool isProtectedName(const QString& name) { return false; }
};
