#pragma once
#include "common/Names.h"

#include <QString>
#include <QStringList>

class PasteViewController;
namespace ui {
class ViewController;
}

// The way through a paste: a start writes the pending paste into the state object
// (`DocumentType`, `PasteFile`, `arrCopyPathWithName`) and presents the destination
// picker in its themed stack; "paste here" posts "PASTEDATA" and reads the answer.
class PasteFlow {
  public:
    using Kind = PasteKind::Value;
    using Source = PasteSource::Value;

    // A local copy or move of `paths`.
    static void start(ui::ViewController& presenter, PasteViewController& picker, Kind kind,
                      const QStringList& paths);
    // A cloud file waiting for its destination folder.
    static void startDownload(ui::ViewController& presenter, PasteViewController& picker, Source source);

    static Kind kind();
    static Source source();
    // The full paths still to paste.
    static QStringList pending();

    // The picker's side: posts "PASTEDATA" with `destination`; true when the paste was done.
    static bool post(const QString& destination);
    // The list's side: the paste is done and nothing is pending any more.
    static void done();
    // Only `paths` stay pending (what a paste could not do), for another try.
    static void keep(const QStringList& paths);
    // Nothing is pending (a list coming on screen).
    static void clear();
};
