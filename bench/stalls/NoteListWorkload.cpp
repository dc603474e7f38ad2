// The text-note list opened over a large library: it finds every note under Documents.
#include "LaunchedApp.h"
#include "StallWorkload.h"

#include "foundation/Paths.h"
#include "ui/NavigationController.h"
#include "viewers/TextFileListViewController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstring>
#include <ftw.h>

namespace {

// A global, because nftw takes a plain function pointer and the capture-less callback cannot reach
// a member.
int g_plainNotes = 0;

// Builds a large tree in Documents, opens the text-note list on it, and waits until the list holds
// every note. The plain side counts the .txt files with a bare nftw walk.
class NoteList : public StallWorkload {
  public:
    // Uses 10 folders in quick mode and 1,000 otherwise, each holding 100 files of which one is a
    // note: 1,000 notes among 100,000 files.
    explicit NoteList(bool quick) : m_folders(quick ? 10 : 1000) {}

    QString input() const override {
        return QStringLiteral("%1 files in %2 folders under Documents, %3 of them notes")
            .arg(m_folders * kFilesPerFolder)
            .arg(m_folders)
            .arg(m_folders * kNotesPerFolder);
    }
    // The scratch folder is unused. The tree goes into the application's Documents, which exists
    // once the application has launched.
    bool prepare(const QString&) override {
        m_app = std::make_unique<LaunchedApp>();
        const QString documents = fnd::Paths::documents();
        for (int d = 0; d < m_folders; ++d) {
            const QString folder = QStringLiteral("%1/Folder %2").arg(documents).arg(d);
            QDir().mkpath(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                // With one note per folder, only i = 0 is a note, "note 0.txt" holding "a note\n".
                // The other files are empty "page N.pdf" files.
                const bool note = i < kNotesPerFolder;
                QFile file(QStringLiteral("%1/%2 %3.%4")
                               .arg(folder, note ? QStringLiteral("note") : QStringLiteral("page"))
                               .arg(i)
                               .arg(note ? QStringLiteral("txt") : QStringLiteral("pdf")));
                // Prepare fails if a file cannot be created or a note's text cannot be written.
                if (!file.open(QIODevice::WriteOnly) || (note && file.write("a note\n") < 0))
                    return false;
            }
        }
        return true;
    }
    void start() override {
        // The navigation controller takes ownership of the list; m_list keeps only a raw pointer
        // to it.
        auto list = std::make_unique<TextFileListViewController>();
        m_list = list.get();
        m_app->delegate().navController->pushViewController(std::move(list), false);
    }
    // Waiting ends once the count is reached or passed, and succeeded() then demands the exact
    // count.
    bool isDone() const override { return m_list && m_list->arrTextFileList.size() >= expectedNotes(); }
    bool succeeded(QString* why) const override {
        if (m_list->arrTextFileList.size() == expectedNotes())
            return true;
        *why = QStringLiteral("the list shows %1 notes").arg(m_list->arrTextFileList.size());
        return false;
    }
    QString plainName() const override { return QStringLiteral("walk with a stat of each entry"); }
    double plain() override {
        g_plainNotes = 0;
        QElapsedTimer clock;
        clock.start();
        // Counts regular files whose path is longer than four characters and ends in ".txt".
        // FTW_PHYS keeps the walk from following symbolic links, and 64 caps the directories nftw
        // holds open at once.
        const auto visit = [](const char* path, const struct stat* st, int kind, FTW*) {
            const size_t length = std::strlen(path);
            if (kind == FTW_F && S_ISREG(st->st_mode) && length > 4 &&
                std::strcmp(path + length - 4, ".txt") == 0)
                ++g_plainNotes;
            return 0;
        };
        // Any failure of the walk returns -1.
        if (::nftw(QFile::encodeName(fnd::Paths::documents()).constData(), visit, 64, FTW_PHYS) != 0)
            return -1;
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        // The walk's time counts only if it found the same number of notes as the list must.
        return g_plainNotes == expectedNotes() ? seconds : -1;
    }

  private:
    static constexpr int kFilesPerFolder = 100;
    static constexpr int kNotesPerFolder = 1;
    // Returns qsizetype, so it compares directly with the list's size.
    qsizetype expectedNotes() const { return qsizetype(m_folders) * kNotesPerFolder; }

    int m_folders;
    std::unique_ptr<LaunchedApp> m_app;
    TextFileListViewController* m_list = nullptr;
};

const StallWorkloadRegistration registration(QStringLiteral("note-list"),
                                             [](bool quick) { return std::make_unique<NoteList>(quick); });

} // namespace
