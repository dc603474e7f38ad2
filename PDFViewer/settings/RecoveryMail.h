#pragma once

namespace ui {
class ViewController;
}

// The password-recovery mail: it carries the recovery time stamp to support, who answer
// with the code. The settings list and the password screens open it.
class RecoveryMail {
  public:
    // Makes the recovery pair when needed, then opens the mail; when it cannot, an alert of
    // `screen` says why.
    static void compose(ui::ViewController* screen);
};
