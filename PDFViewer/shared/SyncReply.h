#pragma once
#include <QString>
#include <QVariant>

// The return channel of a synchronous notification (`MTAppDelegate::isSuccuessFullyCopied`):
// the poster clears the flag, posts, and reads the flag; an observer that did the work sets it.
class SyncReply {
  public:
    // Posts `name` with `object` on the default centre; true when an observer answered `succeeded`.
    static bool post(const QString& name, const QVariant& object = {});
    static void succeeded();
};
