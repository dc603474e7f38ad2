#pragma once
#include <QString>

// A cloud browser waiting for the destination folder of a file it will download. The
// picker sends the folder's full path and closes; the browser reports its own failures.
class pasteViewDelegate {
  public:
    virtual ~pasteViewDelegate() = default;
    virtual void DownoloadingTheSugarSuyncFile(const QString&) {}
    virtual void DownoloadingTheDropBoxFile(const QString&) {}
};
