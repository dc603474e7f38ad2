#pragma once
#include "foundation/Device.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Moves the virtual clock; due delayed calls fire in order. No test sleeps.
struct TestClock {
    static void advance(double seconds);
    // Lets the run loop turn once: fires calls due now (zero-delay calls).
    static void runPending() { advance(0); }
    static QDateTime start();
};

// Every test gets a fresh home, the virtual clock, a device family and fresh
// process-wide singletons.
class PagewickTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void useDevice(fnd::DeviceFamily family, int screenHeight);

    QString home() const { return m_home.path(); }
    // Runs the event loop until every credential-store call made so far has answered
    // (the real Secret Service answers through the loop); false when it did not in time.
    static bool waitForCredentials(int milliseconds = 20000);
    // Stores a guarding secret as the application does (secret and marker), and waits.
    static void storeSecret(const QString& key, const QString& value);
    QString documents() const;
    // Makes a file of `size` bytes (parents created), optionally with a modification time.
    static QString makeFile(const QString& path, qint64 size = 0, const QDateTime& modified = {});
    static QString makeFile(const QString& path, const QByteArray& content);
    static QString makeFolder(const QString& path);
    static QByteArray readFile(const QString& path);
    // Bytes that differ from place to place, so a piece out of place shows.
    static QByteArray pattern(qint64 size);
    // Sorted paths below root (hidden ones included), folders marked with a trailing "/".
    static QStringList tree(const QString& root);

  private:
    static void resetOutsideOpeners();

    QTemporaryDir m_home;
};
