// libsecret's GLib headers use "signals" as a name; keep Qt's macro out of their way.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "foundation/Keychain.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "support/MemoryCredentialBackend.h"
#include "support/PagewickTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

using fnd::Keychain;

// These run against the session's real Secret Service (scripts/with-keyring.sh).
class KeychainTest : public PagewickTest {};

// Round trip through the session's store. The first get must come back with no value, and its
// error text is printed only to explain a failure. The second password mixes a non-ASCII letter, a
// space and a double quote, so the value must come back byte for byte. Setting MainPasscode again
// to 9876 must replace the item, not add a second one. Removing it must leave ftpPassword as it
// was.
TEST_F(KeychainTest, SetGetRemoveInTheSecretService) {
    EXPECT_FALSE(Keychain::get("MainPasscode").value.has_value())
        << Keychain::get("MainPasscode").error.toStdString();
    ASSERT_TRUE(Keychain::set("MainPasscode", "1234"));
    ASSERT_TRUE(Keychain::set("ftpPassword", "pä ss\"word"));
    EXPECT_EQ(Keychain::get("MainPasscode").value.value_or(""), "1234");
    EXPECT_EQ(Keychain::stringForKey("ftpPassword"), "pä ss\"word");
    ASSERT_TRUE(Keychain::set("MainPasscode", "9876"));
    EXPECT_EQ(Keychain::stringForKey("MainPasscode"), "9876");
    ASSERT_TRUE(Keychain::remove("MainPasscode"));
    EXPECT_FALSE(Keychain::get("MainPasscode").value.has_value());
    EXPECT_EQ(Keychain::stringForKey("ftpPassword"), "pä ss\"word");
    // Nothing landed in the plain settings file.
    EXPECT_FALSE(readFile(fnd::SettingsStore::standard().filePath()).contains("pä ss"));
}

// Items are tied to the current home. After setHome points at a fresh temporary directory, the
// same key reads as absent, with no value. Switching back to the fixture's home() finds secret-a
// again, so the item was kept, only hidden from the other home.
TEST_F(KeychainTest, ItemsBelongToOneHome) {
    ASSERT_TRUE(Keychain::set("privateAccessPassword", "secret-a"));
    QTemporaryDir other;
    ASSERT_TRUE(fnd::Paths::setHome(other.path()));
    EXPECT_FALSE(Keychain::get("privateAccessPassword").value.has_value());
    ASSERT_TRUE(fnd::Paths::setHome(home()));
    EXPECT_EQ(Keychain::stringForKey("privateAccessPassword"), "secret-a");
}

// A value left in the plain settings file is answered on the first read and taken out of the file
// on that same read. After resetStandard the key is still missing, so its removal outlasts the
// standard store being replaced. The second read answers old-plain from the secret store alone.
TEST_F(KeychainTest, LegacyPlainValueMovesIntoTheStoreOnFirstRead) {
    QStringList log;
    fnd::Log::setCapture(&log);
    fnd::SettingsStore::standard().setString("SugarSyncPassword", "old-plain");
    EXPECT_EQ(Keychain::stringForKey("SugarSyncPassword"), "old-plain");
    EXPECT_FALSE(fnd::SettingsStore::standard().contains("SugarSyncPassword"));
    fnd::SettingsStore::resetStandard();
    EXPECT_FALSE(fnd::SettingsStore::standard().contains("SugarSyncPassword"));
    EXPECT_EQ(Keychain::stringForKey("SugarSyncPassword"), "old-plain");
    // Capture is switched off before the check, so the logger stops writing into the local list
    // before it goes out of scope. The check then proves the migrated secret never showed up in
    // any log message.
    fnd::Log::setCapture(nullptr);
    EXPECT_FALSE(log.join("\n").contains("old-plain"));
}

// setBackend swaps the session store for an in-memory one whose items map can be inspected
// directly. A successful set must delete the older plain copy, so one key never sits in both
// places.
TEST_F(KeychainTest, WritingAValueRemovesTheLegacyCopy) {
    auto memory = std::make_shared<MemoryCredentialBackend>();
    Keychain::setBackend(memory);
    fnd::SettingsStore::standard().setString("ftpPassword", "legacy");
    ASSERT_TRUE(Keychain::set("ftpPassword", "new"));
    EXPECT_FALSE(fnd::SettingsStore::standard().contains("ftpPassword"));
    EXPECT_EQ(memory->items.value("ftpPassword"), "new");
}

// With the in-memory backend marked unavailable, get still answers a key that has a plain copy
// (1111). A key with no plain copy fails with an error that mentions "not available". A failing
// set returns false and fills the optional error string. The plain 1111 stays, because nothing
// took its place.
TEST_F(KeychainTest, AnUnreachableStoreIsAClearErrorAndKeepsTheLegacyCopy) {
    auto memory = std::make_shared<MemoryCredentialBackend>();
    memory->unavailable = true;
    Keychain::setBackend(memory);
    fnd::SettingsStore::standard().setString("MainPasscode", "1111");
    EXPECT_EQ(Keychain::get("MainPasscode").value.value_or(""), "1111")
        << "the earlier plain value is honoured";
    const auto r = Keychain::get("privateAccessPassword");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains("not available"));
    QString error;
    EXPECT_FALSE(Keychain::set("MainPasscode", "2222", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fnd::SettingsStore::standard().stringForKey("MainPasscode"), "1111");
}

// Runs in a child process whose session bus does not exist.
TEST_F(KeychainTest, NoSecretServiceGivesAnError) {
    // The same test binary plays two roles. With the marker variable set, it is the child and runs
    // the checks against a bus it cannot reach. Otherwise it launches itself, filtered to this one
    // test.
    if (qEnvironmentVariableIsSet("PAGEWICK_CHILD_NO_BUS")) {
        const auto r = Keychain::get("MainPasscode");
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(Keychain::set("MainPasscode", "1"));
        return;
    }
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("PAGEWICK_CHILD_NO_BUS", "1");
    // The bus address names a socket path that does not exist, so every session bus connection
    // fails. DISPLAY is removed as well, leaving the child no display session to fall back on.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pagewick-bus");
    env.remove("DISPLAY");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KeychainTest.NoSecretServiceGivesAnError"});
    // The child's exit code carries its gtest result. A child that runs longer than 60 seconds
    // fails the parent instead of blocking it. Its output is shown only when the check fails.
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

// Passing a callback makes set, get and remove return at once. pendingCount shows that requests
// are still waiting, and waitForCredentials runs the event loop until they are answered. The get
// was queued after the set, and the test relies on it seeing "async value".
TEST_F(KeychainTest, AsynchronousCallsAnswerThroughTheEventLoop) {
    // Both strings start as "unset", so an empty string after the wait proves the callback ran and
    // reported success.
    QString setError = "unset", removeError = "unset";
    std::optional<Keychain::Result> got;
    Keychain::set("ftpPassword", "async value", nullptr, [&](const QString& e) { setError = e; });
    Keychain::get("ftpPassword", nullptr, [&](const Keychain::Result& r) { got = r; });
    EXPECT_GT(Keychain::pendingCount(), 0) << "nothing waits for the answer";
    ASSERT_TRUE(waitForCredentials());
    EXPECT_TRUE(setError.isEmpty()) << setError.toStdString();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->value.value_or(""), "async value");

    // An answer for an owner that is gone is dropped.
    bool answered = false;
    {
        // The owner is destroyed at the end of this block, before the loop runs. Its answer must
        // therefore be dropped, and the callback is never called.
        QObject owner;
        Keychain::get("ftpPassword", &owner, [&](const Keychain::Result&) { answered = true; });
    }
    Keychain::remove("ftpPassword", nullptr, [&](const QString& e) { removeError = e; });
    ASSERT_TRUE(waitForCredentials());
    EXPECT_FALSE(answered);
    EXPECT_TRUE(removeError.isEmpty());
    EXPECT_FALSE(Keychain::get("ftpPassword").value.has_value());
}

// Even with the store unreachable, the asynchronous get answers a plain copy before it returns:
// got is checked with no event-loop wait. The plain key stays until the store can take it. The
// next get, made once the backend is available, writes 1111 into the store and removes the plain
// key.
TEST_F(KeychainTest, AnUnreachableStoreStillAnswersTheEarlierPlainValue) {
    auto memory = std::make_shared<MemoryCredentialBackend>();
    memory->unavailable = true;
    Keychain::setBackend(memory);
    fnd::SettingsStore::standard().setString("MainPasscode", "1111");
    std::optional<Keychain::Result> got;
    Keychain::get("MainPasscode", nullptr, [&](const Keychain::Result& r) { got = r; });
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->value.value_or(""), "1111");
    EXPECT_TRUE(fnd::SettingsStore::standard().contains("MainPasscode"))
        << "moved only once the store answers";
    memory->unavailable = false;
    Keychain::get("MainPasscode", nullptr, [&](const Keychain::Result& r) { got = r; });
    EXPECT_EQ(memory->items.value("MainPasscode"), "1111");
    EXPECT_FALSE(fnd::SettingsStore::standard().contains("MainPasscode"));
}

// A keyring that is locked is not one that lost the item: runs in a child process with its
// own bus and keyring, which it locks.
TEST_F(KeychainTest, ALockedKeyringIsAnErrorAndNotAMissingItem) {
    // Child role. Before anything is locked, it stores MainPasscode, which also proves the new
    // keyring is open. It then shows that an absent item reads as ok with no error.
    if (qEnvironmentVariableIsSet("PAGEWICK_CHILD_LOCKED_KEYRING")) {
        QString why;
        ASSERT_TRUE(Keychain::set("MainPasscode", "2468", &why)) << why.toStdString();
        EXPECT_TRUE(Keychain::get("ftpPassword").ok()) << "an absent item is no error";
        // Locks the default collection directly through libsecret, bypassing Keychain, so the next
        // reads meet a locked keyring rather than a missing item. secret_service_lock_sync must
        // report exactly one object locked. The list and both GObjects are released afterwards.
        GError* err = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &err);
        ASSERT_NE(service, nullptr);
        SecretCollection* keyring =
            secret_collection_for_alias_sync(service, "default", SECRET_COLLECTION_NONE, nullptr, &err);
        ASSERT_NE(keyring, nullptr);
        GList* toLock = g_list_append(nullptr, keyring);
        ASSERT_EQ(secret_service_lock_sync(service, toLock, nullptr, nullptr, &err), 1);
        g_list_free(toLock);
        g_object_unref(keyring);
        g_object_unref(service);

        // Both the blocking and the callback form must report an error that mentions "locked". An
        // absent item still reads as ok. Callers can thus tell a keyring they cannot open from one
        // that simply lacks the key.
        const auto blocking = Keychain::get("MainPasscode");
        EXPECT_FALSE(blocking.ok());
        EXPECT_TRUE(blocking.error.contains("locked")) << blocking.error.toStdString();
        std::optional<Keychain::Result> answered;
        Keychain::get("MainPasscode", nullptr, [&](const Keychain::Result& r) { answered = r; });
        ASSERT_TRUE(waitForCredentials());
        ASSERT_TRUE(answered.has_value());
        EXPECT_TRUE(answered->error.contains("locked")) << answered->error.toStdString();
        EXPECT_TRUE(Keychain::get("ftpPassword").ok()) << "still no error for an absent item";
        return;
    }
    // Parent role. Builds a private session in a scratch directory with its own home, data and
    // runtime folders, so the keyring it creates and locks is separate from the session's own. The
    // runtime folder is made owner-only, as the XDG base directory rules require of a runtime
    // directory.
    QTemporaryDir scratch;
    for (const char* dir : {"home", "data", "run"})
        ASSERT_TRUE(QDir().mkpath(scratch.path() + "/" + dir));
    QFile::setPermissions(scratch.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", scratch.path() + "/home");
    env.insert("XDG_DATA_HOME", scratch.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", scratch.path() + "/run");
    env.remove("GNOME_KEYRING_CONTROL"); // else the new keyring hands over to the running one
    QProcess bus;
    bus.setProcessEnvironment(env);
    // With --print-address=1, dbus-daemon writes its address on its first output line. That line
    // is read once the daemon is ready, and every later process is pointed at that bus.
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.readLine()).trimmed());
    // The keyring answers once its launcher has returned (it ends with the bus).
    QProcess keyring;
    keyring.setProcessEnvironment(env);
    // With --unlock, the daemon reads the unlock password from standard input. Closing the write
    // channel ends that input. The wait covers the launcher returning, after which the keyring
    // answers on the private bus.
    keyring.start("gnome-keyring-daemon", {"--unlock", "--components=secrets"});
    ASSERT_TRUE(keyring.waitForStarted());
    keyring.write("pagewick-test-unlock\n");
    keyring.closeWriteChannel();
    ASSERT_TRUE(keyring.waitForFinished(20000));
    QProcess child;
    env.insert("PAGEWICK_CHILD_LOCKED_KEYRING", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KeychainTest.ALockedKeyringIsAnErrorAndNotAMissingItem"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // Besides the exit code, the output must report one passed test. A gtest filter that matched
    // nothing would also exit with 0.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    bus.kill();
    bus.waitForFinished();
}
