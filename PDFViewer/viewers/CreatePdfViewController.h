#pragma once
#include "common/PendingScreen.h"

class CreatePdfViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit CreatePdfViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("PDF from Photos"), parent) {}
};
