#pragma once
#include "mail/MailComposer.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mail {

// The attachments of a message as files the mail program can take: written into a fresh
// folder of the application's temporary area that only the owner may read, and removed once
// the mail program has them (the next launch removes what a run left behind).
class MailStaging {
  public:
    struct Result {
        QString folder;
        QStringList files; // in attachment order
        QString error;     // empty on success
    };

    // A new folder name (not made yet) below the temporary area; GUI thread.
    static QString newFolder();
    // Makes `folder` (owner only) and writes each attachment into it; safe on a worker thread.
    // On failure nothing is left behind.
    static Result stage(const QString& folder, const QList<MailAttachment>& attachments);
    // Removes every staging folder a run left behind.
    static void removeLeftovers();
};

} // namespace mail
