// A large file handed over on the command line (or by a second launch) while the application
// runs: it lands in "Imported Docs" and the import alert tells the user.
#include "LaunchedApp.h"
#include "StallInputs.h"
#include "StallWorkload.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Opens a local file URL on the launched application. The operation counts as done as soon as any
// alert shows, and it succeeds only if Imported Docs holds a file of the same name and full size.
class HandOver : public StallWorkload {
  public:
    // The file is 8 MiB in quick mode and 2 GiB otherwise, reported as 2048 MB.
    explicit HandOver(bool quick) : m_bytes(quick ? qint64(8) << 20 : qint64(2) << 30) {}

    QString input() const override { return QStringLiteral("a file of %1 MB").arg(m_bytes >> 20); }
    bool prepare(const QString& scratch) override {
        m_source = scratch + QStringLiteral("/handed over.bin");
        m_plainTarget = scratch + QStringLiteral("/plain copy.bin");
        // Launching in prepare keeps launch work out of the timed span. LaunchedApp dismisses
        // every alert, so an alert seen after start() comes from the hand-over.
        m_app = std::make_unique<LaunchedApp>();
        return stalls::makeFile(m_source, m_bytes);
    }
    void start() override { m_app->application().openURL(QUrl::fromLocalFile(m_source)); }
    // Any visible alert ends the wait, so whether the import worked is judged only by the size
    // check in succeeded().
    bool isDone() const override { return !ui::AlertView::visibleAlerts().isEmpty(); }
    bool succeeded(QString* why) const override {
        const QString stored = fnd::Paths::importedDocs() + QStringLiteral("/handed over.bin");
        if (QFileInfo(stored).size() == m_bytes)
            return true;
        *why = QStringLiteral("the file did not arrive whole: ") +
               ui::AlertView::visibleAlerts().constFirst()->message();
        return false;
    }
    QString plainName() const override { return QStringLiteral("copy in the kernel"); }
    // The plain copy writes into the scratch folder, away from the application's home.
    double plain() override { return stalls::plainCopy(m_source, m_plainTarget); }

  private:
    qint64 m_bytes;
    QString m_source;
    QString m_plainTarget;
    std::unique_ptr<LaunchedApp> m_app;
};

const StallWorkloadRegistration registration(QStringLiteral("hand-over"),
                                             [](bool quick) { return std::make_unique<HandOver>(quick); });

} // namespace
