/*
 * Exercises components that work without the library screens by calling them directly against the
 * harness's documents folder. Only the tests that need a window, namely the busy layer, cloud
 * documents, previewer and tour, call launch first. Asynchronous work is awaited on the event loop
 * with QTest::qWaitFor, and delayed starts are driven by the test clock. The cipher tests fix its
 * visible rules: output comes in whole 16-byte blocks, short input is padded with spaces that
 * decryption keeps, a trailing partial block is dropped, and only the first 32 passphrase
 * characters count. A test version store, installed and removed within one test, drives the
 * conflict case.
 */
#include "app/GettingStartedViewController.h"
#include "archive/ZipReader.h"
#include "common/CloudDocument.h"
#include "common/DataAES.h"
#include "common/SimpleHUD.h"
#include "common/Utility.h"
#include "foundation/BuildSettings.h"
#include "foundation/Log.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "support/AppHarness.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "viewers/QuickViewController.h"

#include <QDir>
#include <QTest>
#include <QThread>

// The components that stand alone: the legacy encryption, the Utility extras, the busy
// layer, the iCloud document, the previewer with hiding bars and the introduction.
class ComponentsTest : public AppTest {};

TEST_F(ComponentsTest, TheLegacyCipherMatchesThePublishedVectorAndItsPaddingRules) {
    QByteArray key;
    for (int i = 0; i < 32; ++i)
        key.append(char(i)); // a passphrase of the 32 bytes 00..1f
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // fromLatin1 turns each byte into the character with the same code, so the passphrase holds
    // exactly the 32 bytes built above.
    const QString passphrase = QString::fromLatin1(key);
    EXPECT_EQ(DataAES::AESEncryptWithPassphrase(plain, passphrase).toHex(),
              "8ea2b7ca516745bfeafc49904b496089");

    // Empty input gives empty output, with no padding block added.
    EXPECT_TRUE(DataAES::AESEncryptWithPassphrase({}, "pw").isEmpty());
    // A whole block gets no further padding: 16 bytes in, 16 bytes out.
    EXPECT_EQ(DataAES::AESEncryptWithPassphrase(QByteArray(16, 'a'), "pw").size(), 16);
    const QByteArray seventeen(17, 'b');
    // 17 bytes round up to two blocks, or 32 bytes. Decryption returns the 17 bytes followed by
    // the 15 padding spaces.
    const QByteArray sealed = DataAES::AESEncryptWithPassphrase(seventeen, "pw");
    ASSERT_EQ(sealed.size(), 32);
    EXPECT_EQ(DataAES::AESDecryptWithPassphrase(sealed, "pw"), seventeen + QByteArray(15, ' '))
        << "padding stays";
    // 32 + 3 = 35 bytes: the two whole blocks decrypt and the 3 extra bytes are ignored.
    EXPECT_EQ(DataAES::AESDecryptWithPassphrase(sealed + "xyz", "pw").size(), 32)
        << "a partial block is dropped";

    // A 40-character passphrase seals exactly as its first 32 characters do, so the remaining 8
    // are ignored.
    const QString forty = QString(32, 'k') + "EXTRA123";
    EXPECT_EQ(DataAES::AESEncryptWithPassphrase(plain, forty),
              DataAES::AESEncryptWithPassphrase(plain, QString(32, 'k')));
}

TEST_F(ComponentsTest, FileVariantsRoundTripAndReportOpenAndWriteErrors) {
    // The content is 21 bytes. Sealed, it fills two blocks, or 32 bytes; opened, it comes back
    // with 11 trailing spaces.
    const QString source = makeFile(documents() + "/notes.txt", QByteArray("twenty-one bytes here"));
    const QString sealed = documents() + "/notes.aes";
    const QString opened = documents() + "/notes.out";
    AESError error;
    ASSERT_TRUE(FileManagerAES::AESEncryptFileToFileUsingPassphraseError(source, sealed, "pw", &error));
    EXPECT_EQ(QFileInfo(sealed).size(), 32);
    ASSERT_TRUE(FileManagerAES::AESDecryptFileToFileUsingPassphraseError(sealed, opened, "pw", &error));
    EXPECT_EQ(readFile(opened), QByteArray("twenty-one bytes here") + QByteArray(11, ' '));

    // A truncated file still decrypts its whole blocks (the format has no length).
    QFile::resize(sealed, 20);
    ASSERT_TRUE(FileManagerAES::AESDecryptFileToFileUsingPassphraseError(sealed, opened, "pw", &error));
    // The 20 bytes left hold one whole block, so 16 bytes come out.
    EXPECT_EQ(QFileInfo(opened).size(), 16);

    // A source that cannot be opened fails, and the error is filled in with its domain, code and
    // text.
    EXPECT_FALSE(FileManagerAES::AESEncryptFileToFileUsingPassphraseError(documents() + "/missing", opened,
                                                                          "pw", &error));
    EXPECT_EQ(error.domain, "AES Encryption");
    EXPECT_EQ(error.code, 1000);
    EXPECT_EQ(error.description, "The file could not be opened.");
    // A destination that cannot be written reports the same code 1000 as a source that cannot be
    // opened.
    EXPECT_FALSE(FileManagerAES::AESDecryptFileToFileUsingPassphraseError(
        sealed, documents() + "/no/such/dir/x", "pw", &error));
    EXPECT_EQ(error.code, 1000);
}

TEST_F(ComponentsTest, FileVariantsOffTheGuiThreadAnswerOnIt) {
    // 3 MiB is a multiple of 16, so the 5 extra bytes form one partial block, and decryption adds
    // 11 spaces, as checked below.
    const QByteArray plain(3 * 1024 * 1024 + 5, 'p');
    const QString source = makeFile(documents() + "/big.txt", plain);
    // A plain object on the test's thread, which is the GUI thread. Each callback is expected to
    // arrive on this object's thread.
    QObject owner;
    struct Outcome {
        bool ok = false;
        AESError error;
        bool onGuiThread = false;
    };
    QList<Outcome> outcomes;
    const auto record = [&](bool ok, const AESError& error) {
        // Records, for each callback, whether it ran on the owner's thread.
        outcomes.append({ok, error, QThread::currentThread() == owner.thread()});
    };
    FileManagerAES::encryptFileInBackground(source, documents() + "/big.aes", "pw", &owner, record);
    // Nothing is called before the start call returns. The outcome is posted and delivered from
    // the event loop.
    EXPECT_TRUE(outcomes.isEmpty()) << "the outcome comes later, from the loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 1; }, 10000));
    // Started only after encryption has answered, because it reads the file that encryption wrote.
    FileManagerAES::decryptFileInBackground(documents() + "/big.aes", documents() + "/big.out", "pw", &owner,
                                            record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 10000));
    // An input that does not exist still gets an answer, with ok false and the open error.
    FileManagerAES::decryptFileInBackground(documents() + "/missing.aes", documents() + "/x", "pw", &owner,
                                            record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 3; }, 10000));
    EXPECT_TRUE(outcomes[0].ok && outcomes[1].ok);
    EXPECT_TRUE(outcomes[0].onGuiThread && outcomes[1].onGuiThread && outcomes[2].onGuiThread);
    EXPECT_EQ(readFile(documents() + "/big.out"), plain + QByteArray(11, ' '));
    EXPECT_FALSE(outcomes[2].ok);
    EXPECT_EQ(outcomes[2].error.description, "The file could not be opened.");
}

TEST_F(ComponentsTest, TheEncryptedFileCheckNeverReadsPastShortFiles) {
    // A file that does not exist counts as not encrypted.
    EXPECT_FALSE(Utility::IsEncrypted(documents() + "/missing"));
    // Files of 0, 5 and 15 bytes are shorter than one block, and they must report false without
    // being read past their end.
    for (int size : {0, 5, 15})
        EXPECT_FALSE(Utility::IsEncrypted(makeFile(documents() + QString("/short%1").arg(size), size)))
            << size;
    // A file whose seventh decrypted byte has low bits set, and one whose has none.
    const QString passphrase = QString::fromUtf8(fnd::BuildSettings::legacyAesPassphrase);
    QByteArray flagged(16, '\0');
    // Index 6 is the seventh byte, the one the check looks at after decrypting with the build's
    // legacy passphrase.
    flagged[6] = char(0x21);
    makeFile(documents() + "/flagged", DataAES::AESEncryptWithPassphrase(flagged, passphrase));
    makeFile(documents() + "/plain",
             DataAES::AESEncryptWithPassphrase(QByteArray(16, char(0x30)), passphrase));
    EXPECT_TRUE(Utility::IsEncrypted(documents() + "/flagged"));
    EXPECT_FALSE(Utility::IsEncrypted(documents() + "/plain"));
}

TEST_F(ComponentsTest, UtilityHelpersStayInsideDocuments) {
    EXPECT_EQ(Utility::documentDirectory(), documents());
    EXPECT_EQ(Utility::createDirectoryWithFolderName("A/B"), documents() + "/A/B");
    EXPECT_TRUE(QFileInfo(documents() + "/A/B").isDir());
    // A name that climbs out with .. is refused with an empty path, and nothing is created beside
    // the documents folder.
    EXPECT_TRUE(Utility::createDirectoryWithFolderName("../outside").isEmpty());
    EXPECT_FALSE(QFileInfo(home() + "/outside").exists());

    makeFile(documents() + "/Tree/a.bin", 3000);
    // 5000000000 / 1000 = 5,000,000 bytes, so the folder totals 3,000 + 5,000,000 = 5,003,000
    // bytes, counting the nested folder.
    makeFile(documents() + "/Tree/Deep/b.bin", 5000000000LL / 1000);
    EXPECT_FLOAT_EQ(Utility::folderSize(documents() + "/Tree"), 3000 + 5000000);

    // A folder: its files under their relative paths, folders not stored; an old archive replaced.
    makeFile(documents() + "/Tree.note", QByteArray("old"));
    // The archive is written as Tree.note beside the folder, replacing the old file of that name.
    ASSERT_TRUE(Utility::makeTheZipFileWithFileName("Tree"));
    arc::ZipReader reader;
    ASSERT_TRUE(reader.open(documents() + "/Tree.note"));
    QStringList names;
    for (const auto& entry : reader.entries())
        names << entry.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"Deep/b.bin", "a.bin"}));
    // An argument containing a slash is rejected.
    ASSERT_TRUE(Utility::makeTheZipFileWithFileName("Tree/a.bin") == false) << "names, not paths";

    auto& settings = fnd::SettingsStore::standard();
    settings.remove("HasLaunchedOnce");
    // The flag was removed just before, so this call is what sets it, together with a NoteCount of
    // 1.
    Utility::setTheuserDefaultsValue();
    EXPECT_TRUE(settings.boolForKey("HasLaunchedOnce"));
    EXPECT_EQ(settings.integerForKey("NoteCount"), 1);
}

TEST_F(ComponentsTest, OneBusyLayerThatDismissesAndCancelsItsStart) {
    launch();
    SimpleHUD::dismiss(); // nothing shown: nothing happens
    SimpleHUD::show();
    SimpleHUD* hud = SimpleHUD::current();
    ASSERT_NE(hud, nullptr);
    SimpleHUD::show();
    EXPECT_EQ(SimpleHUD::current(), hud) << "one at a time";
    // The layer covers the whole window.
    EXPECT_EQ(hud->geometry(), delegate->window->rect());
    // The start is delayed. After 0.3 on the test clock it has run exactly once, even though show
    // was called twice.
    TestClock::advance(0.3);
    EXPECT_EQ(hud->startCount(), 1);

    SimpleHUD::dismiss();
    EXPECT_EQ(SimpleHUD::current(), nullptr);
    // Shown and then dismissed at once, before the delay has ended.
    SimpleHUD::show();
    QPointer<SimpleHUD> second = SimpleHUD::current();
    SimpleHUD::dismiss();
    TestClock::advance(1);
    // The layer may already be deleted, hence the guarded pointer. If it still exists, its start
    // must never have run.
    EXPECT_TRUE(!second || second->startCount() == 0) << "dismiss cancels the pending start";
}

namespace {
// Reports two unresolved conflicts until marked resolved, and records each call with the file name
// so that the order of calls can be checked.
struct ConflictStore : fnd::FileVersionStore {
    int conflicts = 2;
    QStringList calls;
    int unresolvedConflictCount(const QString&) const override { return conflicts; }
    void removeOtherVersions(const QString& path) override {
        calls << "remove " + QFileInfo(path).fileName();
    }
    void markConflictsResolved(const QString& path) override {
        calls << "resolve " + QFileInfo(path).fileName();
        // Clearing the count is what lets the document's state drop InConflict.
        conflicts = 0;
    }
};
} // namespace

TEST_F(ComponentsTest, CloudDocumentsCreateOpenResolveAndDelete) {
    launch();
    const QString url = home() + "/iCloud/Documents/note.txt";
    // The container folder is made first, since the create call writes only the file.
    QDir().mkpath(QFileInfo(url).path());
    // The files are read and written off the GUI thread; the outcome comes back to it.
    CloudDocument::createURLData(url, "first");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(url); }, 10000));
    EXPECT_EQ(readFile(url), "first");
    QStringList log;
    fnd::Log::setCapture(&log);
    CloudDocument::createURLData(url, "again"); // never over an existing file
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.filter("Failed to create file at").isEmpty(); }, 10000));
    fnd::Log::setCapture(nullptr);
    EXPECT_EQ(readFile(url), "first");
    // Hidden files are listed too, so no temporary or partial file left beside the document can
    // escape the check.
    EXPECT_EQ(QDir(QFileInfo(url).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"note.txt"})
        << "nothing is left beside it";

    QByteArray seen;
    // The busy layer shows at once while the file is read on a worker, and it goes when the
    // callback runs.
    CloudDocument::openURLOnSuccess(url, [&](CloudDocument* doc) { seen = doc->data; });
    EXPECT_NE(SimpleHUD::current(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
    EXPECT_EQ(seen, "first");
    EXPECT_EQ(SimpleHUD::current(), nullptr);

    bool called = false;
    // The file does not exist, so the callback is never run, yet the layer is still removed.
    CloudDocument::openURLOnSuccess(url + ".missing", [&](CloudDocument*) { called = true; });
    EXPECT_TRUE(QTest::qWaitFor([] { return SimpleHUD::current() == nullptr; }, 10000));
    EXPECT_FALSE(called);
    EXPECT_EQ(SimpleHUD::current(), nullptr) << "the layer goes on failure too";

    auto store = std::make_unique<ConflictStore>();
    ConflictStore* conflicts = store.get();
    // Installed for every fnd::Document and removed at the end, so later tests use the default
    // store again.
    fnd::Document::setVersionStore(std::move(store));
    CloudDocument doc(url);
    // The store reports two conflicts when the document is constructed.
    EXPECT_TRUE(doc.documentState() & fnd::Document::InConflict);
    // Changing the data resolves the conflict. Other versions are removed first, then the conflict
    // is marked resolved, and the document is left with unsaved changes.
    doc.changeData("mine");
    EXPECT_EQ(conflicts->calls, (QStringList{"remove note.txt", "resolve note.txt"}));
    EXPECT_FALSE(doc.documentState() & fnd::Document::InConflict);
    EXPECT_TRUE(doc.hasUnsavedChanges());
    fnd::Document::setVersionStore(nullptr);

    // deleteURL returns a future. Waiting on it keeps the existence check from racing the worker.
    CloudDocument::deleteURL(url).waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(url));
}

TEST_F(ComponentsTest, APreviewerWhoseBarsATapHidesAndShows) {
    launch();
    auto screen = std::make_unique<QuickViewController>();
    QuickViewController* quick = screen.get();
    nav().pushViewController(std::move(screen), false);
    // The tap recogniser exists once the screen has been pushed.
    ASSERT_TRUE(quick->singleTap);
    EXPECT_FALSE(nav().isToolbarHidden());
    EXPECT_EQ(nav().toolbar()->tintColor(), QColor("#5193ce"));
    // The first tap hides both bars and sets isNavController. The second tap shows the navigation
    // bar again and clears it.
    quick->singleTap->tap(QPoint(100, 100));
    EXPECT_TRUE(quick->isNavController);
    EXPECT_TRUE(nav().isNavigationBarHidden());
    EXPECT_TRUE(nav().isToolbarHidden());
    quick->singleTap->tap(QPoint(100, 100));
    EXPECT_FALSE(quick->isNavController);
    EXPECT_FALSE(nav().isNavigationBarHidden());
    // Any file URL is accepted for preview, whatever its extension.
    EXPECT_TRUE(quick->canPreviewItem(QUrl("file:///x.bin")));
    fnd::SettingsStore::standard().setBool("ORIENTATION", true);
    EXPECT_FALSE(quick->shouldAutorotateToInterfaceOrientation(fnd::Orientation::LandscapeLeft));
}

TEST_F(ComponentsTest, TheIntroductionPagesThroughFiveImagesThenOpensTheLibrary) {
    // The name of the first image differs by device family and height.
    const struct {
        fnd::DeviceFamily family;
        int height;
        QString first;
    } devices[] = {{fnd::DeviceFamily::iPad, 1024, "gettingstarted-ipad-1.png"},
                   {fnd::DeviceFamily::iPhone, 480, "gettingstarted_4_1.png"},
                   {fnd::DeviceFamily::iPhone, 568, "gettingstarted_5_1.png"}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.first.toStdString());
        quit();
        useDevice(device.family, device.height);
        launch();
        auto screen = std::make_unique<GettingStartedViewController>();
        GettingStartedViewController* tour = screen.get();
        // The stack depth before the tour, so the checks hold whatever launch pushed.
        const int depth = int(nav().viewControllers().size());
        nav().pushViewController(std::move(screen), false);
        EXPECT_TRUE(nav().isNavigationBarHidden());
        EXPECT_EQ(tour->arrImage.value(0), device.first);
        EXPECT_FALSE(tour->imgView->image().isNone());
        // Taps 1 to 4 only step the image number, and the tour stays on top.
        for (int tap = 1; tap <= 4; ++tap) {
            tour->nextButton()->tap();
            EXPECT_EQ(tour->imageNumber, tap);
        }
        EXPECT_EQ(int(nav().viewControllers().size()), depth + 1);
        // The fifth tap leaves the images and pushes a library list on top of the tour.
        tour->nextButton()->tap();
        ASSERT_EQ(int(nav().viewControllers().size()), depth + 2);
        EXPECT_NE(topList(), nullptr);
    }
}
