/*
 * A camera screen that hands still pictures and movies to onFinish, taken either from a real
 * camera device or from a process-wide test source. loadView builds a viewfinder with a Take Photo
 * button and, when movies are allowed, a Record button that toggles its label. It starts the
 * device and routes video to the viewfinder only when no test source is set. m_recording is the
 * flag that start, stop, takePicture and cancel all consult. The real device delivers later
 * through its capture and recorder signals, while the test source delivers at once.
 */
#include "widgets/CameraPicker.h"

#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"

#include <QCamera>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace widgets {

namespace {
// Test hooks shared by every picker: a set source replaces the camera, and the missing flag makes
// availability report false even when a source or a device exists.
CameraPicker::Source g_source;
bool g_missing = false;
} // namespace

// The real camera: a capture session feeding the viewfinder, a still capture and a recorder.
struct CameraPicker::Device {
    QCamera camera;
    QMediaCaptureSession session;
    QImageCapture stills;
    QMediaRecorder recorder;
    QString moviePath;

    explicit Device(const QCameraDevice& device) : camera(device) {
        session.setCamera(&camera);
        session.setImageCapture(&stills);
        session.setRecorder(&recorder);
    }
};

CameraPicker::CameraPicker(bool allowsMovies, QObject* parent)
    : ui::ViewController(parent), m_allowsMovies(allowsMovies) {
    setTitle(QStringLiteral("Camera"));
    auto* cancelItem = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    cancelItem->onTap = [this](ui::BarButtonItem*) { cancel(); };
    navigationItem().setLeftBarButtonItem(cancelItem);
}

CameraPicker::~CameraPicker() = default;

bool CameraPicker::isSourceTypeAvailable() {
    // Checked first, so a test can simulate having no camera even while a source is set.
    if (g_missing)
        return false;
    if (g_source)
        return true;
    return !QMediaDevices::videoInputs().isEmpty();
}

void CameraPicker::setTestSource(Source source) {
    // Setting a source also clears the missing flag.
    g_source = std::move(source);
    g_missing = false;
}

void CameraPicker::setTestCameraMissing(bool missing) {
    g_missing = missing;
}

void CameraPicker::resetTestSource() {
    g_source = nullptr;
    g_missing = false;
}

void CameraPicker::loadView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("cameraView"));
    view->setStyleSheet(
        QStringLiteral("#cameraView { background: black; }"
                       "#cameraView QPushButton { color: white; background: #333; border: 2px "
                       "solid white; border-radius: 8px; padding: 8px 18px; font-weight: bold; }"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 12);
    auto* finder = new QVideoWidget(view);
    layout->addWidget(finder, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* shutter = new QPushButton(QStringLiteral("Take Photo"), view);
    connect(shutter, &QPushButton::clicked, this, [this] { takePicture(); });
    buttons->addWidget(shutter);
    if (m_allowsMovies) {
        auto* record = new QPushButton(QStringLiteral("Record"), view);
        connect(record, &QPushButton::clicked, this, [this, record] {
            if (m_recording) {
                stopVideoCapture();
                record->setText(QStringLiteral("Record"));
            } else if (startVideoCapture()) {
                record->setText(QStringLiteral("Stop"));
            }
        });
        buttons->addWidget(record);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setView(view);
    // The viewfinder is wired only when a device actually started; with no video input it stays
    // empty.
    if (!g_source && startDevice())
        m_device->session.setVideoOutput(finder);
}

bool CameraPicker::startDevice() {
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        return false;
    // The input list is checked only for emptiness; the default input is the one opened.
    m_device = std::make_unique<Device>(QMediaDevices::defaultVideoInput());
    connect(&m_device->stills, &QImageCapture::imageCaptured, this, [this](int, const QImage& image) {
        // Still pictures are delivered when the capture reports its image, not inside takePicture.
        deliver({CameraShot::Kind::Image, image, {}, QImageIOHandler::TransformationNone});
    });
    connect(&m_device->recorder, &QMediaRecorder::recorderStateChanged, this,
            [this](QMediaRecorder::RecorderState state) {
                // A movie is delivered only when the recorder stops with a path still set.
                // std::exchange clears the path so a later stopped state cannot deliver it twice,
                // and cancel clears it beforehand to suppress delivery.
                if (state == QMediaRecorder::StoppedState && !m_device->moviePath.isEmpty())
                    deliver({CameraShot::Kind::Movie,
                             {},
                             std::exchange(m_device->moviePath, QString()),
                             QImageIOHandler::TransformationNone});
            });
    m_device->camera.start();
    return true;
}

void CameraPicker::viewDidDisappear(bool) {
    // Stops the camera when the screen leaves; the device object itself lives until the picker is
    // destroyed.
    if (m_device)
        m_device->camera.stop();
}

void CameraPicker::takePicture() {
    // While recording, the shutter ends the movie instead of taking a still picture.
    if (m_recording) {
        stopVideoCapture();
        return;
    }
    if (g_source) {
        deliver(g_source(CameraShot::Kind::Image));
        return;
    }
    // With no device, or while the still capture is not ready, the tap does nothing.
    if (m_device && m_device->stills.isReadyForCapture())
        m_device->stills.capture();
}

bool CameraPicker::startVideoCapture() {
    if (!m_allowsMovies || m_recording)
        return false;
    // Set before the test-source check, so with a test source the flag alone marks recording, and
    // stopVideoCapture then delivers the movie.
    m_recording = true;
    if (g_source)
        return true;
    // Rolls the flag back when no device started, so the button keeps its Record label.
    if (!m_device) {
        m_recording = false;
        return false;
    }
    // The file goes in the temporary directory, named with the current milliseconds since the
    // epoch, as camera-<ms>.mov.
    m_device->moviePath =
        QDir::temp().filePath(QStringLiteral("camera-%1.mov").arg(QDateTime::currentMSecsSinceEpoch()));
    m_device->recorder.setOutputLocation(QUrl::fromLocalFile(m_device->moviePath));
    m_device->recorder.record();
    return true;
}

void CameraPicker::stopVideoCapture() {
    if (!m_recording)
        return;
    // Cleared before delivering, so a repeated stop returns early.
    m_recording = false;
    if (g_source) {
        deliver(g_source(CameraShot::Kind::Movie));
        return;
    }
    if (m_device)
        m_device->recorder.stop();
}

void CameraPicker::deliver(const CameraShot& shot) {
    if (onFinish)
        onFinish(this, shot);
}

void CameraPicker::cancel() {
    if (m_recording && m_device) {
        // Clearing the path before stopping keeps the recorder's stopped handler from delivering
        // the cancelled movie.
        m_device->moviePath.clear();
        m_device->recorder.stop();
    }
    m_recording = false;
    // An onCancel handler replaces the default dismissal; without one, the picker dismisses itself
    // with animation.
    if (onCancel) {
        onCancel(this);
        return;
    }
    dismissViewControllerAnimated(true);
}

} // namespace widgets
