/*
 * Runs the registered Google Test cases inside a QApplication, using the offscreen platform unless
 * one is already set.
 */
#include "media/MediaBackend.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Must happen before QApplication is built, because the platform plugin is chosen then; a
    // caller's own choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    media::MediaBackend::select(); // before anything touches Qt Multimedia
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
