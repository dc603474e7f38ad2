/*
 * Drives one of each kind of input at a SampleScreen and reports which ones took effect: clicks on
 * Open and Back, text typed into the search field, a wheel step on the scroll bar, and Ctrl+S.
 * Each flag compares the screen's counters or widget state before and after, so the function can
 * be called repeatedly on the same screen.
 */
#pragma once
#include "SampleScreen.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

// Touches everything on a sample screen once and tells what arrived.
struct InputReached {
    bool openTap = false;
    bool backTap = false;
    bool typing = false;
    bool wheel = false;
    bool shortcut = false;

    // all() is the nothing-blocked check and any() the check that every input was blocked.
    bool all() const { return openTap && backTap && typing && wheel && shortcut; }
    bool any() const { return openTap || backTap || typing || wheel || shortcut; }
};

inline InputReached pokeEverything(SampleScreen& s) {
    // Counters are captured and the search field and scroll bar are reset first, so each flag
    // reflects only this call: typing counts when the field is non-empty, the wheel when the value
    // has left 50.
    const int open = s.openTaps;
    const int back = s.backTaps;
    const int saves = s.saves;
    s.search->clear();
    s.scrollBar->setValue(50);

    QTest::mouseClick(s.openButton, Qt::LeftButton);
    QTest::mouseClick(s.backButton, Qt::LeftButton);
    QTest::keyClicks(s.search, QStringLiteral("abc"));
    const QPoint centre = s.scrollBar->rect().center();
    // A delta of -120 is one notch; only the comparison with 50 matters, so either direction would
    // count.
    QWheelEvent wheel(centre, s.scrollBar->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.scrollBar, &wheel);
    // The shortcut is scoped to the view's children, so focus must be inside the view for the key
    // press to trigger it.
    s.search->setFocus();
    QTest::keyClick(s.search, Qt::Key_S, Qt::ControlModifier);

    return {s.openTaps > open, s.backTaps > back, !s.search->text().isEmpty(), s.scrollBar->value() != 50,
            s.saves > saves};
}
