#pragma once
#include "widgets/ActivityPanel.h"
#include "widgets/ProgressAlert.h"
#include "widgets/ToastCenter.h"

#include <QStringList>

// What the shared displays show right now, read the way a test driver needs it.
struct DisplayProbe {
    static bool busyPanelShowing() { return widgets::ActivityPanel::showingPanel() != nullptr; }
    static QString busyPanelTitle() {
        const auto* panel = widgets::ActivityPanel::showingPanel();
        return panel ? panel->title() : QString();
    }

    static bool progressAlertShowing() { return widgets::ProgressAlert::visibleAlert() != nullptr; }
    static QString progressAlertTitle() {
        const auto* alert = widgets::ProgressAlert::visibleAlert();
        return alert ? alert->title() : QString();
    }
    // -1 when no progress alert is on screen.
    static double progressAlertValue() {
        const auto* alert = widgets::ProgressAlert::visibleAlert();
        return alert ? alert->progress() : -1;
    }

    static QStringList toastsShown() { return widgets::ToastCenter::shared().shownMessages(); }
    static QString toastShowing() { return widgets::ToastCenter::shared().showing(); }
};
