/*
 * Runs a hold's hide callback at most once, on explicit release or when the ticket is destroyed.
 */
#include "shell/DisplayHold.h"

void DisplayHold::Ticket::finish() {
    if (done)
        return;
    done = true;
    if (hide)
        hide(this);
}

void DisplayHold::release() {
    if (m_ticket)
        m_ticket->finish();
    // Dropping the ticket makes isHeld false, even while other copies still keep it alive.
    m_ticket.reset();
}

DisplayHold DisplayHold::make(std::function<void(const void* ticket)> hide) {
    DisplayHold hold;
    hold.m_ticket = std::make_shared<Ticket>();
    hold.m_ticket->hide = std::move(hide);
    return hold;
}
