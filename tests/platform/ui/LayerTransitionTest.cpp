/*
 * Runs layer transitions on a label inside a host widget with the animation clock live. It checks
 * that each transition type draws a mid-way picture unlike both end pictures and unlike every
 * other type, stays drawn for its duration, and then removes its view. start() puts the new
 * picture on the label, adds a transition from the old one and returns the LayerTransitionView
 * that appears in the host. TestClock moves time forward, and UiDriver::flushDeletes runs pending
 * deletions so a QPointer can show when the view is gone. difference() gives the rough colour
 * distance used for every comparison.
 */
#include "ui/LayerTransition.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/Animation.h"
#include "ui/LayerTransitionView.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

class LayerTransitions : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Animations must run in real steps here, or no transition view would exist to inspect.
        // TearDown turns instant mode back on for other tests.
        ui::Animation::setInstant(false);
        host.resize(320, 240);
        layer = new QLabel(&host);
        layer->setGeometry(host.rect());
        host.show();
    }
    void TearDown() override {
        ui::Animation::setInstant(true);
        UiTest::TearDown();
    }
    // Old picture: warm bands; new picture: a cool one with a pale cross, as the layer shows now.
    static QPixmap oldPicture() {
        QPixmap picture(320, 240);
        QPainter p(&picture);
        for (int i = 0; i < 8; ++i)
            p.fillRect(i * 40, 0, 40, 240, QColor::fromHsv(i * 8, 220, 120 + i * 15));
        return picture;
    }
    static QPixmap newPicture() {
        QPixmap picture(320, 240);
        picture.fill(QColor(30, 60, 170));
        QPainter p(&picture);
        // A pale vertical bar and a pale horizontal bar cross on the blue background.
        p.fillRect(150, 0, 20, 240, QColor(220, 230, 255));
        p.fillRect(0, 110, 320, 20, QColor(220, 230, 255));
        return picture;
    }
    ui::LayerTransitionView* start(const QString& type, double duration) {
        layer->setPixmap(newPicture());
        ui::LayerTransition{type, QString::fromLatin1(ui::LayerTransition::kFromBottom), duration,
                            QString::fromLatin1(ui::LayerTransition::kLinear), QStringLiteral("k")}
            .addToLayer(layer, oldPicture());
        // Null when the transition created no view.
        return host.findChild<ui::LayerTransitionView*>();
    }
    // Samples every second pixel in each direction and averages the summed absolute red, green and
    // blue differences, giving 0 for equal images and at most 765. A 320 × 240 image gives 160 ×
    // 120 = 19200 samples, which is width × height / 4. The image b must be at least as large as
    // a.
    static double difference(const QImage& a, const QImage& b) {
        double sum = 0;
        for (int y = 0; y < a.height(); y += 2)
            for (int x = 0; x < a.width(); x += 2) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
            }
        return sum / (a.width() * a.height() / 4.0);
    }

    QWidget host;
    QLabel* layer = nullptr;
};

TEST_F(LayerTransitions, EachTypeLooksLikeItselfForItsWholeDuration) {
    const QStringList types = {"push",        "cube",   "rippleEffect", "cameraIris", "flip",
                               "alignedFlip", "rotate", "pageCurl",     "pageUnCurl"};
    const QImage from = oldPicture().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage to = newPicture().toImage().convertToFormat(QImage::Format_RGB32);
    QList<QImage> frames;
    for (const QString& type : types) {
        SCOPED_TRACE(type.toStdString());
        QPointer<ui::LayerTransitionView> view = start(type, 1.5);
        ASSERT_NE(view, nullptr);
        // 0.6 s of the 1.5 s duration, so the grabbed frame is from the middle of the transition.
        TestClock::advance(0.6);
        const QImage frame = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Mid-way it is neither picture.
        EXPECT_GT(difference(frame, from), 10);
        EXPECT_GT(difference(frame, to), 10);
        frames << frame;
        // Drawn until its duration is up, then gone.
        TestClock::advance(0.85);
        ASSERT_TRUE(view && view->isVisible());
        EXPECT_NEAR(view->progress(), 1.45 / 1.5, 1e-6);
        // One frame later at most.
        TestClock::advance(0.05 + 1.0 / 30);
        UiDriver::flushDeletes();
        EXPECT_EQ(view, nullptr);
    }
    // One sheet of the mid-way frames, to be looked at.
    QImage sheet(3 * 320, 3 * 240, QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (int i = 0; i < frames.size(); ++i)
        painter.drawImage((i % 3) * 320, (i / 3) * 240, frames[i]);
    painter.end();
    QDir().mkpath(QDir::currentPath() + "/screenshots");
    EXPECT_TRUE(sheet.save(QDir::currentPath() + "/screenshots/transitions-midway.png"));
    // Every pair of types is compared, so no two types may draw nearly the same mid-way picture.
    for (int i = 0; i < frames.size(); ++i)
        for (int j = i + 1; j < frames.size(); ++j)
            EXPECT_GT(difference(frames[i], frames[j]), 8)
                << types[i].toStdString() << " / " << types[j].toStdString();
}

TEST_F(LayerTransitions, TheTimingShapesTheProgressAndANewChangeReplacesARunningOne) {
    QPointer<ui::LayerTransitionView> first = start("push", 0.5);
    TestClock::advance(0.25);
    // With linear timing, 0.25 s of 0.5 s gives exactly half.
    EXPECT_DOUBLE_EQ(first->progress(), 0.5);
    // A second transition on the same layer is expected to delete the running view and put its own
    // in place.
    ui::LayerTransition{"push", "fromRight", 0.5, "easeOut", "k"}.addToLayer(layer, oldPicture());
    UiDriver::flushDeletes();
    EXPECT_EQ(first, nullptr);
    auto* second = host.findChild<ui::LayerTransitionView*>();
    ASSERT_NE(second, nullptr);
    TestClock::advance(0.25);
    // Halfway through in time, the easeOut curve should already be past 0.7, ahead of the linear
    // 0.5.
    EXPECT_GT(second->progress(), 0.7);
    // Nothing is drawn in instant mode.
    TestClock::advance(1);
    UiDriver::flushDeletes();
    ui::Animation::setInstant(true);
    // With instant mode on, no transition view is created, so start() finds none.
    EXPECT_EQ(start("cube", 1.5), nullptr);
}

} // namespace
