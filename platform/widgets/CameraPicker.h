#pragma once
#include "ui/ViewController.h"

#include <QImage>
#include <QImageIOHandler>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace widgets {

// What the camera hands back: a still with the way it must be turned to stand upright, or a
// movie file that the receiver takes over.
struct CameraShot {
    enum class Kind { Image, Movie };
    Kind kind = Kind::Image;
    QImage image;
    QString moviePath;
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
};

// The camera screen: a viewfinder with a shutter (and a record button when movies are
// allowed) over the first camera Qt Multimedia finds. Tests put a fake source in its place.
class CameraPicker : public ui::ViewController {
    Q_OBJECT
  public:
    // What a fake camera gives for a still or a movie.
    using Source = std::function<CameraShot(CameraShot::Kind)>;

    explicit CameraPicker(bool allowsMovies = false, QObject* parent = nullptr);
    ~CameraPicker() override;

    // Whether a camera is there (a fake source counts).
    static bool isSourceTypeAvailable();
    static void setTestSource(Source source);
    static void setTestCameraMissing(bool missing);
    static void resetTestSource();

    bool allowsMovies() const { return m_allowsMovies; }
    std::function<void(CameraPicker*, const CameraShot&)> onFinish;
    // Without a cancel handler the picker dismisses itself.
    std::function<void(CameraPicker*)> onCancel;

    // The shutter: takes a still (or, when recording, ends the movie).
    void takePicture();
    // Starts a movie (movies allowed only).
    bool startVideoCapture();
    void stopVideoCapture();
    bool isRecording() const { return m_recording; }
    void cancel();

  protected:
    void loadView() override;
    void viewDidDisappear(bool animated) override;

  private:
    struct Device;
    void deliver(const CameraShot& shot);
    bool startDevice();

    bool m_allowsMovies = false;
    bool m_recording = false;
    std::unique_ptr<Device> m_device;
};

} // namespace widgets
