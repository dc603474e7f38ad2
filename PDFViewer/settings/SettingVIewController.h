#pragma once
#include "common/PendingScreen.h"

class SettingVIewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit SettingVIewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Settings"), parent) {}
};
