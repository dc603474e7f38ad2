/*
 * Checks audio against outside tools and made-up signals. probe and decodeWithFfmpeg run ffprobe
 * or ffmpeg as child processes through one helper and parse what they print. sine builds
 * interleaved test signals, decodeWithReader decodes a file with media::CafReader, and snrDb
 * compares a reference with either decoding.
 */
#include "support/AudioTestTools.h"

#include "media/CafReader.h"

#include <QProcess>
#include <cmath>
#include <cstring>

namespace audiotest {
namespace {

// Waits up to 60 seconds; a timeout, crash or non-zero exit gives an empty array, which callers
// then see as empty facts or no samples.
QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

} // namespace

QMap<QString, QString> probe(const QString& path) {
    const QByteArray out =
        run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=codec_name,sample_rate,channels,duration_ts,duration", "-of",
                                        "default=noprint_wrappers=1", path});
    QMap<QString, QString> facts;
    // Output lines look like "sample_rate=44100"; a line without '=', or starting with it, is
    // skipped, and the value is trimmed.
    for (const QByteArray& line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            facts.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    return facts;
}

std::vector<qint16> decodeWithFfmpeg(const QString& path) {
    const QByteArray out = run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "s16le", "-"});
    // An odd trailing byte is dropped: 7 bytes give 3 samples.
    std::vector<qint16> samples(size_t(out.size() / 2));
    std::memcpy(samples.data(), out.constData(), samples.size() * 2);
    return samples;
}

std::vector<qint16> sine(qint64 frames, double hz, double amplitude, int channels, double rate) {
    std::vector<qint16> s(size_t(frames * channels));
    for (qint64 f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            // Channel 0 gets hz and every other channel gets 1.5·hz. With amplitude 0.5 the peak
            // is lround(16383.5) = 16384.
            const double freq = hz * (c == 0 ? 1.0 : 1.5);
            s[size_t(f * channels + c)] =
                qint16(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * freq * double(f) / rate)));
        }
    return s;
}

double snrDb(const std::vector<qint16>& reference, const std::vector<qint16>& decoded) {
    // Only the overlapping samples are compared. Example: a reference 1000 decoded as 990 gives
    // 1e6/100 = 1e4, so 40 dB; no error at all returns 200 instead of dividing by zero.
    const size_t n = std::min(reference.size(), decoded.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(reference[i]) - decoded[i];
        signal += double(reference[i]) * reference[i];
        noise += d * d;
    }
    return noise > 0 ? 10.0 * std::log10(signal / noise) : 200.0;
}

std::vector<qint16> decodeWithReader(const QString& path) {
    media::CafReader reader;
    if (!reader.open(path))
        return {};
    std::vector<qint16> out(size_t(reader.frameCount() * reader.channels()));
    if (reader.read(out.data(), reader.frameCount()) != reader.frameCount())
        return {};
    return out;
}

} // namespace audiotest
