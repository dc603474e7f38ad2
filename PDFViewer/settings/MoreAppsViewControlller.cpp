/*
 * Shows a portrait-only screen of three promoted applications and opens a store page for the one
 * chosen. loadView builds a tappable card for each application from the Promoted rows, with
 * generated artwork. A tap shows a pitch alert, and a pointer to that alert is kept for each
 * application. When button 1 of such an alert is pressed, alertViewClickedButtonAtIndex uses those
 * pointers to match the alert to its application. It then opens the address that the constructor
 * read from the build settings and reports a missing or failed page in a plain alert.
 */
#include "settings/MoreAppsViewControlller.h"
#include "common/ThemePalette.h"

#include "foundation/BuildSettings.h"
#include "foundation/UrlOpener.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// One promoted application: its display name, a one-line pitch and the base colour of its artwork.
struct Promoted {
    const char* name;
    const char* line;
    QColor colour;
};

// Artwork of a promoted application: its initial on a rounded square.
ui::Image artwork(const Promoted& app) {
    // Drawn at 120 by 120 pixels and scaled down to 60 by 60 at the end.
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(ui::Color::clear());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 120, 120), 26, 26);
    QLinearGradient fill(0, 0, 0, 120);
    // The gradient runs from top to bottom, from the colour lightened by 25 percent down to the
    // colour itself.
    fill.setColorAt(0, app.colour.lighter(125));
    fill.setColorAt(1, app.colour);
    p.fillPath(shape, fill);
    p.setPen(ThemePalette::overlayText());
    p.setFont(ui::Font::boldSystem(64));
    // Only the first byte of the name is drawn, read as Latin-1.
    p.drawText(QRectF(0, 0, 120, 120), Qt::AlignCenter, QString(QChar::fromLatin1(app.name[0])));
    return ui::Image(image.scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
} // namespace

MoreAppsViewControlller::MoreAppsViewControlller(QObject* parent) : ui::ViewController(parent) {
    setStackRotation(StackRotation::HoldsPortrait);
    setPortraitOnly(true);
    // Order matters: indexes 0, 1 and 2 of storeUrls match the button tags and the alert mapping
    // in alertViewClickedButtonAtIndex.
    for (const char* url : {fnd::BuildSettings::strongbinStoreUrl, fnd::BuildSettings::echolotStoreUrl,
                            fnd::BuildSettings::longhaulStoreUrl})
        storeUrls << QString::fromUtf8(url);
}

void MoreAppsViewControlller::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, ui::Color::groupedBackground());
    view->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 24, 20, 24);
    layout->setSpacing(14);

    const Promoted apps[] = {
        {"Strongbin Pro", "Photos and documents, locked away", ThemePalette::promotedApp(0)},
        {"Echolot", "Voice memos to record and share", ThemePalette::promotedApp(1)},
        {"Longhaul", "Your rides, tracked and mapped", ThemePalette::promotedApp(2)},
    };
    // apps and actions line up by index, and the loop below assumes both hold exactly three
    // entries.
    const std::function<void(ui::Button*)> actions[] = {
        [this](ui::Button* b) { btnStrongbinClicke(b); },
        [this](ui::Button* b) { btnEcholotClicked(b); },
        [this](ui::Button* b) { btnLonghaulClicked(b); },
    };
    for (int i = 0; i < 3; ++i) {
        auto* button = new ui::Button(ui::Button::Type::RoundedRect, view);
        button->setTag(i);
        button->setMinimumHeight(84);
        button->setAccessibleName(QString::fromLatin1(apps[i].name));
        button->setToolTip(QString::fromLatin1(apps[i].name));
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(14);
        auto* icon = new QLabel(button);
        icon->setPixmap(artwork(apps[i]).pixmap());
        // The icon and labels ignore the mouse, so every press on the card reaches the button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new ui::Label(QString::fromLatin1(apps[i].name), button);
        name->setTextFont(ui::Font::boldSystem(17));
        auto* line = new ui::Label(QString::fromLatin1(apps[i].line), button);
        line->setTextColor(ui::Color::secondaryText());
        line->setTextFont(ui::Font::system(14));
        line->setNumberOfLines(2);
        // Inside a button the label would take the button's bold title font.
        line->setStyleSheet(
            QStringLiteral("color: %1; font-weight: normal;").arg(ui::Color::secondaryText().name()));
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(line)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addStretch();
        texts->addWidget(name);
        texts->addWidget(line);
        texts->addStretch();
        row->addWidget(icon);
        row->addLayout(texts, 1);
        button->onTap = actions[i];
        m_buttons << button;
        layout->addWidget(button);
    }
    layout->addStretch();
    setView(view);
}

void MoreAppsViewControlller::viewDidLoad() {
    setTitle(QStringLiteral("More Apps"));
}

QPointer<ui::AlertView> MoreAppsViewControlller::showPitch(const QString& title, const QString& message) {
    // The alert gets this controller as its delegate argument. The returned QPointer clears itself
    // if the alert is deleted, so a stale pointer never matches.
    auto* alert =
        new ui::AlertView(title, message, this, QStringLiteral("OK"), {QStringLiteral("Show in App Store")});
    alert->show();
    return alert;
}

void MoreAppsViewControlller::btnStrongbinClicke(ui::Button*) {
    alertStrongbin = showPitch(
        QStringLiteral("Strongbin Pro"),
        QStringLiteral("Get Strongbin Pro today at great discount and Secure Photos,videos and Document."));
}

void MoreAppsViewControlller::btnEcholotClicked(ui::Button*) {
    alertEcholot = showPitch(
        QStringLiteral("Voice Recorder"),
        QStringLiteral("Get Echolot today at great discount and start creating memos and share them."));
}

void MoreAppsViewControlller::btnLonghaulClicked(ui::Button*) {
    alertLonghaul = showPitch(QStringLiteral("Longhaul"),
                              QStringLiteral("Get Longhaul today at great discount and start Riding."));
}

void MoreAppsViewControlller::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    // Only button index 1 leads on, and a null alert is ignored.
    if (index != 1 || alert == nullptr)
        return;
    int app = -1;
    // The alert is matched to its application through the stored pointers; an alert that is none
    // of the three is ignored.
    if (alert == alertStrongbin)
        app = 0;
    else if (alert == alertEcholot)
        app = 1;
    else if (alert == alertLonghaul)
        app = 2;
    if (app < 0)
        return;
    static const char* const names[] = {"Strongbin Pro", "Echolot", "Longhaul"};
    const QString name = QString::fromLatin1(names[app]);
    // value returns an empty string for a missing index, which takes the same path as an address
    // that is not set up.
    const QString address = storeUrls.value(app);
    if (address.isEmpty()) {
        tell(name, QStringLiteral("The store page of %1 is not set up in this build.").arg(name));
        return;
    }
    // The open is asynchronous, and the guarded pointer keeps the callback from using a controller
    // deleted in the meantime.
    QPointer<MoreAppsViewControlller> self(this);
    fnd::UrlOpener::open(QUrl(address), this, [self, name](bool ok, const QString& reason) {
        if (!ok && self)
            self->tell(name,
                       QStringLiteral("The store page of %1 could not be opened. %2").arg(name, reason));
    });
}

// The alert gets no delegate and is not kept, so even if it answered it would match none of the
// three pitch alerts.
void MoreAppsViewControlller::tell(const QString& title, const QString& message) {
    (new ui::AlertView(title, message, nullptr, QStringLiteral("OK"), {}))->show();
}

bool MoreAppsViewControlller::shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) {
    // Only portrait is allowed, matching the portrait-only setting in the constructor.
    return orientation == fnd::Orientation::Portrait;
}
