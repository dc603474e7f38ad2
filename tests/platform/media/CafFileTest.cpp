/*
 * Tests for CafWriter and CafReader on stereo IMA4 CAF files. Files are checked byte by byte
 * against the expected header layout, compared with files written in other piece sizes, and
 * checked against ffmpeg as an outside decoder and encoder. The tests also cover seeking, files
 * read while still being written, and damaged or changed headers, which AudioPlayer::create and
 * CafReader must either refuse or read without going past the data.
 */
#include "media/AudioPlayer.h"
#include "media/CafReader.h"
#include "media/CafWriter.h"

#include "foundation/Localized.h"
#include "support/AudioTestTools.h"
#include "support/PagewickTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <bit>

using namespace media;

namespace {

// 8 for the file header, 12 + 32 for desc, 12 + 24 for pakt, and 12 for the data chunk header plus
// its 4-byte edit count, in that order.
constexpr qint64 kHeaderBytes = 104; // caff + desc + pakt + data header + edit count

class CafFileTest : public PagewickTest {
  protected:
    QString path(const QString& name) const { return home() + "/" + name; }

    // Writes `samples` in uneven pieces, as a capture device would hand them over.
    static bool writeFile(const QString& file, const std::vector<qint16>& samples) {
        CafWriter writer;
        if (!writer.open(file, 44100, 2))
            return false;
        const std::span<const qint16> all(samples);
        // Piece sizes in samples, cycled: 1000, 7, 64 and 4410 frames. Most do not line up with
        // 64-frame packets, so the writer must carry partial packets from one call to the next.
        const size_t pieces[] = {2 * 1000, 2 * 7, 2 * 64, 2 * 4410};
        size_t at = 0;
        for (int i = 0; at < all.size(); ++i) {
            const size_t n = std::min(pieces[i % 4], all.size() - at);
            if (!writer.write(all.subspan(at, n)))
                return false;
            at += n;
        }
        return writer.finish();
    }

    template <typename T> static T be(const QByteArray& bytes, qint64 at) {
        return qFromBigEndian<T>(bytes.constData() + at);
    }
};

TEST_F(CafFileTest, WrittenFileHasExactLayoutAndIsReadByAnOutsideReader) {
    for (const qint64 frames : {qint64(1), qint64(63), qint64(64), qint64(65), qint64(2 * 44100 + 17)}) {
        SCOPED_TRACE(frames);
        const QString file = path(QString("take-%1.caf").arg(frames));
        ASSERT_TRUE(writeFile(file, audiotest::sine(frames, 440, 0.5)));

        // Rounded up, so 65 frames take 2 packets and the last packet is padded.
        const qint64 packets = (frames + 63) / 64;
        const QByteArray bytes = readFile(file);
        // Each packet is 68 bytes: 34 bytes for each of the two channels per 64 frames.
        ASSERT_EQ(bytes.size(), kHeaderBytes + packets * 68);
        EXPECT_EQ(bytes.left(4), "caff");
        EXPECT_EQ(be<quint16>(bytes, 4), 1);
        EXPECT_EQ(bytes.mid(8, 4), "desc");
        EXPECT_EQ(be<qint64>(bytes, 12), 32);
        EXPECT_EQ(std::bit_cast<double>(be<quint64>(bytes, 20)), 44100.0);
        EXPECT_EQ(bytes.mid(28, 4), "ima4");
        EXPECT_EQ(be<quint32>(bytes, 36), 68u); // bytes per packet: 34 per channel
        EXPECT_EQ(be<quint32>(bytes, 40), 64u); // frames per packet
        EXPECT_EQ(be<quint32>(bytes, 44), 2u);
        EXPECT_EQ(bytes.mid(52, 4), "pakt");
        // The packet table body starts at 64, after its 12-byte chunk header at 52.
        EXPECT_EQ(be<qint64>(bytes, 64), packets);
        EXPECT_EQ(be<qint64>(bytes, 72), frames);
        // No priming frames, and the remainder counts the padding in the last packet: for 65
        // frames, 2 × 64 − 65 = 63.
        EXPECT_EQ(be<qint32>(bytes, 80), 0);
        EXPECT_EQ(be<qint32>(bytes, 84), packets * 64 - frames);
        EXPECT_EQ(bytes.mid(88, 4), "data");
        // The data size counts the 4-byte edit count plus every packet.
        EXPECT_EQ(be<qint64>(bytes, 92), 4 + packets * 68);

        const auto facts = audiotest::probe(file);
        EXPECT_EQ(facts.value("codec_name"), "adpcm_ima_qt");
        EXPECT_EQ(facts.value("sample_rate"), "44100");
        EXPECT_EQ(facts.value("channels"), "2");
        const qint64 probed = facts.value("duration_ts").toLongLong();
        EXPECT_GE(probed, frames);
        // An outside probe may count the padded frames too, so its length may lie anywhere from
        // the true frames up to whole packets.
        EXPECT_LE(probed, packets * 64);

        CafReader reader;
        ASSERT_TRUE(reader.open(file));
        EXPECT_EQ(reader.frameCount(), frames);
        EXPECT_DOUBLE_EQ(reader.duration(), double(frames) / 44100.0);
    }
}

TEST_F(CafFileTest, PiecesOfAnySizeMakeTheSameFile) {
    const qint64 bufferPackets = 65536 / 68; // what the writer holds before writing out
    // Three full buffers plus 5 frames, so the tail is a partial packet left for finish().
    const qint64 total = 3 * bufferPackets * 64 + 5;
    const auto source = audiotest::sine(total, 330, 0.7);
    const QString whole = path("whole.caf");
    {
        CafWriter writer;
        ASSERT_TRUE(writer.open(whole, 44100, 2));
        ASSERT_TRUE(writer.write(source));
        ASSERT_TRUE(writer.finish());
    }
    const std::vector<std::vector<qint64>> patterns = {
        {1, 1, 62, 64, 1000},
        {(bufferPackets - 1) * 64 + 1, 63 + 5 * 64}, // a partial packet completes a full buffer
        {bufferPackets * 64, 17},
    };
    for (const auto& pieces : patterns) {
        SCOPED_TRACE(pieces.front());
        const QString file = path("pieces.caf");
        CafWriter writer;
        ASSERT_TRUE(writer.open(file, 44100, 2));
        qint64 at = 0;
        for (size_t i = 0; at < total; ++i) {
            const qint64 n = std::min(pieces[i % pieces.size()], total - at);
            ASSERT_TRUE(writer.write(std::span(source).subspan(size_t(at * 2), size_t(n * 2))));
            at += n;
        }
        ASSERT_TRUE(writer.finish());
        // However the input is split, the bytes must match the single-write file.
        EXPECT_EQ(readFile(file), readFile(whole));
    }
}

TEST_F(CafFileTest, SineSurvivesEncodingAndDecoding) {
    struct Case {
        double hz, amplitude, minSnr;
    };
    // Higher and quieter tones lose more to 4-bit ADPCM, so each case has its own SNR floor.
    for (const Case c : {Case{440, 0.9, 38}, Case{1000, 0.5, 32}, Case{5000, 0.1, 19}}) {
        SCOPED_TRACE(c.hz);
        const auto source = audiotest::sine(3 * 44100, c.hz, c.amplitude);
        const QString file = path("sine.caf");
        ASSERT_TRUE(writeFile(file, source));

        const auto ours = audiotest::decodeWithReader(file);
        ASSERT_EQ(ours.size(), source.size());
        EXPECT_GE(audiotest::snrDb(source, ours), c.minSnr);

        // An independent decoder hears the same sound.
        const auto theirs = audiotest::decodeWithFfmpeg(file);
        // The outside decoder may return padded frames beyond the source, so only its first
        // source.size() samples matter here.
        ASSERT_GE(theirs.size(), source.size());
        EXPECT_GE(audiotest::snrDb(source, theirs), c.minSnr - 1);
    }
}

TEST_F(CafFileTest, SeekingLandsOnTheSameSamplesAsReadingThrough) {
    const QString file = path("seek.caf");
    ASSERT_TRUE(writeFile(file, audiotest::sine(50000, 700, 0.6)));
    const auto whole = audiotest::decodeWithReader(file);

    CafReader reader;
    ASSERT_TRUE(reader.open(file));
    // Positions at and around a 64-frame packet boundary, and near the end, where 49990 leaves
    // only 10 frames.
    for (const qint64 at : {qint64(0), qint64(1), qint64(63), qint64(64), qint64(40001), qint64(49990)}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(reader.seek(at));
        std::vector<qint16> got(200, 0);
        const qint64 n = reader.read(got.data(), 100);
        ASSERT_EQ(n, std::min<qint64>(100, 50000 - at));
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + n * 2, whole.begin() + at * 2));
    }
    // Reading up to frame 50000 from the last seek leaves the reader at the end, where further
    // reads return 0.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.read(nullptr, 10), 0);
}

TEST_F(CafFileTest, ReadsFilesFromAnotherWriter) {
    const auto source = audiotest::sine(44100, 500, 0.5);
    const QString raw = path("source.raw");
    makeFile(raw, QByteArray(reinterpret_cast<const char*>(source.data()), qsizetype(source.size() * 2)));
    const QString file = path("other.caf");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw, "-c:a",
                            "adpcm_ima_qt", file});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);

    CafReader reader;
    ASSERT_TRUE(reader.open(file)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.channels(), 2);
    EXPECT_EQ(reader.sampleRate(), 44100.0);
    EXPECT_GE(reader.frameCount(), 44100);
    EXPECT_GE(audiotest::snrDb(source, audiotest::decodeWithReader(file)), 30);
}

TEST_F(CafFileTest, ChunksAfterTheAudioAreReadOrIgnored) {
    const QString file = path("moved.caf");
    ASSERT_TRUE(writeFile(file, audiotest::sine(1000, 440, 0.5)));
    QByteArray bytes = readFile(file);
    const QByteArray table = bytes.mid(52, 36);
    // Turns the packet table chunk into a "free" chunk of the same size, so the header still lines
    // up.
    bytes.replace(52, 4, "free");

    // Another writer may put the packet table last; its frame count still holds.
    makeFile(file, bytes + table);
    CafReader reader;
    ASSERT_TRUE(reader.open(file));
    EXPECT_EQ(reader.frameCount(), 1000);

    // A torn chunk after complete audio costs nothing but itself.
    makeFile(file, bytes + QByteArray("info\0\0\0\0\0\0\x10\0abc", 15));
    ASSERT_TRUE(reader.open(file));
    EXPECT_EQ(reader.frameCount(), 16 * 64);
}

TEST_F(CafFileTest, FileBeingWrittenIsOnDiskAndReadableBeforeItIsFinished) {
    const QString file = path("live.caf");
    const auto source = audiotest::sine(3 * 44100, 440, 0.5);
    CafWriter writer;
    ASSERT_TRUE(writer.open(file, 44100, 2));
    ASSERT_TRUE(writer.write(source));

    // Only a small buffer is held back: most of the take is already in the file,
    // and the file as it stands (say, after a crash) opens with whole packets.
    const QString copy = path("copy.caf");
    ASSERT_TRUE(QFile::copy(file, copy));
    // Three seconds come to roughly 3 × 46000 bytes at 68 bytes per 64 frames. The bound allows up
    // to 100 KiB to be still held in the writer.
    EXPECT_GT(QFileInfo(copy).size(), 3 * 46000 - 100 * 1024);
    CafReader reader;
    ASSERT_TRUE(reader.open(copy));
    EXPECT_GT(reader.frameCount(), 44100);
    // A copy taken before finish() opens with only whole packets counted.
    EXPECT_EQ(reader.frameCount() % 64, 0);
    std::vector<qint16> partial(size_t(reader.frameCount() * 2));
    ASSERT_EQ(reader.read(partial.data(), reader.frameCount()), reader.frameCount());
    EXPECT_GE(audiotest::snrDb(source, partial), 30);

    ASSERT_TRUE(writer.finish());
    ASSERT_TRUE(reader.open(file));
    // finish() writes the exact count in place of the whole-packet count.
    EXPECT_EQ(reader.frameCount(), 3 * 44100);
}

TEST_F(CafFileTest, DamagedFilesAreRefusedByThePlayer) {
    const QString good = path("good.caf");
    ASSERT_TRUE(writeFile(good, audiotest::sine(4410, 440, 0.5)));
    const QByteArray valid = readFile(good);
    auto patched = [&valid](qint64 at, const QByteArray& bytes) {
        QByteArray b = valid;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // nullopt: no file at all
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"garbage", QByteArray(5000, '\x5a')},
        {"text", QByteArray("caff is not here, just words")},
        {"cut in the header", valid.left(60)},
        {"cut in the audio", valid.left(valid.size() - 100)},
        {"other codec", patched(28, "lpcm")},
        {"no channels", patched(44, QByteArray("\0\0\0\0", 4))},
        {"packet table disagrees", patched(72, QByteArray("\0\0\0\0\0\0\0\x01", 8))},
        {"chunk larger than file", patched(92, QByteArray("\x7f\0\0\0\0\0\0\0", 8))},
        {"no data chunk", valid.left(88)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString("bad-%1.caf").arg(c.name));
        if (c.content)
            makeFile(file, *c.content);
        QString error;
        EXPECT_EQ(AudioPlayer::create(file, &error), nullptr);
        EXPECT_EQ(error, fnd::Localized::string("audio_error_file_unreadable"));
    }
    EXPECT_NE(AudioPlayer::create(good), nullptr);
}

TEST_F(CafFileTest, AnyChangeToTheHeaderIsRefusedOrReadSafely) {
    const QString good = path("good.caf");
    ASSERT_TRUE(writeFile(good, audiotest::sine(4410, 440, 0.5)));
    const QByteArray valid = readFile(good);
    const QString file = path("mutant.caf");
    int refused = 0;
    for (qsizetype at = 0; at < kHeaderBytes; ++at) {
        // Every header byte is tried as 0x00, 0xff, 0x80 and with its lowest bit flipped, 104 × 4
        // = 416 files in all.
        for (const quint8 value : {quint8(0x00), quint8(0xff), quint8(0x80), quint8(valid[at] ^ 0x01)}) {
            QByteArray bytes = valid;
            bytes[at] = char(value);
            makeFile(file, bytes);
            CafReader reader;
            if (!reader.open(file)) {
                ++refused;
                continue;
            }
            // Whatever it accepted, it reads to the end it announced and no further.
            ASSERT_LE(reader.frameCount() * reader.channels() * 34 / 64, bytes.size()) << at;
            std::vector<qint16> out(size_t(reader.frameCount() * reader.channels()));
            EXPECT_EQ(reader.read(out.data(), reader.frameCount()), reader.frameCount()) << at;
            EXPECT_TRUE(reader.atEnd());
        }
    }
    // More than 100 of the 416 changed headers must be refused outright.
    EXPECT_GT(refused, 100);
}

} // namespace
