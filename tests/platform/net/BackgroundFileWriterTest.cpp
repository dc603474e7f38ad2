/*
 * Tests BackgroundFileWriter against a pipe whose far end the test reads at its own pace, so the
 * writer blocks just as it would on a slow disk. The tests cover the backlog limit that tells the
 * caller to wait, and the wake-up callback fired when room returns or every byte is written. They
 * also cover the end of writing after a failed write, and a destructor that does not wait for a
 * blocked write. Wake-ups are counted in an atomic and polled, since they arrive asynchronously.
 */
#include "net/BackgroundFileWriter.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using net::BackgroundFileWriter;

namespace {

// A pipe stands for a disk that takes bytes only when the test reads them.
struct SlowDisk {
    int fds[2] = {-1, -1};
    SlowDisk() {
        ::signal(SIGPIPE, SIG_IGN);
        // O_CLOEXEC keeps both ends from leaking into any child process.
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    }
    // Only the read end is closed here; the write end is handed to the writer, and the first
    // test's final zero-byte read shows the writer closed it.
    ~SlowDisk() { closeReader(); }
    int writer() const { return fds[1]; }
    void closeReader() {
        if (fds[0] >= 0)
            ::close(fds[0]);
        fds[0] = -1;
    }
    QByteArray read(qint64 bytes) {
        QByteArray out;
        char buffer[65536];
        while (out.size() < bytes) {
            // Reads at most 64 KiB per call and stops early on end of file or error, so the result
            // can be shorter than asked.
            const ssize_t n =
                ::read(fds[0], buffer, size_t(std::min<qint64>(sizeof buffer, bytes - out.size())));
            if (n <= 0)
                break;
            out.append(buffer, n);
        }
        return out;
    }
};

bool waitFor(const std::atomic<int>& counter, int value) {
    // Polls up to 1000 times at 5 ms, about five seconds, before giving up.
    for (int i = 0; i < 1000 && counter.load() < value; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return counter.load() >= value;
}

QByteArray pieceNumber(int i, qsizetype size) {
    // Each piece is filled with its own letter, cycling a to z, so a reordered or partial piece
    // shows in the byte comparison.
    return QByteArray(size, char('a' + i % 26));
}

} // namespace

TEST(BackgroundFileWriter, HoldsTheCallerBackUntilTheDiskCatchesUpAndKeepsTheOrder) {
    SlowDisk disk;
    std::atomic<int> wakes{0};
    BackgroundFileWriter writer(disk.writer());
    writer.setWakeUp([&] { ++wakes; });

    const qsizetype piece = 256 * 1024;
    QByteArray sent;
    int i = 0;
    // Appends 256 KiB pieces until the writer reports a backlog, so how many are sent depends on
    // kBacklogBytes and on how much the pipe has already taken.
    while (!writer.isBacklogged()) {
        const QByteArray bytes = pieceNumber(i++, piece);
        ASSERT_TRUE(writer.append(bytes.constData(), bytes.size()));
        sent += bytes;
    }
    EXPECT_GT(sent.size(), BackgroundFileWriter::kBacklogBytes);
    ASSERT_TRUE(writer.wakeWhenRoom()) << "a backlog means the caller waits";
    EXPECT_EQ(wakes.load(), 0);

    // Room again once all but the last batch or so has reached the disk.
    QByteArray received = disk.read(sent.size() - 1024 * 1024);
    EXPECT_TRUE(waitFor(wakes, 1)) << "room again wakes the caller";

    EXPECT_TRUE(writer.wakeWhenWritten()) << "bytes are still on their way";
    received += disk.read(sent.size() - received.size());
    EXPECT_TRUE(waitFor(wakes, 2)) << "the last byte written wakes the caller";
    // After the second wake every byte is on the pipe, so there is nothing left to wait for.
    EXPECT_FALSE(writer.wakeWhenWritten()) << "nothing left to wait for";
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent) << "pieces are written whole and in order";
    EXPECT_EQ(disk.read(1).size(), 0) << "the writer closed the file";
}

TEST(BackgroundFileWriter, AFailedWriteEndsWritingAndWakesTheCaller) {
    SlowDisk disk;
    std::atomic<int> wakes{0};
    BackgroundFileWriter writer(disk.writer());
    writer.setWakeUp([&] { ++wakes; });
    // One append of 1 MiB more than the backlog limit leaves the writer backlogged at once, and
    // with no reads room cannot return.
    const QByteArray bytes(BackgroundFileWriter::kBacklogBytes + 1024 * 1024, 'x');
    ASSERT_TRUE(writer.append(bytes.constData(), bytes.size()));
    ASSERT_TRUE(writer.wakeWhenRoom());
    disk.closeReader(); // the next write fails
    EXPECT_TRUE(waitFor(wakes, 1)) << "a waiting caller hears of the failure";
    EXPECT_FALSE(writer.append("y", 1));
    EXPECT_FALSE(writer.finish());
}

TEST(BackgroundFileWriter, GivingUpNeverWaitsForTheDisk) {
    SlowDisk disk;
    std::atomic<int> wakes{0};
    const auto start = std::chrono::steady_clock::now();
    {
        BackgroundFileWriter writer(disk.writer());
        writer.setWakeUp([&] { ++wakes; });
        // 4 MiB is far more than the pipe buffers, so with nobody reading, the writer's write
        // blocks.
        const QByteArray bytes(4 * 1024 * 1024, 'z');
        ASSERT_TRUE(writer.append(bytes.constData(), bytes.size()));
        ASSERT_TRUE(writer.wakeWhenWritten());
    } // the writer is stuck on a full pipe: going away must not wait for it
    // Two seconds bounds the time spent leaving the scope, which includes destroying the writer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    disk.closeReader(); // lets the stuck write fail so the thread ends
    // The pause gives the thread time to see the failed write and to call the wake-up if it were
    // going to.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(wakes.load(), 0) << "nobody is woken after giving up";
}
