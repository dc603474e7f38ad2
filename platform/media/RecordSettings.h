#pragma once
#include "media/CafLayout.h"

#include <QtGlobal>

namespace media {

// What a recorder is asked to make. Only IMA4 ADPCM is written; the PCM fields
// describe the captured samples and the quality fields are accepted as given.
struct RecordSettings {
    static constexpr quint32 kFormatIma4 = caf::kIma4Format;

    quint32 formatID = kFormatIma4;
    double sampleRate = 44100.0;
    int numberOfChannels = 2;
    int linearPCMBitDepth = 16;
    bool linearPCMIsBigEndian = false;
    bool linearPCMIsFloat = false;
    int encoderAudioQuality = 127;
    int sampleRateConverterAudioQuality = 127;
};

} // namespace media
