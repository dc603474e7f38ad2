#include "common/ThemePalette.h"
#include "library/MTViewController.h"

#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kPanelWidth = 240;
constexpr int kPanelHeight = 51;
constexpr double kSlideSeconds = 0.5;

// The panel's picture, repeated as a pattern; the art is drawn at twice its size in points.
class PatternView : public QWidget {
  public:
    explicit PatternView(const ui::Image& art) {
        if (!art.isNone())
            m_tile = art.pixmap().scaled(kPanelWidth, kPanelHeight, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_tile.isNull())
            painter.fillRect(rect(), ThemePalette::tint());
        else
            painter.drawTiledPixmap(rect(), m_tile);
    }

  private:
    QPixmap m_tile;
};
} // namespace

void MTViewController::buildSideSwipeView() {
    // The buttons are invisible: the picture shows what they do.
    auto* panel = new PatternView(ui::Image::named(QStringLiteral("swipeoptions.png")));
    const auto button = [&](int x, int y, const char* name, void (MTViewController::*action)()) {
        auto* b = new ui::Button(ui::Button::Type::Custom, panel);
        b->setGeometry(x, y, 40, 50);
        b->setToolTip(QLatin1String(name));
        b->onTap = [this, action](ui::Button*) { (this->*action)(); };
        return b;
    };
    button(5, 0, "Rename", &MTViewController::btnsiderenameClicked);
    button(55, 5, "Copy", &MTViewController::btnsideCopyClicked);
    btnmail = button(100, 0, "E-mail", &MTViewController::btnsideEmailClicked);
    button(145, 0, "Zip", &MTViewController::btnsideZipClicked);
    button(190, 0, "Remove", &MTViewController::btnsideRemoveClicked);
    sideSwipeView = panel;
    m_swipeRect = QRect(0, 0, kPanelWidth, kPanelHeight);
    tableViewFilesndFolder->setContentSubviewRect(panel, m_swipeRect);
    panel->hide();

    for (int direction : {ui::SwipeGestureRecognizer::Right, ui::SwipeGestureRecognizer::Left}) {
        auto* recognizer = new ui::SwipeGestureRecognizer(direction, this);
        recognizer->addToView(tableViewFilesndFolder);
        recognizer->onAction = [this, direction](ui::GestureRecognizer* r) {
            if (direction == ui::SwipeGestureRecognizer::Right)
                swipeRight(r);
            else
                swipeLeft(r);
        };
        m_swipeRecognizers << recognizer;
    }
}

// A panel whose buttons answer is showing; while it slides out they no longer do.
bool MTViewController::isSwipeViewShowing() const {
    return sideSwipeView && sideSwipeView->isVisible() && btnmail && btnmail->isEnabled();
}

void MTViewController::setSwipePanelRect(const QRect& rect, bool animated) {
    if (m_swipeAnimation)
        m_swipeAnimation->stop();
    const QRect from = m_swipeRect;
    m_swipeRect = rect;
    if (!animated || ui::Animation::isInstant()) {
        tableViewFilesndFolder->setContentSubviewRect(sideSwipeView, rect);
        return;
    }
    auto* animation = new QVariantAnimation(sideSwipeView);
    animation->setStartValue(from);
    animation->setEndValue(rect);
    animation->setDuration(int(kSlideSeconds * 1000));
    connect(animation, &QVariantAnimation::valueChanged, sideSwipeView, [this](const QVariant& value) {
        tableViewFilesndFolder->setContentSubviewRect(sideSwipeView, value.toRect());
    });
    m_swipeAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MTViewController::swipeDirection(ui::GestureRecognizer* recognizer, int direction) {
    if (!recognizer || recognizer->state() != ui::GestureRecognizer::State::Ended || !sideSwipeView)
        return;
    auto* table = tableViewFilesndFolder.data();
    const auto ip = table->indexPathForRowAtPoint(recognizer->locationInView(table));
    // Off the rows, over a special folder or in edit mode a swipe only closes an open panel.
    if (!ip || isEditing || isSpecialRow(*ip)) {
        if (isSwipeViewShowing())
            hideSwipeViewAnimation();
        return;
    }
    addSwipeViewToDirection(table->cellForRowAtIndexPath(*ip), direction);
}

void MTViewController::addSwipeViewToDirection(ui::TableViewCell* cell, int) {
    auto* table = tableViewFilesndFolder.data();
    const auto ip = cell ? table->indexPathForCell(cell) : std::nullopt;
    if (!ip)
        return;
    if (isSwipeViewShowing()) {
        hideSwipeViewAnimation();
        return;
    }
    // The row is taken only when the panel opens, so a closing panel never acts on another row.
    swipeIndexPath = *ip;
    const QRect row = table->rectForRowAtIndexPath(*ip);
    const int width = table->viewport()->width();
    ++m_swipeGeneration;
    setSwipePanelRect(QRect(width, row.y() + 5, kPanelWidth, kPanelHeight), false);
    sideSwipeView->raise();
    sideSwipeView->show();
    for (auto* b : sideSwipeView->findChildren<ui::Button*>())
        b->setEnabled(true);
    setSwipePanelRect(QRect(width - kPanelWidth - 1, row.y() + 5, kPanelWidth, kPanelHeight), true);
    if (isEditing)
        hideSwipeViewAtOnce();
}

void MTViewController::hideSwipeViewAnimation() {
    if (!sideSwipeView || !sideSwipeView->isVisible())
        return;
    for (auto* b : sideSwipeView->findChildren<ui::Button*>())
        b->setEnabled(false);
    const int generation = ++m_swipeGeneration;
    setSwipePanelRect(QRect(view()->width(), m_swipeRect.y(), kPanelWidth, m_swipeRect.height()), true);
    ui::Animation::run(this, kSlideSeconds, {}, [this, generation] {
        if (generation == m_swipeGeneration && sideSwipeView)
            sideSwipeView->hide();
    });
}

void MTViewController::hideSwipeViewAtOnce() {
    if (!sideSwipeView)
        return;
    ++m_swipeGeneration;
    if (m_swipeAnimation)
        m_swipeAnimation->stop();
    for (auto* b : sideSwipeView->findChildren<ui::Button*>())
        b->setEnabled(false);
    sideSwipeView->hide();
}

// --- Panel actions: each first makes the panel's row the whole selection ---

void MTViewController::addTheItemIntoTempArray() {
    arrTemp.clear();
    const FileEntry* entry = swipeIndexPath ? entryAt(*swipeIndexPath) : nullptr;
    if (!entry)
        return;
    ZipfileName = entry->filename;
    arrTemp << entry->filename;
}

void MTViewController::btnsiderenameClicked() {
    addTheItemIntoTempArray();
    RenameTheDocuMentType();
}

void MTViewController::btnsideCopyClicked() {
    addTheItemIntoTempArray();
    copyThePath();
}

void MTViewController::btnsideZipClicked() {
    addTheItemIntoTempArray();
    zipSelection();
}

void MTViewController::btnsideRemoveClicked() {
    addTheItemIntoTempArray();
    DelateTheDocument();
    getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::btnsideEmailClicked() {
    const FileEntry* entry = swipeIndexPath ? entryAt(*swipeIndexPath) : nullptr;
    if (entry && entry->isFolder()) {
        // A folder goes out as an archive made under its own name; the archive code hands it
        // to mail once it is complete.
        hideSwipeViewAnimation();
        TempZipFile = true;
        addTheItemIntoTempArray();
        zipSelection();
        return;
    }
    addTheItemIntoTempArray();
    mailSelection();
}
