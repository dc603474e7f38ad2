/*
 * A test screen that appends one "name:event" entry to a caller-owned log for each lifecycle
 * callback, each rotation call and its own destruction. Tests compare the log's order as a plain
 * string list.
 */
#pragma once
#include "ui/ViewController.h"

#include <QStringList>

// A screen that writes every lifecycle and rotation call into a shared log.
class ProbeScreen : public ui::ViewController {
  public:
    ProbeScreen(const QString& name, QStringList& log, QObject* parent = nullptr)
        : ui::ViewController(parent), m_name(name), m_log(log) {
        // The name doubles as the title, which the navigation bar tests read back.
        setTitle(name);
    }
    // The log is held by reference and written to here, so it must outlive the screen.
    ~ProbeScreen() override { m_log.append(m_name + ":deleted"); }

    void viewDidLoad() override { m_log.append(m_name + ":load"); }
    void viewWillAppear(bool) override { m_log.append(m_name + ":willAppear"); }
    void viewDidAppear(bool) override { m_log.append(m_name + ":didAppear"); }
    void viewWillDisappear(bool) override { m_log.append(m_name + ":willDisappear"); }
    void viewDidDisappear(bool) override { m_log.append(m_name + ":didDisappear"); }
    void willRotateToInterfaceOrientationDuration(fnd::Orientation to, double duration) override {
        // Records the target orientation as an int and the duration as given.
        m_log.append(QStringLiteral("%1:willRotate:%2:%3").arg(m_name).arg(int(to)).arg(duration));
    }
    void didRotateFromInterfaceOrientation(fnd::Orientation from) override {
        m_log.append(QStringLiteral("%1:didRotate:%2").arg(m_name).arg(int(from)));
    }

  private:
    QString m_name;
    QStringList& m_log;
};
