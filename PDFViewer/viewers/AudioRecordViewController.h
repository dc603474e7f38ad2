#pragma once
#include "foundation/RunLoop.h"
#include "media/AudioPlayerDelegate.h"
#include "media/AudioRecorderDelegate.h"
#include "media/RecordSettings.h"
#include "shared/AddnewFolderDelegate.h"
#include "shell/DisplayHold.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <memory>

class MTAppDelegate;
namespace media {
class AudioPlayer;
class AudioRecorder;
} // namespace media
namespace ui {
class BarButtonItem;
class Button;
class ImageView;
class Label;
} // namespace ui
namespace widgets {
class ProgressBar;
} // namespace widgets

// Records the microphone into a temporary take, plays it back, and saves it into the
// folder the recorder was opened from, named by date or through the name prompt.
// Everything the engine calls back with and every timer is owned by this screen, so
// nothing reaches it once it is gone; a take being recorded is closed as a valid file.
class AudioRecordViewController : public ui::ViewController,
                                  public AddnewFolderDelegate,
                                  public media::AudioRecorderDelegate,
                                  public media::AudioPlayerDelegate,
                                  public ui::AlertViewDelegate {
    Q_OBJECT
  public:
    explicit AudioRecordViewController(QObject* parent = nullptr);
    ~AudioRecordViewController() override;

    // Audio objects.
    std::unique_ptr<media::AudioRecorder> audioRecorder;
    std::unique_ptr<media::AudioPlayer> audioPlayer;
    media::RecordSettings recordSetting;
    QString fileToRecord;

    // Controls.
    QPointer<ui::Button> btnRecord;
    QPointer<ui::Button> btnPlay;
    QPointer<ui::BarButtonItem> btnDone;
    QPointer<ui::Label> lblRecordTime;
    QPointer<QWidget> playView;
    QPointer<ui::Label> currentDuration;
    QPointer<ui::Label> totalDuration;
    QPointer<widgets::ProgressBar> progressBar;
    QPointer<ui::ImageView> imgView;

    // Flags.
    bool isRecording = false;        // the record button is in its stop state
    bool isRecordingRunning = false; // a take is being recorded (started, not yet finished)
    bool isPause = false;            // that take is paused
    bool isPlaying = false;          // the finished take is playing

    // Recording clock: the repeating 1 s call, and the seconds of sound taken, as the recorder counts them.
    fnd::RunLoop::Id timer = 0;
    int secondStart = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    QPointer<ui::AlertView> alertToSave;
    QPointer<ui::AlertView> alertUnsave;
    MTAppDelegate* appDelegate = nullptr;

    // Button actions.
    void btnRecordClicked();
    void btnPlaybtnClicked();
    void saveAudioFile();
    void dismiss();
    // Moves the take to the opener's folder as `name`.caf; never replaces a file. A failure
    // is shown and the take stays where it is; answers whether the take was saved.
    bool saveFileToDoc(const QString& name) override;

    void startRecoding();
    void startTimer();
    void updateTimer();
    void stopTimer();
    void setPlayProgress();
    // "mm:ss", or "h:mm:ss" from one hour on.
    static QString getTimeStrFromInterval(int seconds);
    // The automatic name of a take saved at `when`: "yyyy MMM dd HH:mm:ss", English month.
    static QString automaticName(const QDateTime& when);

    bool isTimerRunning() const { return timer != 0; }

    void recorderFinished(media::AudioRecorder& recorder, bool success) override;
    void recorderEncodeError(media::AudioRecorder& recorder, const QString& error) override;
    void playerFinished(media::AudioPlayer& player, bool success) override;
    void playerDecodeError(media::AudioPlayer& player, const QString& error) override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation) override { return true; }

    // The cancel button and the input level while recording, from the recorder's power meter
    // (0 = silence).
    ui::BarButtonItem* btnCancel() const;
    widgets::ProgressBar* levelMeter() const;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    QPointer<widgets::ProgressBar> m_levelMeter;
    QPointer<ui::BarButtonItem> m_btnCancel;
    // What Record changed, put back when recording cannot start.
    struct ButtonState {
        bool isRecording = false;
        bool playEnabled = false;
        bool saveEnabled = false;
        QString playImage;
    };

    void beginRecording();
    void failToRecord(const ButtonState& before, const QString& message);
    void restore(const ButtonState& before);
    ButtonState buttonState() const;
    void showAlert(const QString& title, const QString& message, const QString& button);
    void hideLoading();
    void updateMeter();
    void stopMeter();
    void stopPlayback();
    void setPlayImage(const QString& name);
    void setRecordImage(const QString& name);
    QString audioFileType() const;
    void layout();

    ButtonState m_beforeRecord;
    QString m_playImage;
    bool m_loading = false;
    // The busy panel while this screen works.
    DisplayHold m_busy;
};
