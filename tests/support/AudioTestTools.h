#pragma once
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <vector>

// Helpers for checking audio files: an outside reader (ffprobe/ffmpeg from the
// distribution), test signals and a signal-to-noise measure.
namespace audiotest {

// Stream facts as ffprobe reports them (codec_name, sample_rate, channels,
// duration_ts, ...); empty when ffprobe cannot read the file.
QMap<QString, QString> probe(const QString& path);
// The file decoded by ffmpeg to interleaved 16-bit samples; empty on failure.
std::vector<qint16> decodeWithFfmpeg(const QString& path);
// Interleaved stereo: a sine of `hz` on the left, 1.5·hz on the right, at `amplitude` of full scale.
std::vector<qint16> sine(qint64 frames, double hz, double amplitude, int channels = 2, double rate = 44100);
// 10·log10(signal power / error power) over the first min(|a|, |b|) samples.
double snrDb(const std::vector<qint16>& reference, const std::vector<qint16>& decoded);
// Our reader's decoding of a whole file.
std::vector<qint16> decodeWithReader(const QString& path);

} // namespace audiotest
