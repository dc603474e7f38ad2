#pragma once
#include "media/PcmFormat.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QString>
#include <optional>

namespace media {

// The start shared by the device input and output: the default device of one direction
// (none when no media back end runs) and the 16-bit format for `format`, checked against it.
// On failure `error` says why in words the user reads: `noDeviceKey` names the missing device.
std::optional<QAudioFormat> deviceAudioFormat(const QAudioDevice& device, const PcmFormat& format,
                                              const QString& noDeviceKey, QString& error);

} // namespace media
