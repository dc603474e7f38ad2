#pragma once
#include <QString>

// One entry of the download queue: where it comes from and where it lands.
struct DownloadLink {
    QString strUrl;
    QString filePath;
    // The transfer or its write failed: nothing was written (`reason` says why).
    bool failed = false;
    QString reason = {};
    // A file of that name was there already: nothing was fetched.
    bool skipped = false;
};

// What the queue screen shows for an entry, by its position against the running index.
enum class DownloadLinkState { Waiting, Running, Complete, Failed, Skipped };

inline DownloadLinkState downloadLinkState(int index, int runningIndex, const DownloadLink& link) {
    if (index < runningIndex)
        return link.failed    ? DownloadLinkState::Failed
               : link.skipped ? DownloadLinkState::Skipped
                              : DownloadLinkState::Complete;
    return index == runningIndex ? DownloadLinkState::Running : DownloadLinkState::Waiting;
}

inline QString downloadLinkStateText(DownloadLinkState s) {
    switch (s) {
    case DownloadLinkState::Waiting:
        return QStringLiteral("Waiting");
    case DownloadLinkState::Running:
        return QStringLiteral("Running");
    case DownloadLinkState::Complete:
        return QStringLiteral("Complete");
    case DownloadLinkState::Failed:
        return QStringLiteral("Failed");
    case DownloadLinkState::Skipped:
        return QStringLiteral("Already in the library");
    }
    return {};
}
