#pragma once

// The connection check behind `MTAppDelegate::connectedToNetwork`: the Internet is
// reachable over Wi-Fi or cellular and no connection has to be established first.
class CheckConnection {
  public:
    bool checkIntenetRechable();
    bool isInternetAvailable = false;
};
