#pragma once
#include <QString>

// Who hears the name the prompt took; each opener implements the one it needs.
class AddnewFolderDelegate {
  public:
    virtual ~AddnewFolderDelegate() = default;
    virtual void renameTheFileWithPath(const QString&) {}
    virtual void creteFtpDirectory(const QString&) {}
    virtual void saveFileToDoc(const QString&) {}
    virtual void makingZipfile(const QString&) {}
};
