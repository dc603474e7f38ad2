#pragma once
#include <QPointer>

namespace ui {
class AlertView;
}

// Linking Dropbox when a screen needs it: a build without a key says so; otherwise the link
// starts in the browser and, where the service shows a code instead of coming back to us,
// the user is asked to paste it. How the link itself ends (refused, denied, altered) is told
// by the session's delegate.
class DropboxLinkFlow {
  public:
    // True when an account is linked; otherwise starts linking (the user taps again then).
    static bool ensureLinked();
    // The question for the pasted code, while it is shown.
    static ui::AlertView* codePrompt();

  private:
    static void askForCode();
    static inline QPointer<ui::AlertView> s_prompt;
};
