#pragma once
#include "common/PendingScreen.h"

class AudioRecordViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit AudioRecordViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Recorder"), parent) {}
};
