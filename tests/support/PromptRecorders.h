#pragma once
#include "foundation/NotificationCenter.h"
#include "shared/AddnewFolderDelegate.h"
#include "shared/pasteViewDelegate.h"

#include <QObject>
#include <QStringList>
#include <vector>

// Stand-ins for the screens that receive the name prompt's and the picker's answers:
// each call is recorded as "operation:argument".
class RecordingFolderDelegate : public QObject, public AddnewFolderDelegate {
  public:
    QStringList calls;
    void renameTheFileWithPath(const QString& name) override { calls << "rename:" + name; }
    void creteFtpDirectory(const QString& name) override { calls << "ftp:" + name; }
    bool saveFileToDoc(const QString& name) override {
        calls << "save:" + name;
        return true;
    }
    void makingZipfile(const QString& name) override { calls << "zip:" + name; }
};

class RecordingPasteDelegate : public QObject, public pasteViewDelegate {
  public:
    QStringList calls;
    void DownoloadingTheSugarSuyncFile(const QString& folder) override { calls << "sugarsync:" + folder; }
    void DownoloadingTheDropBoxFile(const QString& folder) override { calls << "dropbox:" + folder; }
};

// Records the posts of some notifications as "NAME:object"; an optional answer runs inside
// the post (to set a return flag the way a real observer would).
class NotificationRecorder {
  public:
    explicit NotificationRecorder(const QStringList& names) {
        for (const QString& name : names)
            m_tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
                name, [this](const fnd::Notification& n) {
                    posts << n.name + ":" + n.object.toString();
                    if (answer)
                        answer(n);
                }));
    }
    QStringList posts;
    std::function<void(const fnd::Notification&)> answer;

  private:
    std::vector<fnd::ObserverToken> m_tokens;
};
