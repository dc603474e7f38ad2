#pragma once
#include <QString>

// Who hears the name the prompt took; each opener implements the one it needs.
class AddnewFolderDelegate {
  public:
    virtual ~AddnewFolderDelegate() = default;
    virtual void renameTheFileWithPath(const QString&) {}
    virtual void creteFtpDirectory(const QString&) {}
    // A recording's name; false when the recording could not be saved under it.
    virtual bool saveFileToDoc(const QString&) { return true; }
    virtual void makingZipfile(const QString&) {}
};
