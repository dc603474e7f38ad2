#pragma once
#include <QString>

class MTViewController;

// A file handed over from inside the private folder is never copied out of it: it waits here
// until a list of the private folder comes on screen (after the folder's password, where one
// is set), and opens there as a tap on its row would.
class PrivateHandOver {
  public:
    static void remember(const QString& path);
    static bool isWaiting();
    // Called as a list comes on screen: the list of the file's own folder taps its row; a list
    // of a folder above it goes on to the file's folder.
    static void openWaitingIn(MTViewController& list);
};
