/*
 * Builds two hidden button panels in a host widget, then shows, lays out and places them over a
 * toolbar. The column count given to makePanel also picks the style: one column gives the sort
 * look and sends taps to onSort; more columns give the download look, close both panels and send
 * taps to onDownload. The toggles keep at most one panel open. layout re-flows the download grid
 * through arrange until it fits, then sets both panels above barTop.
 */
#include "library/ToolbarPanels.h"

#include "common/ThemePalette.h"
#include "foundation/Device.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"

#include <QGridLayout>
#include <algorithm>

ToolbarPanels::ToolbarPanels(QWidget* host, QObject* parent) : QObject(parent) {
    // Grid order is this list order, not tag order: with 3 columns, Box (tag 7, index 3) goes to
    // row 1, column 0.
    m_download = makePanel(host,
                           {{1, QStringLiteral("panel-wifi.png"), QStringLiteral("Wi-Fi Transfer")},
                            {2, QStringLiteral("panel-ftp.png"), QStringLiteral("FTP")},
                            {3, QStringLiteral("panel-cloud.png"), QStringLiteral("Cloud")},
                            {7, QStringLiteral("panel-box.png"), QStringLiteral("Box")},
                            {4, QStringLiteral("panel-queue.png"), QStringLiteral("Downloads")},
                            {5, QStringLiteral("panel-photos.png"), QStringLiteral("Photos")},
                            {6, QStringLiteral("panel-camera.png"), QStringLiteral("Camera")}},
                           3);
    m_sort = makePanel(host,
                       {{1, QStringLiteral("sort-name.png"), QStringLiteral("Name")},
                        {2, QStringLiteral("sort-date.png"), QStringLiteral("Date")},
                        {3, QStringLiteral("sort-size.png"), QStringLiteral("Size")},
                        {4, QStringLiteral("sort-type.png"), QStringLiteral("Type")}},
                       1);
}

QWidget* ToolbarPanels::makePanel(QWidget* host, const QList<std::tuple<int, QString, QString>>& buttons,
                                  int columns) {
    auto* panel = new QWidget(host);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(ThemePalette::cardStyleSheet(QStringLiteral("panel"), 10));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(4);
    // A one-column panel counts as the sort panel, and every size and tap choice below follows
    // this flag.
    const bool sort = columns == 1;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto& [tag, image, title] = buttons[i];
        auto* b = new ui::Button(ui::Button::Type::Custom, panel);
        b->setTag(tag);
        // Panel art is drawn at twice its size in points.
        const ui::Image art = ui::Image::named(image);
        const int points = sort ? 24 : 32;
        // A missing image passes through unchanged; any other is scaled into a 24- or 32-point
        // square, keeping its aspect.
        b->setImage(art.isNone() ? art
                                 : ui::Image(art.image().scaled(points, points, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation)));
        b->setTitle(title);
        b->setTitleColor(ThemePalette::sectionHeader());
        b->setMinimumSize(sort ? QSize(128, 38) : QSize(84, 60));
        if (!sort && !fnd::Device::isPad()) {
            // A phone's panel stacks each picture over its title to fit the narrow screen.
            b->setImageAboveTitle(true);
            b->setFont(ui::Font::boldSystem(13));
            b->setMinimumSize(96, 58);
        }
        if (sort)
            b->onTap = [this](ui::Button* sender) {
                if (onSort)
                    onSort(sender->tag());
            };
        else
            b->onTap = [this](ui::Button* sender) {
                // Both panels close before the callback runs.
                hide();
                if (onDownload)
                    onDownload(sender->tag());
            };
        grid->addWidget(b, int(i / columns), int(i % columns));
    }
    panel->adjustSize();
    panel->hide();
    return panel;
}

QWidget* ToolbarPanels::downloadButton(int tag) const {
    if (!m_download)
        return nullptr;
    // Searches every descendant and returns the first button with the tag, or nullptr when the
    // panel is gone or no button matches.
    for (auto* button : m_download->findChildren<ui::Button*>())
        if (button->tag() == tag)
            return button;
    return nullptr;
}

void ToolbarPanels::toggleDownloads() {
    // Hiding the sort panel first keeps at most one panel open, and raise lifts the shown one
    // above its siblings.
    m_sort->hide();
    m_download->setVisible(!m_download->isVisible());
    m_download->raise();
}

void ToolbarPanels::toggleSort() {
    m_download->hide();
    m_sort->setVisible(!m_sort->isVisible());
    m_sort->raise();
}

void ToolbarPanels::hide() {
    if (m_download)
        m_download->hide();
    if (m_sort)
        m_sort->hide();
}

void ToolbarPanels::arrange(QWidget* panel, int columns) {
    // Assumes the panel's layout is the QGridLayout that makePanel made; only direct child buttons
    // are moved, in the order findChildren returns them.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const QList<ui::Button*> buttons = panel->findChildren<ui::Button*>(Qt::FindDirectChildrenOnly);
    for (ui::Button* b : buttons)
        grid->removeWidget(b);
    for (qsizetype i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], int(i / columns), int(i % columns));
    // Activating now updates sizeHint at once, and the fitting loop in layout reads it right
    // after.
    grid->activate();
}

void ToolbarPanels::layout(int width, int barTop, bool landscape) {
    const int downloadX = fnd::Device::isPad() ? (landscape ? 90 : 55) : 6;
    // As many columns as fit: four on an iPad and a landscape phone, two on a portrait phone.
    for (int columns = 4; columns >= 2; --columns) {
        arrange(m_download, columns);
        if (m_download->sizeHint().width() <= width - 2 * downloadX)
            break;
    }
    m_download->adjustSize();
    // The panel always fits the screen, whatever the device and orientation.
    const int fittedX = std::max(0, std::min(downloadX, width - m_download->width() - 6));
    m_download->move(fittedX, barTop - m_download->height() - 4);
    m_sort->adjustSize();
    // The bottoms of both panels sit 4 pixels above barTop; the sort panel is inset from the right
    // edge, by 62 on an iPad and 6 elsewhere.
    m_sort->move(width - m_sort->width() - (fnd::Device::isPad() ? 62 : 6), barTop - m_sort->height() - 4);
    m_download->raise();
    m_sort->raise();
}
