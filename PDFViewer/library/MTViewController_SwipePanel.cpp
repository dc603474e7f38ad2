#include "library/MTViewController.h"

#include "library/SwipePanel.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"

void MTViewController::buildSideSwipeView() {
    m_swipePanel = new SwipePanel(tableViewFilesndFolder, this);
    m_swipePanel->onSwipe = [this](ui::GestureRecognizer* r, int direction) {
        if (direction == 1)
            swipeRight(r);
        else
            swipeLeft(r);
    };
    // In the order of `SwipePanel::Action`.
    static constexpr void (MTViewController::*kActions[])() = {
        &MTViewController::btnsiderenameClicked, &MTViewController::btnsideCopyClicked,
        &MTViewController::btnsideEmailClicked, &MTViewController::btnsideZipClicked,
        &MTViewController::btnsideRemoveClicked};
    m_swipePanel->onAction = [this](SwipePanel::Action action) { (this->*kActions[int(action)])(); };
    sideSwipeView = m_swipePanel->view();
    btnmail = m_swipePanel->mailButton();
}

const QList<ui::SwipeGestureRecognizer*>& MTViewController::swipeRecognizers() const {
    return m_swipePanel->recognizers();
}

bool MTViewController::isSwipeViewShowing() const {
    return m_swipePanel && m_swipePanel->isShowing();
}

void MTViewController::swipeDirection(ui::GestureRecognizer* recognizer, int direction) {
    if (!recognizer || recognizer->state() != ui::GestureRecognizer::State::Ended || !sideSwipeView)
        return;
    auto* table = tableViewFilesndFolder.data();
    const auto ip = table->indexPathForRowAtPoint(recognizer->locationInView(table));
    // Off the rows, over a special folder or in edit mode a swipe only closes an open panel.
    if (!ip || isEditing || isSpecialRow(*ip)) {
        if (isSwipeViewShowing())
            hideSwipeViewAnimation();
        return;
    }
    addSwipeViewToDirection(table->cellForRowAtIndexPath(*ip), direction);
}

void MTViewController::addSwipeViewToDirection(ui::TableViewCell* cell, int) {
    auto* table = tableViewFilesndFolder.data();
    const auto ip = cell ? table->indexPathForCell(cell) : std::nullopt;
    if (!ip || !m_swipePanel)
        return;
    if (isSwipeViewShowing()) {
        hideSwipeViewAnimation();
        return;
    }
    // The row is taken only when the panel opens, so a closing panel never acts on another row.
    swipeIndexPath = *ip;
    m_swipePanel->slideInBeside(table->rectForRowAtIndexPath(*ip));
    if (isEditing)
        hideSwipeViewAtOnce();
}

void MTViewController::hideSwipeViewAnimation() {
    if (m_swipePanel)
        m_swipePanel->slideOut(view()->width());
}

void MTViewController::hideSwipeViewAtOnce() {
    if (m_swipePanel)
        m_swipePanel->hideAtOnce();
}

// --- Panel actions: each first makes the panel's row the whole selection ---

void MTViewController::addTheItemIntoTempArray() {
    arrTemp.clear();
    const FileEntry* entry = swipeIndexPath ? entryAt(*swipeIndexPath) : nullptr;
    if (!entry)
        return;
    ZipfileName = entry->filename;
    arrTemp << entry->filename;
}

void MTViewController::btnsiderenameClicked() {
    addTheItemIntoTempArray();
    RenameTheDocuMentType();
}

void MTViewController::btnsideCopyClicked() {
    addTheItemIntoTempArray();
    copyThePath();
}

void MTViewController::btnsideZipClicked() {
    addTheItemIntoTempArray();
    zipSelection();
}

void MTViewController::btnsideRemoveClicked() {
    addTheItemIntoTempArray();
    DelateTheDocument();
    getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::btnsideEmailClicked() {
    const FileEntry* entry = swipeIndexPath ? entryAt(*swipeIndexPath) : nullptr;
    if (entry && entry->isFolder()) {
        // A folder goes out as an archive made under its own name; the archive code hands it
        // to mail once it is complete.
        hideSwipeViewAnimation();
        TempZipFile = true;
        addTheItemIntoTempArray();
        zipSelection();
        return;
    }
    addTheItemIntoTempArray();
    mailSelection();
}
