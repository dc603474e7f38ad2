#pragma once
#include <functional>
#include <memory>

// One owner's hold on a shared display (the busy panel, the progress alert). The display goes
// when the hold is released or its last copy is dropped — unless another owner has shown the
// display since, so a late completion never hides a panel that is not its own.
class DisplayHold {
  public:
    DisplayHold() = default;
    // Hides the display now if this hold is still the current one; then holds nothing.
    void release();
    bool isHeld() const { return m_ticket != nullptr; }

    // A hold whose `hide` runs once, on release or when the last copy goes.
    static DisplayHold make(std::function<void(const void* ticket)> hide);
    // The ticket a hold carries, to tell the current owner apart.
    const void* ticket() const { return m_ticket.get(); }

  private:
    struct Ticket {
        std::function<void(const void*)> hide;
        bool done = false;
        void finish();
        ~Ticket() { finish(); }
    };
    std::shared_ptr<Ticket> m_ticket;
};
