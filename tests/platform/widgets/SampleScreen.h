/*
 * Builds a device-sized top-level window with a 44-pixel bar holding a Back button, and below it a
 * view holding a search field, file rows, an Open button, a scroll bar and a Ctrl+S shortcut.
 * Signal connections increment the public counters that pokeEverything reads. The constructor
 * waits for the window to become active, stores the result in windowActive and registers the
 * window with DisplayHost. WidgetsTest resets the shared toast center before and after each test
 * and clears the display host window in SetUp.
 */
#pragma once
#include "support/PagewickTest.h"
#include "widgets/DisplayHost.h"
#include "widgets/ToastCenter.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

// A device-sized window with a bar on top (outside the screen's view) and a
// screen's view below it holding the usual things a user touches.
class SampleScreen {
  public:
    explicit SampleScreen(QSize size = {768, 1024}) : window(std::make_unique<QWidget>()) {
        window->resize(size);
        window->setObjectName(QStringLiteral("window"));
        // The style rules select by object name, so the window, the bar and the rows must keep
        // these names.
        window->setStyleSheet(
            QStringLiteral("#window { background: #eef1f5; }"
                           "#bar { background: #5193ce; }"
                           "#bar QLabel, #bar QPushButton { color: white; font-weight: bold; }"
                           "#row { background: white; border-bottom: 1px solid #d7dce3; }"));
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("bar"));
        // A plain QWidget paints its style-sheet background only with WA_StyledBackground set.
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setFixedHeight(44);
        auto* barRow = new QHBoxLayout(bar);
        backButton = new QPushButton(QStringLiteral("Back"));
        backButton->setFlat(true);
        barRow->addWidget(backButton);
        barRow->addStretch();
        barRow->addWidget(new QLabel(QStringLiteral("Documents")));
        barRow->addStretch();
        barRow->addSpacing(60);
        column->addWidget(bar);

        view = new QWidget;
        auto* list = new QVBoxLayout(view);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        search = new QLineEdit;
        search->setPlaceholderText(QStringLiteral("Search"));
        list->addWidget(search);
        const QStringList names{QStringLiteral("Annual Report.pdf"), QStringLiteral("Holiday Photos"),
                                QStringLiteral("Meeting Notes.txt"), QStringLiteral("Invoice 2291.pdf"),
                                QStringLiteral("Recording 12.caf"),  QStringLiteral("Archive.zip"),
                                QStringLiteral("Slides.pptx"),       QStringLiteral("Budget.xlsx")};
        // Rows fit the height: at 1024, (1024 − 200) / 70 = 11, clamped to the 8 names; at 480,
        // 280 / 70 = 4 rows.
        const qsizetype rows = std::clamp<qsizetype>((size.height() - 200) / 70, 1, names.size());
        for (const QString& name : names.mid(0, rows)) {
            auto* row = new QLabel(QStringLiteral("  %1\n  Modified: Mar 14, 2026").arg(name));
            row->setObjectName(QStringLiteral("row"));
            row->setFixedHeight(70);
            list->addWidget(row);
        }
        openButton = new QPushButton(QStringLiteral("Open"));
        list->addWidget(openButton);
        scrollBar = new QScrollBar(Qt::Vertical);
        scrollBar->setRange(0, 100);
        list->addWidget(scrollBar);
        // The trailing stretch takes the leftover height so the fixed-height rows keep their size.
        list->addStretch();
        // A stretch factor of 1 gives the view all the height below the fixed bar.
        column->addWidget(view, 1);

        QObject::connect(backButton, &QPushButton::clicked, [this] { ++backTaps; });
        QObject::connect(openButton, &QPushButton::clicked, [this] { ++openTaps; });
        // Parented to the view with WidgetWithChildrenShortcut, so it fires only while focus is
        // inside the view.
        auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), view);
        save->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(save, &QShortcut::activated, [this] { ++saves; });
        window->show();
        window->activateWindow();
        // Shortcuts only reach an active window.
        windowActive = QTest::qWaitForWindowActive(window.get(), 5000);
        // Forces the layout to run now so that tests click at real widget positions.
        window->layout()->activate();
        // Registered last, once the window is shown and laid out.
        widgets::DisplayHost::setWindow(window.get());
    }

    // Owns the window; every pointer below is a child widget deleted with it.
    std::unique_ptr<QWidget> window;
    QWidget* view = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* openButton = nullptr;
    QLineEdit* search = nullptr;
    QScrollBar* scrollBar = nullptr;
    int backTaps = 0;
    int openTaps = 0;
    int saves = 0;
    // False when activation timed out after 5000 ms; tests assert it before relying on shortcuts.
    bool windowActive = false;
};

// Fresh shared displays for every test.
class WidgetsTest : public PagewickTest {
  protected:
    // The resets follow the base SetUp, so each test starts with no toasts and no display host
    // window until a SampleScreen registers one.
    void SetUp() override {
        PagewickTest::SetUp();
        widgets::ToastCenter::shared().reset();
        widgets::DisplayHost::setWindow(nullptr);
    }
    // Toasts are cleared before the base class tears down.
    void TearDown() override {
        widgets::ToastCenter::shared().reset();
        PagewickTest::TearDown();
    }

    // Grabs the window; also writes it as PNG when PAGEWICK_SHOTS names a folder.
    static QImage shot(QWidget* window, const QString& name) {
        const QImage image = window->grab().toImage();
        const QString folder = qEnvironmentVariable("PAGEWICK_SHOTS");
        // mkpath also succeeds for an existing folder; if it fails, nothing is written but the
        // image is still returned.
        if (!folder.isEmpty() && QDir().mkpath(folder))
            image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
        return image;
    }
};
