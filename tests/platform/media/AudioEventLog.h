/*
 * Test helper that acts as delegate for both AudioRecorder and AudioPlayer. It appends each
 * callback to `events` as a short fixed string, in the order the calls arrive, so a test can
 * compare the whole sequence with one QStringList.
 */
#pragma once
#include "media/AudioPlayerDelegate.h"
#include "media/AudioRecorderDelegate.h"

#include <QStringList>
#include <functional>

// Writes down what the recorder and player tell their delegate, in order.
struct AudioEventLog : media::AudioRecorderDelegate, media::AudioPlayerDelegate {
    QStringList events;
    // Optional hook run right after the recorder's finish is logged, so a test can inspect the
    // take at the moment the delegate is told.
    std::function<void()> afterRecorderFinished;

    void recorderFinished(media::AudioRecorder&, bool success) override {
        events << (success ? "recorder finished" : "recorder finished unsuccessfully");
        if (afterRecorderFinished)
            afterRecorderFinished();
    }
    void recorderEncodeError(media::AudioRecorder&, const QString& error) override {
        events << "encode error: " + error;
    }
    void playerFinished(media::AudioPlayer&, bool success) override {
        events << (success ? "player finished" : "player finished unsuccessfully");
    }
    void playerDecodeError(media::AudioPlayer&, const QString& error) override {
        events << "decode error: " + error;
    }
};
