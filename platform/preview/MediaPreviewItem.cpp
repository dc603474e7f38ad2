/*
 * Builds a preview page for audio or video: a picture area (video output, or a note symbol with
 * the file name), a hidden message line and a control row. The QMediaPlayer exists only when a
 * media back end is available; otherwise the page shows its message with the controls disabled and
 * m_player stays null. Player signals drive the slider range, its position, the time label through
 * updateTime, and the play icon; dragging the slider seeks. An output device is attached only on
 * the first play, through attachSpeaker.
 */
#include "preview/MediaPreviewItem.h"

#include "pdf/ViewerStyle.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "media/MediaBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace preview {
namespace {
// Minutes and zero-padded seconds, with no hour field: 125500 ms gives "2:05", 3725000 ms gives
// "62:05".
QString clock(qint64 ms) {
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

MediaPreviewItem::MediaPreviewItem(const QString& path, bool video, QWidget* parent)
    : QWidget(parent), m_message(new QLabel(this)), m_play(new QToolButton(this)),
      m_position(new QSlider(Qt::Horizontal, this)), m_time(new QLabel(this)) {
    setObjectName(QStringLiteral("mediaPreview"));
    setAttribute(Qt::WA_StyledBackground);
    // The rule is keyed on the object name so child widgets do not inherit the background.
    setStyleSheet(QStringLiteral("#mediaPreview { background: %1; }").arg(video ? "#000000" : "#f2f2f5"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a media back end nothing from Qt Multimedia is created: the page says the
    // file cannot be played instead of taking the process down.
    const bool playable = media::MediaBackend::isAvailable();
    // Video without a back end falls through to the artwork, like audio.
    if (video && playable) {
        m_video = new QVideoWidget(this);
        layout->addWidget(m_video, 1);
    } else {
        m_artwork = new QLabel(this);
        m_artwork->setAlignment(Qt::AlignCenter);
        // The name is HTML-escaped because the label renders rich text.
        m_artwork->setText(
            QStringLiteral("<div style='font-size:64px; color:%1;'>&#9835;</div>"
                           "<div style='font-size:18px; color:#1c1c1e;'>%2</div>")
                .arg(pdf::ViewerStyle::tint().name(), fnd::FileOps::lastPathComponent(path).toHtmlEscaped()));
        m_artwork->setTextFormat(Qt::RichText);
        layout->addWidget(m_artwork, 1);
    }
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; padding: 8px;")
                                 .arg(video ? "#d1d1d6" : pdf::ViewerStyle::secondaryText().name()));
    // Hidden until showError, which message() relies on.
    m_message->hide();
    layout->addWidget(m_message);

    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("mediaControls"));
    controls->setAttribute(Qt::WA_StyledBackground);
    controls->setStyleSheet(pdf::ViewerStyle::barStyleSheet(QStringLiteral("mediaControls"), false) +
                            pdf::ViewerStyle::buttonStyleSheet());
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(12, 6, 16, 6);
    m_play->setIcon(pdf::ViewerStyle::icon(QStringLiteral("viewer-play")));
    m_play->setIconSize(QSize(22, 22));
    m_play->setFocusPolicy(Qt::NoFocus);
    m_position->setFocusPolicy(Qt::NoFocus);
    m_time->setText(clock(0) + QStringLiteral(" / ") + clock(0));
    m_time->setStyleSheet(QStringLiteral("color: #1c1c1e; font-size: 13px;"));
    row->addWidget(m_play);
    row->addWidget(m_position, 1);
    row->addWidget(m_time);
    layout->addWidget(controls);

    // Returns before the player exists, so nothing is connected and the disabled controls stay
    // disabled.
    if (!playable) {
        showError(fnd::Localized::string(QStringLiteral("preview_cannotPlay")));
        return;
    }
    m_player = new QMediaPlayer(this);
    if (m_video)
        m_player->setVideoOutput(m_video);
    connect(m_play, &QToolButton::clicked, this, &MediaPreviewItem::togglePlayback);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // The slider works in milliseconds, so its range is the duration.
        m_position->setRange(0, int(ms));
        updateTime();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        // Left alone while the user drags, so playback does not pull the handle back.
        if (!m_position->isSliderDown())
            m_position->setValue(int(ms));
        updateTime();
    });
    // Only user drags seek; sliderMoved does not fire for the setValue calls above, so there is no
    // feedback loop.
    connect(m_position, &QSlider::sliderMoved, m_player, [this](int ms) { m_player->setPosition(ms); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        m_play->setIcon(pdf::ViewerStyle::icon(state == QMediaPlayer::PlayingState
                                                   ? QStringLiteral("viewer-pause")
                                                   : QStringLiteral("viewer-play")));
    });
    // Any player error disables the controls, and togglePlayback also refuses while error() is
    // set.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString&) {
        showError(fnd::Localized::string(QStringLiteral("preview_cannotPlay")));
    });
    // Set last, so every handler is connected before loading can emit.
    m_player->setSource(QUrl::fromLocalFile(path));
}

MediaPreviewItem::~MediaPreviewItem() {
    // Stops playback before the child widgets and outputs are destroyed.
    if (m_player)
        m_player->stop();
}

QString MediaPreviewItem::message() const {
    return m_message->isVisible() ? m_message->text() : QString();
}

void MediaPreviewItem::togglePlayback() {
    // No player means no back end; an errored player is not restarted.
    if (!m_player || m_player->error() != QMediaPlayer::NoError)
        return;
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        return;
    }
    // Audio with no speaker stops here; video goes on and plays silent.
    if (!attachSpeaker() && !m_video) {
        showError(fnd::Localized::string(QStringLiteral("audio_error_no_output")));
        return;
    }
    m_player->play();
}

// The speaker is looked for when playback starts, so one plugged in later is used. The
// media back end must never be handed an output without a device: it would write its
// sound to nothing and bring the process down. Video then plays without sound.
bool MediaPreviewItem::attachSpeaker() {
    // An attached output is kept for the page's lifetime.
    if (m_audio)
        return true;
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (speaker.isNull())
        return false;
    m_audio = new QAudioOutput(speaker, this);
    m_player->setAudioOutput(m_audio);
    return true;
}

void MediaPreviewItem::updateTime() {
    m_time->setText(clock(m_player->position()) + QStringLiteral(" / ") + clock(m_player->duration()));
}

// Disables both controls; nothing here hides the message or enables them again.
void MediaPreviewItem::showError(const QString& text) {
    m_message->setText(text);
    m_message->show();
    m_play->setEnabled(false);
    m_position->setEnabled(false);
}

} // namespace preview
