// The iCloud stand-in's first search over a container of many documents: each is copied into
// "Backup". Started as the launch starts it, on a main list; done when the list tells that
// Backup changed.
#include "StallInputs.h"
#include "StallWorkload.h"

#include "common/Names.h"
#include "foundation/FileOps.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"

#include <QDir>

namespace {

// Fills a container's Documents folder with small files, points the application's container at it,
// and times the list's first query. It succeeds when the files under Backup add up to the bytes
// put in.
class ICloudSearch : public StallWorkload {
  public:
    // Uses 50 documents in quick mode and 5,000 otherwise, each kBytes long.
    explicit ICloudSearch(bool quick) : m_files(quick ? 50 : 5000) {}

    QString input() const override {
        return QStringLiteral("%1 documents of %2 KB in the container").arg(m_files).arg(kBytes / 1024);
    }
    bool prepare(const QString& scratch) override {
        m_scratch = scratch;
        const QString documents = scratch + QStringLiteral("/container/Documents");
        QDir().mkpath(documents);
        for (int i = 0; i < m_files; ++i) {
            // Names are zero-padded to five digits, so i = 7 gives "note 00007.pdf".
            const QString path =
                QStringLiteral("%1/note %2.pdf").arg(documents).arg(i, 5, 10, QLatin1Char('0'));
            if (!stalls::makeFile(path, kBytes))
                return false;
            m_sources << path;
        }
        // The container is set before the list is made, and prepare fails when the list then
        // reports no cloud available.
        fnd::Paths::setICloudContainer(scratch + QStringLiteral("/container"));
        m_list = std::make_unique<MTViewController>();
        return m_list->isCloudAvailable();
    }
    void start() override {
        // The observer is registered before the query starts, so a change posted during the query
        // is not missed. The token stays in m_changed for the workload's lifetime.
        m_changed = fnd::NotificationCenter::defaultCenter().addObserver(
            Notice::BackupChanged, [this](const fnd::Notification&) { m_done = true; });
        m_list->startQuery();
    }
    bool isDone() const override { return m_done; }
    bool succeeded(QString* why) const override {
        qint64 bytes = 0;
        // Sums only the sizes of regular files, and returns true so the walk continues. The full
        // run expects 5,000 × 20,480 = 102,400,000 bytes.
        fnd::FileOps::walk(fnd::Paths::backup(), [&](const QFileInfo& info) {
            bytes += info.isFile() ? info.size() : 0;
            return true;
        });
        if (bytes == qint64(m_files) * kBytes)
            return true;
        *why = QStringLiteral("Backup holds %1 bytes").arg(bytes);
        return false;
    }
    QString plainName() const override { return QStringLiteral("copy of each file in the kernel"); }
    // Copies each file separately and adds up only the copy times, so making the folder is not
    // counted. Any failed copy makes the result -1.
    double plain() override {
        const QString target = m_scratch + QStringLiteral("/plain");
        QDir().mkpath(target);
        double seconds = 0;
        for (const QString& source : m_sources) {
            const double one =
                stalls::plainCopy(source, target + QLatin1Char('/') + QFileInfo(source).fileName());
            if (one < 0)
                return -1;
            seconds += one;
        }
        return seconds;
    }

  private:
    // Each document is 20 KiB.
    static constexpr qint64 kBytes = 20 * 1024;
    int m_files;
    QString m_scratch;
    QStringList m_sources;
    std::unique_ptr<MTViewController> m_list;
    fnd::ObserverToken m_changed;
    bool m_done = false;
};

const StallWorkloadRegistration registration(QStringLiteral("icloud-search"), [](bool quick) {
    return std::make_unique<ICloudSearch>(quick);
});

} // namespace
