#pragma once
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

namespace preview {

// Audio or video with play/pause, a position slider and the time. Nothing plays until the
// user asks; a machine without sound or video devices, or a file that cannot be decoded,
// shows a message instead of failing.
class MediaPreviewItem : public QWidget {
    Q_OBJECT
  public:
    MediaPreviewItem(const QString& path, bool video, QWidget* parent = nullptr);
    ~MediaPreviewItem() override;

    QMediaPlayer* player() const { return m_player; } // may be null
    QString message() const;
    void togglePlayback();

  private:
    bool attachSpeaker();
    void updateTime();
    void showError(const QString& text);

    QMediaPlayer* m_player = nullptr; // none when no media back end is installed
    QAudioOutput* m_audio = nullptr;
    QVideoWidget* m_video = nullptr;
    QLabel* m_artwork = nullptr;
    QLabel* m_message;
    QToolButton* m_play;
    QSlider* m_position;
    QLabel* m_time;
};

} // namespace preview
