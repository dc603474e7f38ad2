/*
 * Tests how PdfViewDocument opens encrypted and unreadable PDFs. The fixture writes a three-page
 * text PDF and makes encrypted copies of it with chosen user and owner passwords. The tests check
 * isLocked, needsPassword, the static isLockedFile, unlock and pageCount, which stays 0 until the
 * document opens.
 */
#include "pdf/PdfViewDocument.h"
#include "support/PagewickTest.h"
#include "support/PdfFixtures.h"

#include <QFile>

using pdf::PdfViewDocument;

namespace {

class PdfViewDocumentTest : public PagewickTest {
  protected:
    QString plain() {
        const QString path = home() + "/plain.pdf";
        EXPECT_TRUE(PdfFixtures::writeTextPdf(path, {"one", "two", "three"}));
        return path;
    }
    // Each call rewrites plain.pdf and then encrypts it into a new file under the given name.
    QString locked(const QString& user, const QString& owner, const QString& name) {
        const QString path = home() + "/" + name;
        EXPECT_TRUE(PdfFixtures::encrypt(plain(), path, user, owner));
        return path;
    }
};

// Either the user or the owner password opens the file. Matching is exact, so case, accents and an
// empty string all fail. A lone surrogate cannot be encoded as valid UTF-8 and opens nothing.
TEST_F(PdfViewDocumentTest, PasswordsUnlockOnlyWithTheRightText) {
    const QString ascii = locked("secret", "master", "ascii.pdf");
    const QString unicode = locked(QString::fromUtf8("pässwörd✓"), "master", "unicode.pdf");
    struct Case {
        QString file;
        QString password;
        bool opens;
    } cases[] = {
        {ascii, "secret", true},
        {ascii, "master", true}, // the owner password opens too
        {ascii, "Secret", false},
        {ascii, "", false},
        {ascii, QString::fromUtf8("sécret"), false},
        {unicode, QString::fromUtf8("pässwörd✓"), true},
        {unicode, "passwort", false},
        {unicode, QString(QChar(0xD800)) + "x", false}, // lone surrogate: no valid UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        PdfViewDocument doc(c.file);
        EXPECT_TRUE(doc.isLocked());
        EXPECT_TRUE(doc.needsPassword());
        EXPECT_TRUE(PdfViewDocument::isLockedFile(c.file));
        EXPECT_EQ(doc.unlock(c.password), c.opens);
        EXPECT_EQ(doc.isLocked(), !c.opens);
        EXPECT_EQ(doc.pageCount(), c.opens ? 3 : 0);
    }
}

// Failed tries leave the document able to accept the right password. Once it is open, unlock
// returns true whatever it is given.
TEST_F(PdfViewDocumentTest, AWrongTryDoesNotSpoilTheNextOne) {
    PdfViewDocument doc(locked("secret", "master", "l.pdf"));
    EXPECT_FALSE(doc.unlock("nope"));
    EXPECT_FALSE(doc.unlock(""));
    EXPECT_TRUE(doc.unlock("secret"));
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_TRUE(doc.unlock("anything")); // already open
}

// Garbage, empty, truncated, header-only, missing and folder paths count as locked, but
// needsPassword is false. That tells them apart from encrypted files, and no password, even an
// empty one, opens them.
TEST_F(PdfViewDocumentTest, UnreadableFilesCountAsLockedAndNoPasswordOpensThem) {
    QByteArray valid;
    {
        QFile f(plain());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        valid = f.readAll();
    }
    const QString cases[] = {
        makeFile(home() + "/garbage.pdf", QByteArray("this is not a PDF at all\n").repeated(40)),
        makeFile(home() + "/empty.pdf", QByteArray()),
        makeFile(home() + "/truncated.pdf", valid.left(valid.size() / 3)),
        makeFile(home() + "/header-only.pdf", QByteArray("%PDF-1.7\n%%EOF\n")),
        home() + "/missing.pdf",
        makeFolder(home() + "/folder.pdf"),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(PdfViewDocument::isLockedFile(path));
        PdfViewDocument doc(path);
        EXPECT_TRUE(doc.isLocked());
        EXPECT_FALSE(doc.needsPassword());
        for (const QString& password : {QString(), QStringLiteral("secret"), QString::fromUtf8("ü")})
            EXPECT_FALSE(doc.unlock(password));
        EXPECT_EQ(doc.pageCount(), 0);
    }
}

// A file with only an owner password opens without asking, and unlock("") still reports success.
TEST_F(PdfViewDocumentTest, OpenFilesAreNotLocked) {
    const QString ownerOnly = locked("", "master", "owner-only.pdf");
    for (const QString& path : {plain(), ownerOnly}) {
        EXPECT_FALSE(PdfViewDocument::isLockedFile(path));
        PdfViewDocument doc(path);
        EXPECT_FALSE(doc.isLocked());
        EXPECT_EQ(doc.pageCount(), 3);
        EXPECT_TRUE(doc.unlock(""));
    }
}

} // namespace
