#pragma once
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QUrl>

namespace fnd {

// The document search of the iCloud stand-in: the files below one folder whose names match a
// wildcard pattern. Gathering walks the folder on a worker, never in the caller; when the
// folder changes the results are gathered again. Both are announced on the GUI thread
// through the default notification center with this query as the object.
class MetadataQuery : public QObject {
    Q_OBJECT
  public:
    static inline const QString DidFinishGathering =
        QStringLiteral("NSMetadataQueryDidFinishGatheringNotification");
    static inline const QString DidUpdate = QStringLiteral("NSMetadataQueryDidUpdateNotification");
    // How long a burst of changes settles before the results are gathered again.
    static constexpr double kUpdateDelay = 0.5;

    explicit MetadataQuery(QObject* parent = nullptr);

    QString searchScope() const { return m_scope; }
    void setSearchScope(const QString& folder) { m_scope = folder; }
    // A name pattern with "*" and "?" (like '*.*'), matched case-sensitively.
    void setNamePattern(const QString& wildcard);

    // Gathers on the next turn of the run loop, then watches for changes.
    void startQuery();
    void stopQuery();
    bool isStarted() const { return m_started; }
    bool isGathering() const { return m_gathering; }

    // While disabled, changes wait; enabling delivers what waited.
    void disableUpdates();
    void enableUpdates();

    // File URLs of the matching files, folders before their contents.
    QList<QUrl> results() const { return m_results; }

  private:
    struct Walk {
        QList<QUrl> found;
        QStringList folders;
    };
    void gather();
    void gathered(const Walk& walk);
    void scheduleUpdate();
    void watchFolders(const QStringList& folders);

    QString m_scope;
    QRegularExpression m_pattern;
    QList<QUrl> m_results;
    QFileSystemWatcher m_watcher;
    bool m_started = false;
    bool m_gathering = false;
    int m_disabled = 0;
    bool m_updateWaiting = false;
    bool m_walking = false;
    bool m_walkAgain = false;
};

} // namespace fnd
