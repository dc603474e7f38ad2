/*
 * Tests fnd::Document opening and saving through BytesDocument, a subclass whose contents are just
 * a byte array. Opening a named pipe shows that the read runs off the calling thread, while
 * loading and the completion handler come back on the GUI thread. Saves issued back to back must
 * finish in the order they were asked for, must refuse to create over an existing file, and must
 * still be written when the document is destroyed first, without calling its handler.
 */
#include "foundation/Document.h"
#include "support/PagewickTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A document whose content is its bytes.
class BytesDocument : public fnd::Document {
  public:
    using fnd::Document::Document;
    QByteArray bytes;
    bool loadFromContentsOfTypeError(const QByteArray& contents, const QString&, QString*) override {
        // Records the thread that loading ran on, so the test can check it against the GUI thread
        // after the read itself was done elsewhere.
        loadedOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        bytes = contents;
        return true;
    }
    // Saving writes bytes as they are at the time the contents are asked for; the test sets them
    // before each save call.
    QByteArray contentsForTypeError(const QString&, QString*) override { return bytes; }
    bool loadedOnGuiThread = false;
};

} // namespace

class DocumentTest : public PagewickTest {};

TEST_F(DocumentTest, OpeningReadsOffTheGuiThreadAndAnswersOnIt) {
    // A pipe gives its bytes only once the writer comes: a read on the GUI thread would hold
    // the call until then.
    const QString path = home() + "/slow.note";
    // A FIFO blocks the reader until a writer opens it, and the writer thread waits 300 ms before
    // doing so.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    std::atomic<bool> writerCame{false};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writerCame = true;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, "hello", 5);
            ::close(fd);
        }
    });
    BytesDocument doc(path);
    std::optional<bool> opened;
    doc.openWithCompletionHandler([&](bool ok) { opened = ok; });
    // writerCame still false right after the call proves that openWithCompletionHandler returned
    // without waiting on the pipe.
    EXPECT_FALSE(writerCame) << "the call returned before the file could be read";
    // qWaitFor runs the event loop for up to 10 s, so a completion posted to the GUI thread can be
    // delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 10000));
    writer.join();
    EXPECT_EQ(opened, std::optional<bool>(true));
    EXPECT_EQ(doc.bytes, "hello");
    EXPECT_TRUE(doc.loadedOnGuiThread);
    EXPECT_EQ(doc.documentState(), fnd::Document::Normal);

    BytesDocument missing(home() + "/missing.note");
    opened.reset();
    missing.openWithCompletionHandler([&](bool ok) { opened = ok; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 10000));
    EXPECT_EQ(opened, std::optional<bool>(false));
    // Opening a missing file completes with false and leaves the Closed bit set in the state.
    EXPECT_TRUE(missing.documentState() & fnd::Document::Closed);
}

TEST_F(DocumentTest, SavesLandWholeInTheOrderAskedAndNeverOverAnotherFile) {
    using Op = fnd::Document::SaveOperation;
    const QString path = home() + "/a.note";
    BytesDocument doc(path);
    QList<bool> outcomes;
    const auto record = [&](bool ok) { outcomes << ok; };
    doc.bytes = "one";
    doc.saveToURLForSaveOperationCompletionHandler(path, Op::ForCreating, record);
    // The middle save is 4 << 20 = 4,194,304 bytes and is the slowest, so if saves overlapped it
    // could finish last and leave x's in place of "three".
    doc.bytes = QByteArray(4 << 20, 'x');
    doc.saveToURLForSaveOperationCompletionHandler(path, Op::ForOverwriting, record);
    doc.bytes = "three";
    doc.saveToURLForSaveOperationCompletionHandler(path, Op::ForOverwriting, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 3; }, 10000));
    EXPECT_EQ(outcomes, (QList<bool>{true, true, true}));
    EXPECT_EQ(readFile(path), "three") << "a later save is never overtaken by an earlier one";
    EXPECT_FALSE(doc.hasUnsavedChanges());

    BytesDocument other(home() + "/b.note");
    other.bytes = "intruder";
    // A ForCreating save onto a path that already exists must fail, set SavingError on that
    // document and leave the existing file as it was.
    other.saveToURLForSaveOperationCompletionHandler(path, Op::ForCreating, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 4; }, 10000));
    EXPECT_FALSE(outcomes.last());
    EXPECT_TRUE(other.documentState() & fnd::Document::SavingError);
    EXPECT_EQ(readFile(path), "three");
    EXPECT_EQ(QDir(home()).entryList({"*.note"}, QDir::Files), QStringList{"a.note"});
    // Counting hidden files too, a.note must be the only file, so no staging file was left.
    EXPECT_EQ(QDir(home()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no staging file is left";

    // A document that goes away hears nothing, and its file is still written whole.
    bool heard = false;
    {
        // gone is destroyed at the end of this block while its 1,048,576-byte save is still
        // pending.
        BytesDocument gone(home() + "/c.note");
        gone.bytes = QByteArray(1 << 20, 'c');
        gone.saveToURLForSaveOperationCompletionHandler(home() + "/c.note", Op::ForCreating,
                                                        [&](bool) { heard = true; });
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(home() + "/c.note").size() == (1 << 20); }, 10000));
    // A short wait after the file is complete gives a late handler the chance to run, which it
    // must not do.
    QTest::qWait(50);
    EXPECT_FALSE(heard);
}
