// Encodes stereo 44.1 kHz PCM to IMA4 CAF and decodes it back, with our codec and
// with the ffmpeg command on the same input in the same run. Each step runs in its
// own process so wall time and peak memory are measured alike for both.
//
//   bench_audio [--minutes N] [--runs N] [--dir DIR] [--quick]
#include "BenchQuick.h"
#include "media/CafReader.h"
#include "media/CafWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The environment handed on to each child by posix_spawnp.
extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Frames per read and write buffer; each frame holds one 16-bit sample per channel.
constexpr size_t kChunkFrames = 16384;

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs one command as a child and measures it; a spawn or wait failure returns a Measure with ok
// false.
Measure runChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawnp searches PATH, so ffmpeg is found by name and this program by its full path.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    // wait4 returns the child's own resource use, so peakKiB is the peak of that process alone,
    // and the time includes its start-up.
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // ok needs a normal exit with status 0; ru_maxrss is in KiB on Linux.
    return {seconds, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Keeps the fastest successful run; the first failure is returned at once and ends the repeats.
Measure best(const std::vector<std::string>& args, int runs) {
    Measure m;
    for (int i = 0; i < runs; ++i) {
        const Measure r = runChild(args);
        if (!r.ok)
            return r;
        // m.ok starts false, so the first successful run is always taken.
        if (!m.ok || r.seconds < m.seconds)
            m = r;
    }
    return m;
}

// Speech-like test sound: two drifting tones with a slow swell and a little noise.
bool makeInput(const std::string& path, double minutes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // 10 minutes is 26460000 frames, 105840000 bytes, about 100.9 MiB; the quick 0.1 minute is
    // 264600 frames.
    const qint64 frames = qint64(minutes * 60 * kRate);
    std::vector<qint16> buf(kChunkFrames * kChannels);
    quint32 noise = 12345;
    for (qint64 done = 0; done < frames;) {
        const size_t n = size_t(std::min<qint64>(kChunkFrames, frames - done));
        for (size_t i = 0; i < n; ++i) {
            const double t = double(done + qint64(i)) / kRate;
            // The swell moves between 0.05 and 0.65 with a 5 second period.
            const double swell = 0.35 + 0.3 * std::sin(2 * M_PI * 0.2 * t);
            for (int c = 0; c < kChannels; ++c) {
                // A linear congruential step per sample; its top 16 bits, mapped to [-1, 1), give
                // noise of at most 0.02.
                noise = noise * 1664525u + 1013904223u;
                // Left is 220 Hz, right 330 Hz, each wobbling by 5 percent once every 2 seconds.
                const double hz = (c ? 330.0 : 220.0) * (1.0 + 0.05 * std::sin(2 * M_PI * 0.5 * t));
                const double v =
                    swell * (0.7 * std::sin(2 * M_PI * hz * t) + 0.2 * std::sin(2 * M_PI * 3 * hz * t)) +
                    0.02 * (double(noise >> 16) / 32768.0 - 1.0);
                // Peaks reach about 0.65 * 0.9 + 0.02 = 0.605, so the clamp only guards the
                // conversion; samples are interleaved left, right.
                buf[i * kChannels + size_t(c)] = qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
            }
        }
        // Raw samples in host byte order, with no header; ffmpeg is told they are s16le.
        std::fwrite(buf.data(), sizeof(qint16), n * kChannels, f);
        done += qint64(n);
    }
    return std::fclose(f) == 0;
}

int encode(const char* in, const char* out) {
    FILE* f = std::fopen(in, "rb");
    media::CafWriter writer;
    if (!f || !writer.open(QString::fromLocal8Bit(out), kRate, kChannels))
        return 1;
    std::vector<qint16> buf(kChunkFrames * kChannels);
    size_t n = 0;
    // fread counts samples, not frames, so n samples go to the writer as they are.
    while ((n = std::fread(buf.data(), sizeof(qint16), buf.size(), f)) > 0)
        if (!writer.write(std::span<const qint16>(buf.data(), n)))
            return 1;
    std::fclose(f);
    return writer.finish() ? 0 : 1;
}

int decode(const char* in, const char* out) {
    media::CafReader reader;
    FILE* f = std::fopen(out, "wb");
    if (!f || !reader.open(QString::fromLocal8Bit(in)))
        return 1;
    std::vector<qint16> buf(kChunkFrames * kChannels);
    qint64 n = 0;
    // read takes and returns frames; the loop ends at 0, the end of the data, or on a negative
    // result.
    while ((n = reader.read(buf.data(), kChunkFrames)) > 0)
        std::fwrite(buf.data(), sizeof(qint16), size_t(n) * kChannels, f);
    // Success needs the file closed cleanly and the reader to have ended at 0, not on an error.
    return std::fclose(f) == 0 && n == 0 ? 0 : 1;
}

// Signal-to-noise of a decoded file against the input, streaming both.
double snr(const std::string& reference, const std::string& decoded) {
    FILE* a = std::fopen(reference.c_str(), "rb");
    FILE* b = std::fopen(decoded.c_str(), "rb");
    if (!a || !b)
        return 0;
    std::vector<qint16> x(kChunkFrames * kChannels), y(kChunkFrames * kChannels);
    double signal = 0, noise = 0;
    for (;;) {
        // Only the samples both files have are compared, chunk by chunk.
        const size_t n = std::min(std::fread(x.data(), 2, x.size(), a), std::fread(y.data(), 2, y.size(), b));
        if (n == 0)
            break;
        for (size_t i = 0; i < n; ++i) {
            signal += double(x[i]) * x[i];
            noise += (double(x[i]) - y[i]) * (double(x[i]) - y[i]);
        }
    }
    std::fclose(a);
    std::fclose(b);
    // Ten times log10 of signal power over error power, in dB; identical files, with no error,
    // give 0.
    return noise > 0 ? 10 * std::log10(signal / noise) : 0;
}

void report(const char* what, const Measure& ours, const Measure& theirs) {
    std::printf("%s: ours %.3f s (peak %.1f MiB), ffmpeg %.3f s (peak %.1f MiB)\n", what, ours.seconds,
                ours.peakKiB / 1024.0, theirs.seconds, theirs.peakKiB / 1024.0);
    // Below 1 means our codec was faster.
    std::printf("ratio: %.2f\n", ours.seconds / theirs.seconds);
}

} // namespace

int main(int argc, char** argv) {
    // Child mode: the benchmark runs its own encode and decode by starting itself with these
    // arguments, so our codec is timed in a separate process just as ffmpeg is.
    if (argc == 4 && std::strcmp(argv[1], "--encode") == 0)
        return encode(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--decode") == 0)
        return decode(argv[2], argv[3]);

    const bool quick = bench::isQuick(argc, argv);
    double minutes = quick ? 0.1 : 10;
    int runs = quick ? 1 : 3;
    std::string dir = std::filesystem::temp_directory_path() / "pagewick-bench-audio";
    // Each flag reads the next argument as its value, so a flag in last place is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0)
            minutes = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--dir") == 0)
            dir = argv[++i];
    }
    std::filesystem::create_directories(dir);
    const std::string pcm = dir + "/input.raw", ours = dir + "/ours.caf", oursPcm = dir + "/ours.raw";
    const std::string theirs = dir + "/ffmpeg.caf", theirsPcm = dir + "/ffmpeg.raw";
    if (!makeInput(pcm, minutes)) {
        std::fprintf(stderr, "cannot write %s\n", pcm.c_str());
        return 1;
    }
    // The running executable's path, found through /proc, so the children can start this same
    // program.
    const std::string self = std::filesystem::canonical("/proc/self/exe");
    std::printf("input: %.1f min of stereo 44.1 kHz 16-bit PCM, %.1f MiB; best of %d runs\n", minutes,
                double(std::filesystem::file_size(pcm)) / (1 << 20), runs);

    // Our decode reads the file our encode wrote, and ffmpeg's reads its own, so each round trip
    // stays within one codec.
    const Measure encOurs = best({self, "--encode", pcm, ours}, runs);
    // adpcm_ima_qt is ffmpeg's IMA4 encoder; the raw input's format, rate and channels must be
    // given since the file has no header.
    const Measure encTheirs = best({"ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", "44100", "-ac", "2",
                                    "-i", pcm, "-c:a", "adpcm_ima_qt", theirs},
                                   runs);
    const Measure decOurs = best({self, "--decode", ours, oursPcm}, runs);
    const Measure decTheirs =
        best({"ffmpeg", "-v", "error", "-y", "-i", theirs, "-f", "s16le", theirsPcm}, runs);
    // All four steps must succeed before sizes and SNR are reported.
    if (!encOurs.ok || !encTheirs.ok || !decOurs.ok || !decTheirs.ok) {
        std::fprintf(stderr, "a step failed (ours: %d %d, ffmpeg: %d %d)\n", encOurs.ok, decOurs.ok,
                     encTheirs.ok, decTheirs.ok);
        return 1;
    }
    std::printf("files: ours %.1f MiB, ffmpeg %.1f MiB\n",
                double(std::filesystem::file_size(ours)) / (1 << 20),
                double(std::filesystem::file_size(theirs)) / (1 << 20));
    std::printf("round-trip SNR: ours %.1f dB, ffmpeg %.1f dB\n", snr(pcm, oursPcm), snr(pcm, theirsPcm));
    report("encode", encOurs, encTheirs);
    report("decode", decOurs, decTheirs);
    // The work folder is removed only after a run in which every step succeeded.
    std::filesystem::remove_all(dir);
    return 0;
}
