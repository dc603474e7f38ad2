#pragma once
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

#include <memory>

// The application launched in the bench's home, as a user starts it, with no alert left up.
class LaunchedApp {
  public:
    LaunchedApp() : m_app(m_delegate) {
        m_app.launch();
        ui::AlertView::dismissAll();
    }
    ~LaunchedApp() { ui::AlertView::dismissAll(); }
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

    MTAppDelegate& delegate() { return m_delegate; }
    ui::Application& application() { return m_app; }

  private:
    MTAppDelegate m_delegate;
    ui::Application m_app;
};
