#pragma once
#include "foundation/Paths.h"
#include "ui/Animation.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

// The start of a benchmark that drives screens: off screen unless QT_QPA_PLATFORM says
// otherwise, the library in a fresh home (under `homeTemplate` when given), animations instant.
class BenchApp {
  public:
    BenchApp(int& argc, char** argv, const QString& homeTemplate = {})
        : m_app((offscreenByDefault(), argc), argv),
          m_home(homeTemplate.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench-XXXXXX") : homeTemplate) {
        fnd::Paths::setHome(m_home.path());
        ui::Animation::setInstant(true);
    }

    QString home() const { return m_home.path(); }

  private:
    static void offscreenByDefault() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication m_app;
    QTemporaryDir m_home;
};
