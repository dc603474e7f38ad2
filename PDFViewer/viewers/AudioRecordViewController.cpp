/*
 * Runs the recorder screen. Record takes the microphone into one fixed file under the application
 * support folder. While a take runs, Play pauses or resumes it; once the take has finished, Play
 * plays it back, and Save moves it into the app delegate's folder. A start runs in two steps:
 * startRecoding defers beginRecording by one run-loop turn so the busy panel can appear, and any
 * failure rolls the buttons back to the ButtonState saved before Record. Four flags (isRecording,
 * isRecordingRunning, isPause, isPlaying) and tagged RunLoop callbacks for the clock, meter,
 * progress and delayed start hold the state, which dismiss and the destructor cancel. The engine
 * reports back through recorderFinished and playerFinished, which rebuild the player and set Play
 * and Save.
 */
#include "viewers/AudioRecordViewController.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/NoticeAlert.h"
#include "common/ThemePalette.h"
#include "shared/NamePromptFlow.h"

#include "common/Utility.h"
#include "foundation/Clock.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "media/AudioPlayer.h"
#include "media/AudioRecorder.h"
#include "media/AudioSession.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/NameConfirmation.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ResizingView.h"
#include "widgets/ProgressBar.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {
const QString kRecordImage = QStringLiteral("record_btn.png");
const QString kStopImage = QStringLiteral("stop_btn.png");
const QString kPlayImage = QStringLiteral("play_btn.png");
const QString kPauseImage = QStringLiteral("iphone_pause_btn.png");
const QString kResumeImage = QStringLiteral("iphone_resume_btn.png");
// Tags name RunLoop callbacks so they can be cancelled or checked: kMeterTag is the 0.1 s level
// poll, kProgressTag the 0.1 s playback-progress chain, and kStartTag the deferred start of a
// recording.
const QString kMeterTag = QStringLiteral("meter");
const QString kProgressTag = QStringLiteral("progress");
const QString kStartTag = QStringLiteral("start");

// Where the white band of each background picture begins, as a share of its height.
double bandTop() {
    // Example: on a phone screen 568 high, the band begins at lround(568 × 0.643) = 365 px.
    if (fnd::Device::isPad())
        return 0.729;
    return fnd::Device::screenHeight() <= 480 ? 0.639 : 0.643;
}

// Picks the picture by the same device tests as bandTop, so each fraction there matches its
// picture; change the two together.
QString backgroundName() {
    if (fnd::Device::isPad())
        return QStringLiteral("mic_bg_ipad.png");
    return fnd::Device::screenHeight() <= 480 ? QStringLiteral("mic_bg-iphone.png")
                                              : QStringLiteral("recorder-index-568.png");
}

// Level in dBFS shown on a bar from -60 dB (empty) to 0 dB (full).
double meterFill(float decibels) {
    // Example: −30 dB gives (−30 + 60) / 60 = 0.5, −75 dB is clamped to 0, and +3 dB to 1.
    return std::clamp((double(decibels) + 60.0) / 60.0, 0.0, 1.0);
}

ui::Label* makeLabel(QWidget* parent, const QFont& font, Qt::Alignment alignment) {
    auto* label = new ui::Label(QString(), parent);
    label->setTextFont(font);
    label->setTextColor(ui::Color::text());
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

AudioRecordViewController::AudioRecordViewController(QObject* parent) : ui::ViewController(parent) {
    setStackRotation(StackRotation::HoldsPortraitOnPad);
}

AudioRecordViewController::~AudioRecordViewController() {
    // The recorder closes an open take as a complete file; nothing calls back any more.
    fnd::RunLoop::cancel(this);
    for (ui::AlertView* alert : {alertToSave.data(), alertUnsave.data()})
        if (alert) {
            alert->setDelegate(nullptr);
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
    if (audioRecorder)
        audioRecorder->setDelegate(nullptr);
    if (audioPlayer)
        audioPlayer->setDelegate(nullptr);
    audioRecorder.reset();
    audioPlayer.reset();
    // Releases the busy panel if a start was still waiting for beginRecording.
    hideLoading();
}

// --- View ---

void AudioRecordViewController::loadView() {
    auto* view = new ui::ResizingView;
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, ThemePalette::recorderBackground());
    view->setPalette(p);

    const bool pad = fnd::Device::isPad();
    imgView = new ui::ImageView(ui::Image::named(backgroundName()), view);
    imgView->setContentMode(ui::ImageView::ContentMode::ScaleToFill);

    lblRecordTime = makeLabel(view, ui::Font::boldSystem(pad ? 44 : 32), Qt::AlignHCenter);
    lblRecordTime->setText(QStringLiteral("00:00:00"));

    // The meter belongs to the main view, not playView, so it can show while playView is hidden
    // during recording; layout sets its place.
    m_levelMeter = new widgets::ProgressBar(widgets::ProgressBar::Default, view);
    m_levelMeter->setProgressTintColor(ui::Color::tint());
    m_levelMeter->setTrackTintColor(ui::Color::separator());
    m_levelMeter->hide();

    playView = new QWidget(view);
    currentDuration = makeLabel(playView, ui::Font::system(pad ? 16 : 14), Qt::AlignLeft);
    totalDuration = makeLabel(playView, ui::Font::system(pad ? 16 : 14), Qt::AlignRight);
    progressBar = new widgets::ProgressBar(widgets::ProgressBar::Default, playView);
    progressBar->setBackgroundColor(ui::Color::clear());
    progressBar->setProgress(0);
    progressBar->setCornerRadius(2);
    progressBar->setClipsToBounds(true);
    progressBar->setProgressTintColor(ui::Color::tint());
    // This geometry only stands until layout runs.
    progressBar->setGeometry(35, 110, 250, 22);
    playView->hide();

    btnRecord = new ui::Button(ui::Button::Type::Custom, view);
    btnRecord->setObjectName(QStringLiteral("btnRecord"));
    btnRecord->onTap = [this](ui::Button*) { btnRecordClicked(); };
    setRecordImage(kRecordImage);
    btnPlay = new ui::Button(ui::Button::Type::Custom, view);
    btnPlay->setObjectName(QStringLiteral("btnPlay"));
    btnPlay->onTap = [this](ui::Button*) { btnPlaybtnClicked(); };
    // Play shows the pause picture but stays disabled (see viewDidLoad) until a take exists.
    setPlayImage(kPauseImage);

    // Every resize runs layout again, so every frame set in this method is provisional.
    view->onResize = [this] { layout(); };
    setView(view);
}

void AudioRecordViewController::layout() {
    QWidget* v = view();
    const bool pad = fnd::Device::isPad();
    const int w = v->width(), h = v->height();
    const int button = pad ? 96 : 64;
    const int gap = pad ? 64 : 40;
    const int clockHeight = pad ? 56 : 40;
    const int panelWidth = std::min(320, w);

    // Portrait when the width is at most the height. Example on a 320×568 phone: band 365, clock
    // at y 377 with height 40, clockBottom 417, buttonsTop = 417 + max(8, (568 − 417 − 64) / 2 −
    // 4) = 456. Record then sits at x 96 and Play at x 180.
    if (w <= h) {
        // The picture fills the screen; the controls sit in its white band.
        imgView->setImage(ui::Image::named(backgroundName()));
        imgView->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
        imgView->setGeometry(0, 0, w, h);
        const int band = int(std::lround(h * bandTop()));
        lblRecordTime->setGeometry(0, band + (pad ? 36 : 12), w, clockHeight);
        const int clockBottom = lblRecordTime->geometry().bottom() + 1;
        const int buttonsTop = clockBottom + std::max(8, (h - clockBottom - button) / 2 - (pad ? 12 : 4));
        btnRecord->setGeometry(w / 2 - gap / 2 - button, buttonsTop, button, button);
        btnPlay->setGeometry(w / 2 + gap / 2, buttonsTop, button, button);
        // Position panel and level meter share the place just above the band.
        playView->setGeometry((w - panelWidth) / 2, band - 140 - (pad ? 24 : 6), panelWidth, 140);
    } else {
        // Landscape: the microphone on the left half, the controls on the right.
        const ui::Image full = ui::Image::named(backgroundName());
        // Keeps only the part of the picture above its white band, shown aspect-filled on the left
        // half.
        const QImage picture =
            full.image().copy(0, 0, full.size().width(), int(full.size().height() * bandTop()));
        imgView->setImage(ui::Image(picture));
        imgView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFill);
        imgView->setGeometry(0, 0, w / 2, h);
        const int left = w / 2, column = w - left;
        const int smallButton = std::min(button, h / 4);
        // Clock, position panel (labels and bar: 54 high) and buttons, centred as a block.
        const int spacing = pad ? 72 : 20;
        // Example, phone landscape 568×320: smallButton = min(64, 80) = 64; the block is 40 + 6 +
        // 54 + 20 + 64 = 184 high, so top = (320 − 184) / 2 = 68 and buttonsTop = 188.
        const int top = std::max(8, (h - (clockHeight + 6 + 54 + spacing + smallButton)) / 2);
        lblRecordTime->setGeometry(left, top, column, clockHeight);
        // The panel's time labels go just under the clock.
        const int panel = std::min(panelWidth, column);
        // playView's labels sit at y 84 inside it, so subtracting 84 puts them at top +
        // clockHeight + 6, just under the clock.
        playView->setGeometry(left + (column - panel) / 2, top + clockHeight + 6 - 84, panel, 140);
        const int buttonsTop = top + clockHeight + 6 + 54 + spacing;
        btnRecord->setGeometry(left + column / 2 - gap / 2 - smallButton, buttonsTop, smallButton,
                               smallButton);
        btnPlay->setGeometry(left + column / 2 + gap / 2, buttonsTop, smallButton, smallButton);
    }
    // Leaves a 35 px margin on each side, up to 250 wide. A 320-wide panel gives 250; a 284-wide
    // panel gives 214.
    const int barWidth = std::min(250, playView->width() - 70);
    progressBar->setGeometry(35, 110, barWidth, 22);
    // The level meter takes the position bar's place while recording.
    m_levelMeter->setGeometry(QRect(playView->geometry().topLeft() + QPoint(35, 110), QSize(barWidth, 22)));
    currentDuration->setGeometry(35, 84, barWidth / 2, 22);
    // The right label takes the odd pixel when barWidth is odd.
    totalDuration->setGeometry(35 + barWidth / 2, 84, barWidth - barWidth / 2, 22);
}

void AudioRecordViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    btnDone = new ui::BarButtonItem(key("navigation_btnSave"), ui::BarButtonItem::Style::Plain, this);
    btnDone->onTap = [this](ui::BarButtonItem*) { saveAudioFile(); };
    // Save stays off until recorderFinished finds the take file on disk.
    btnDone->setEnabled(false);
    navigationItem().setRightBarButtonItem(btnDone);
    m_btnCancel = new ui::BarButtonItem(key("alert_btnCancel"), ui::BarButtonItem::Style::Plain, this);
    m_btnCancel->setClosesScreen(true); // Escape takes the same way out
    m_btnCancel->onTap = [this](ui::BarButtonItem*) { dismiss(); };
    navigationItem().setLeftBarButtonItem(m_btnCancel);
    btnPlay->setEnabled(false);
    // The title shows the extension from audioFileType.
    setTitle(QStringLiteral("Untitled.%1").arg(audioFileType()));
    layout();
}

void AudioRecordViewController::viewWillAppear(bool) {
    const QString folder = fnd::Paths::applicationSupport();
    QDir().mkpath(folder);
    // Every take goes to this same path, so a file already there is an earlier, unsaved take (see
    // startRecoding).
    fileToRecord = folder + QStringLiteral("/pagewickesounds.") + audioFileType();
    if (auto* nav = navigationController()) {
        nav->navigationBar()->setBackgroundImage(ui::Image());
        nav->navigationBar()->setTintColor(ThemePalette::tint());
    }
    // Coming back from the name prompt keeps a finished take playable.
    if (!audioPlayer && !isRecordingRunning) {
        setPlayImage(kPauseImage);
        btnPlay->setEnabled(false);
    }
    layout();
}

void AudioRecordViewController::viewDidDisappear(bool) {
    // Leaving the screen stops playback and its progress chain.
    if (audioPlayer && (isPlaying || audioPlayer->isPlaying()))
        stopPlayback();
}

QString AudioRecordViewController::audioFileType() const {
    // Recordings are always CAF; the stored value only names the extension.
    const QString stored = fnd::SettingsStore::standard().stringForKey(Setting::AudioFileType);
    // Only ASCII letters and digits are accepted, so the setting cannot add dots or separators to
    // the path. "m4a" is kept; an empty value or "../x" gives "caf".
    const bool plain = !stored.isEmpty() && std::all_of(stored.begin(), stored.end(), [](QChar c) {
        return c.isLetterOrNumber() && c.unicode() < 128;
    });
    return plain ? stored : QStringLiteral("caf");
}

void AudioRecordViewController::setPlayImage(const QString& name) {
    // Remembered so buttonState can record which picture Play showed and restore can put it back.
    m_playImage = name;
    if (btnPlay)
        btnPlay->setImage(ui::Image::named(name));
}

void AudioRecordViewController::setRecordImage(const QString& name) {
    if (btnRecord)
        btnRecord->setImage(ui::Image::named(name));
}

// --- Record ---

void AudioRecordViewController::btnRecordClicked() {
    // A second press of Record stops the take. The clock and meter stop now, and the player is
    // built later in recorderFinished.
    if (isRecording) {
        stopTimer();
        stopMeter();
        isRecording = false;
        btnPlay->setEnabled(true);
        if (audioRecorder)
            audioRecorder->stop(); // recorderFinished follows
        setRecordImage(kRecordImage);
        return;
    }
    // Taken before anything changes, so failToRecord can roll back to it.
    m_beforeRecord = buttonState();
    playView->hide();
    setPlayImage(kPlayImage);
    isPlaying = false;
    // Playback stops first, so playing and recording never overlap.
    fnd::RunLoop::cancel(this, kProgressTag);
    if (audioPlayer)
        audioPlayer->stop();
    startRecoding();
}

void AudioRecordViewController::startRecoding() {
    // An earlier take is on disk, so the user is asked before it is overwritten. The guard keeps
    // repeated taps from stacking alerts, and the answer arrives in alertViewClickedButtonAtIndex.
    if (fnd::FileOps::exists(fileToRecord)) {
        if (alertToSave)
            return;
        alertToSave = new ui::AlertView(key("audio_save_alert_title"), key("audio_save_alert_message"), this,
                                        key("alert_btnNo"), {key("alert_btnYes")});
        alertToSave->show();
        return;
    }
    // A start already waiting for its turn is not queued a second time.
    if (fnd::RunLoop::isPending(this, kStartTag))
        return;
    // The busy hold is taken only when there is an app delegate; m_loading tells hideLoading there
    // is a hold to release.
    if (appDelegate) {
        m_busy = appDelegate->holdActivityIndicator(view(), QString());
        m_loading = true;
    }
    // Let the loading view appear before the recorder is set up.
    fnd::RunLoop::after(
        this, 0, [this] { beginRecording(); }, kStartTag);
}

AudioRecordViewController::ButtonState AudioRecordViewController::buttonState() const {
    // A missing Save button counts as disabled.
    return {isRecording, btnPlay->isEnabled(), btnDone && btnDone->isEnabled(), m_playImage};
}

void AudioRecordViewController::beginRecording() {
    const ButtonState before = m_beforeRecord;
    // The previous take is gone (there is no temporary file): so is its recorder.
    if (audioRecorder) {
        audioRecorder->setDelegate(nullptr);
        audioRecorder.reset();
    }
    // The buttons switch to the recording state first; each failure below puts them back through
    // failToRecord.
    isRecording = true;
    btnPlay->setEnabled(true);
    if (btnDone)
        btnDone->setEnabled(false);
    setRecordImage(kStopImage);

    media::AudioSession& session = media::AudioSession::sharedInstance();
    // The session is activated only when setting the category succeeded; either error ends the
    // start.
    auto sessionError = session.setCategory(media::AudioSessionCategory::PlayAndRecord);
    if (!sessionError)
        sessionError = session.setActive(true);
    if (sessionError) {
        fnd::Log::error(QStringLiteral("audioSession: %1 %2 %3")
                            .arg(sessionError->domain)
                            .arg(sessionError->code)
                            .arg(sessionError->description));
        failToRecord(before, sessionError->description);
        return;
    }
    // Each take starts from default settings; updateMeter reads numberOfChannels from here.
    recordSetting = media::RecordSettings{};

    QString error;
    audioRecorder = media::AudioRecorder::create(fileToRecord, recordSetting, &error);
    if (!audioRecorder) {
        failToRecord(before, error);
        return;
    }
    audioRecorder->setDelegate(this);
    if (!audioRecorder->prepareToRecord()) {
        failToRecord(before, audioRecorder->lastError());
        return;
    }
    audioRecorder->setMeteringEnabled(true);

    if (!session.isInputAvailable()) {
        failToRecord(before, key("audio_hardware_alert_message"));
        return;
    }
    setPlayImage(kPauseImage);
    // 1e10 seconds is over 300 years, so the take ends only when it is stopped.
    if (!audioRecorder->recordForDuration(1e10)) {
        failToRecord(before, audioRecorder->lastError());
        return;
    }
    hideLoading();
    startTimer();
    // Set only once recording has really begun; from now on Play acts as pause and resume.
    isRecordingRunning = true;
    isPause = false;
    m_levelMeter->setProgress(0);
    m_levelMeter->show();
    fnd::RunLoop::every(
        this, 0.1, [this] { updateMeter(); }, kMeterTag);
}

void AudioRecordViewController::failToRecord(const ButtonState& before, const QString& message) {
    // Nothing was recorded: drop the file the recorder made (there was none before Record).
    if (audioRecorder) {
        audioRecorder->setDelegate(nullptr);
        audioRecorder.reset();
        fnd::FileOps::removeRecursively(fileToRecord);
    }
    hideLoading();
    restore(before);
    showAlert(key("audio_hardware_alert_title"),
              message.isEmpty() ? key("audio_hardware_alert_message") : message, QStringLiteral("OK"));
}

void AudioRecordViewController::restore(const ButtonState& before) {
    isRecording = before.isRecording;
    btnPlay->setEnabled(before.playEnabled);
    if (btnDone)
        btnDone->setEnabled(before.saveEnabled);
    setPlayImage(before.playImage);
    setRecordImage(isRecording ? kStopImage : kRecordImage);
}

void AudioRecordViewController::hideLoading() {
    // Many paths call this (success, failure, dismiss, the destructor); the flag makes sure the
    // hold is released once.
    if (!m_loading)
        return;
    m_loading = false;
    m_busy.release();
}

void AudioRecordViewController::showAlert(const QString& title, const QString& message,
                                          const QString& button) {
    NoticeAlert::show(title, message, button);
}

// --- Clock and meter ---

void AudioRecordViewController::startTimer() {
    // The clock resets only for a new take. On resume isRecordingRunning is already true, so the
    // count goes on.
    if (!isRecordingRunning) {
        secondStart = hour = minute = second = 0;
        lblRecordTime->setText(QStringLiteral("00:00:00"));
    }
    // Any earlier timer is cancelled, so only one 1 s callback runs at a time.
    stopTimer();
    timer = fnd::RunLoop::every(this, 1.0, [this] { updateTimer(); });
}

void AudioRecordViewController::updateTimer() {
    // The clock counts the sound taken, so a pause never advances it.
    if (audioRecorder && (audioRecorder->isRecording() || audioRecorder->isPaused()))
        secondStart = int(std::lround(audioRecorder->currentTime()));
    else
        ++secondStart;
    // Example: 3725 s gives 1 h, 2 min, 5 s, shown as "01:02:05".
    hour = secondStart / 3600;
    minute = secondStart % 3600 / 60;
    second = secondStart % 60;
    lblRecordTime->setText(QString::asprintf("%02d:%02d:%02d", hour, minute, second));
}

void AudioRecordViewController::stopTimer() {
    if (timer)
        fnd::RunLoop::cancel(timer);
    // Id 0 means no timer; isTimerRunning relies on this.
    timer = 0;
}

void AudioRecordViewController::updateMeter() {
    if (!audioRecorder || !audioRecorder->isRecording()) {
        m_levelMeter->setProgress(0);
        return;
    }
    audioRecorder->updateMeters();
    // Takes the louder of the first and last channel. With one channel both indexes are 0.
    const float level = std::max(audioRecorder->averagePowerForChannel(0),
                                 audioRecorder->averagePowerForChannel(recordSetting.numberOfChannels - 1));
    m_levelMeter->setProgress(meterFill(level));
}

void AudioRecordViewController::stopMeter() {
    fnd::RunLoop::cancel(this, kMeterTag);
    m_levelMeter->setProgress(0);
    m_levelMeter->hide();
}

// --- Play ---

void AudioRecordViewController::btnPlaybtnClicked() {
    // While a take runs, Play pauses or resumes the recorder and stops or restarts the clock.
    if (isRecordingRunning) {
        if (!audioRecorder)
            return;
        if (isPause) {
            setPlayImage(kPauseImage);
            isPause = false;
            audioRecorder->resume();
            startTimer();
        } else {
            audioRecorder->pause();
            isPause = true;
            stopTimer();
            setPlayImage(kResumeImage);
        }
        return;
    }
    // After a take, Play toggles playback of the player that recorderFinished built.
    if (!audioPlayer)
        return;
    if (isPlaying) {
        isPlaying = false;
        audioPlayer->pause();
        fnd::RunLoop::cancel(this, kProgressTag);
        setPlayImage(kPlayImage);
        return;
    }
    // The total is read each time playback starts.
    totalDuration->setText(getTimeStrFromInterval(int(std::lround(audioPlayer->duration()))));
    audioPlayer->setDelegate(this);
    playView->show();
    isPlaying = true;
    audioPlayer->play(); // a player that cannot start reports finished(false)
    // Starts a chain that calls itself every 0.1 s under kProgressTag and ends once the player
    // stops playing.
    setPlayProgress();
    setPlayImage(kStopImage);
}

void AudioRecordViewController::setPlayProgress() {
    if (!audioPlayer || !audioPlayer->isPlaying())
        return;
    const double duration = audioPlayer->duration();
    const double now = audioPlayer->currentTime();
    // A zero duration shows an empty bar instead of dividing by zero.
    progressBar->setProgress(duration > 0 ? now / duration : 0);
    currentDuration->setText(getTimeStrFromInterval(int(now)));
    // The pending call is cancelled first, so only one chain exists.
    fnd::RunLoop::cancel(this, kProgressTag);
    fnd::RunLoop::after(
        this, 0.1, [this] { setPlayProgress(); }, kProgressTag);
}

void AudioRecordViewController::stopPlayback() {
    fnd::RunLoop::cancel(this, kProgressTag);
    if (audioPlayer)
        audioPlayer->stop();
    isPlaying = false;
    playView->hide();
    setPlayImage(kPlayImage);
}

// Examples: 3725 gives "1:02:05", 65 gives "01:05", and a negative value is clamped to "00:00".
QString AudioRecordViewController::getTimeStrFromInterval(int seconds) {
    seconds = std::max(seconds, 0);
    const int h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    if (h > 0)
        return QString::asprintf("%d:%02d:%02d", h, m, s);
    return QString::asprintf("%02d:%02d", m, s);
}

// --- Engine callbacks ---

void AudioRecordViewController::recorderFinished(media::AudioRecorder&, bool success) {
    if (!success)
        showAlert(QStringLiteral("!error"), QStringLiteral("Record UnsuccessFully"), QStringLiteral("Ok"));
    QString error;
    // The player is built even after a failed take; Play is enabled only if it could be created,
    // and Save only if the file exists.
    audioPlayer = media::AudioPlayer::create(fileToRecord, &error);
    if (!audioPlayer)
        fnd::Log::error(QStringLiteral("recorder: take cannot be played: %1").arg(error));
    isRecordingRunning = false;
    isPause = false;
    stopMeter();
    btnPlay->setEnabled(audioPlayer != nullptr);
    if (btnDone)
        btnDone->setEnabled(fnd::FileOps::exists(fileToRecord));
    setPlayImage(kPlayImage);
}

void AudioRecordViewController::recorderEncodeError(media::AudioRecorder&, const QString& error) {
    fnd::Log::error(QStringLiteral("Encode Error occurred"));
    fnd::Log::error(QStringLiteral("recorder: %1").arg(error));
    // The recorder took no more sound: end the take so the user hears about it.
    if (isRecording)
        btnRecordClicked();
}

void AudioRecordViewController::playerFinished(media::AudioPlayer& player, bool success) {
    // Resets the playback controls and cancels the progress chain on every finish.
    fnd::RunLoop::cancel(this, kProgressTag);
    isPlaying = false;
    setPlayImage(kPlayImage);
    playView->hide();
    progressBar->setProgress(0);
    // No speaker, or one that went away: say so rather than stop without a word.
    if (!success && !player.lastError().isEmpty())
        showAlert(key("audio_play_failed_title"), player.lastError(), QStringLiteral("OK"));
}

void AudioRecordViewController::playerDecodeError(media::AudioPlayer&, const QString& error) {
    fnd::Log::error(QStringLiteral("Decode Error occurred"));
    fnd::Log::error(QStringLiteral("player: %1").arg(error));
}

// --- Save and cancel ---

QString AudioRecordViewController::automaticName(const QDateTime& when) {
    // The C locale keeps month names in English, whatever the user's locale.
    return QLocale::c().toString(when, QStringLiteral("yyyy MMM dd HH:mm:ss"));
}

void AudioRecordViewController::saveAudioFile() {
    if (!fnd::FileOps::exists(fileToRecord))
        return;
    // With the Setting::AUDIO flag set, the take is saved under an automatic name and the screen
    // closes. Otherwise the name prompt starts, and this screen is passed as the
    // AddnewFolderDelegate that implements saveFileToDoc.
    if (fnd::SettingsStore::standard().boolForKey(Setting::AUDIO)) {
        if (saveFileToDoc(automaticName(fnd::Clock::now())))
            dismissViewControllerAnimated(true);
        return;
    }
    NamePromptFlow::start(navigationController(), std::make_unique<AddNewFolderViewController>(),
                          NamePromptMode::Recording, QString(), this);
}

bool AudioRecordViewController::saveFileToDoc(const QString& name) {
    const QString folder = appDelegate ? appDelegate->strFullPath : QString();
    const auto target = fnd::FileOps::childPath(folder, name + QLatin1Char('.') + audioFileType());
    QString error;
    // No app delegate, an empty folder, or a name childPath rejects all give the same error; the
    // take is kept.
    if (folder.isEmpty() || !target) {
        error = key("audio_move_failed_name");
    } else {
        // The player reads the take; let go of it before the file moves.
        stopPlayback();
        // After a move the take is no longer at fileToRecord, so Play and Save are turned off and
        // the title shows the saved name.
        if (fnd::FileOps::moveWithoutReplacing(fileToRecord, *target, &error)) {
            setTitle(name);
            audioPlayer.reset();
            btnPlay->setEnabled(false);
            if (btnDone)
                btnDone->setEnabled(false);
            return true;
        }
    }
    fnd::Log::error(QStringLiteral("recorder: take not saved: %1").arg(error));
    showAlert(key("audio_move_failed_title"), error, QStringLiteral("OK"));
    return false;
}

void AudioRecordViewController::dismiss() {
    // A start still waiting for the loading view must not record behind a closed screen.
    fnd::RunLoop::cancel(this, kStartTag);
    hideLoading();
    stopTimer();
    stopMeter();
    isRecording = false;
    // Play stays enabled when there is a player, or when a take was running, since its
    // recorderFinished will follow.
    btnPlay->setEnabled(audioPlayer != nullptr || isRecordingRunning);
    if (audioRecorder)
        audioRecorder->stop();
    setRecordImage(kRecordImage);
    // A take on disk makes the user choose: Yes saves it and No deletes it and closes. The guard
    // keeps a second alert from opening.
    if (fnd::FileOps::exists(fileToRecord)) {
        if (alertUnsave)
            return;
        alertUnsave = new ui::AlertView(key("audio_unsave_alert_title"), key("audio_unsave_alert_message"),
                                        this, key("alert_btnNo"), {key("alert_btnYes")});
        alertUnsave->show();
        return;
    }
    dismissViewControllerAnimated(true);
}

void AudioRecordViewController::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    if (alert == alertToSave) {
        alertToSave = nullptr;
        // Index 1 is the Yes button; any other answer leaves the earlier take alone.
        if (index != 1)
            return;
        stopPlayback();
        audioPlayer.reset();
        btnPlay->setEnabled(false);
        if (btnDone)
            btnDone->setEnabled(false);
        fnd::FileOps::removeRecursively(fileToRecord);
        // The earlier take is deleted, so a failed start must return to the state with no take,
        // not re-enable Play for a removed file.
        m_beforeRecord = {false, false, false, kPauseImage};
        startRecoding();
    } else if (alert == alertUnsave) {
        alertUnsave = nullptr;
        if (index == 1) {
            saveAudioFile();
            return;
        }
        stopPlayback();
        audioPlayer.reset();
        // The recorder is let go before its file is deleted.
        if (audioRecorder) {
            audioRecorder->setDelegate(nullptr);
            audioRecorder.reset();
        }
        fnd::FileOps::removeRecursively(fileToRecord);
        dismissViewControllerAnimated(true);
    }
}

ui::BarButtonItem* AudioRecordViewController::btnCancel() const {
    return m_btnCancel;
}

widgets::ProgressBar* AudioRecordViewController::levelMeter() const {
    return m_levelMeter;
}
