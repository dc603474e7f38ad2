#pragma once

// Told by the screen that sets the application passcode once it is stored.
class PrivateAccessViewDelegate {
  public:
    virtual ~PrivateAccessViewDelegate() = default;
    virtual void didDismissViewController() = 0;
};
