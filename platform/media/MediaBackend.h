#pragma once
#include <QString>

#include <optional>

namespace media {

// Chooses Qt Multimedia's back end once, before anything touches Qt Multimedia.
//
// We use the FFmpeg back end: its plugin ships in the same package as Qt Multimedia and
// needs only the FFmpeg libraries that package already depends on, so the decoders for
// MP3, AAC/M4A, WAV, CAF (IMA4) and MP4/H.264 are always there. The GStreamer back end
// would need plugin packages chosen element by element, and it brings the whole process
// down when one is missing. A user's QT_MEDIA_BACKEND is respected.
class MediaBackend {
  public:
    // Call at the start of main(), before the QApplication exists.
    static void select();
    // False when the chosen back end's plugin is not installed: nothing may then create a
    // media player, and media previews say they cannot play.
    static bool isAvailable();
    static QString name();

    // Tests: pretend the plugin is there or missing; std::nullopt restores the real answer.
    static void overrideAvailability(std::optional<bool> available);
};

} // namespace media
