/*
 * Tests NameConfirmation::confirm, which takes a NameContext (mode, folders, the entry being
 * changed and the audio extension), the typed text and an existence probe. It returns an action,
 * the trimmed name, and either an alert title or the argument to hand on. The cases go through
 * each mode: blanks and clashes are refused, a rename keeps the old extension, the reserved
 * Private name is refused only in that exact case, and names that leave their folder are refused.
 * editableName and extensionOf split a stored name for the rename field.
 */
#include "shared/NameConfirmation.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "support/UiTest.h"

using fnd::Paths;
using Action = NameOutcome::Action;

namespace {
// Existence probe given to confirm, so clashes are judged against the real files made in SetUp.
const auto onDisk = [](const QString& path) { return fnd::FileOps::exists(path); };
// Localized lookup, so expected titles match whatever confirm returns for a key.
QString key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}
} // namespace

class NameConfirmationTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        docs = Paths::documents();
        other = makeFolder(docs + "/Other");
        makeFile(docs + "/Report.pdf");
        makeFile(docs + "/Plan.final.pdf");
        makeFolder(docs + "/Old");
        makeFolder(docs + "/Taken");
        makeFile(docs + "/Archive.zip");
        makeFile(docs + "/Take.caf");
        makeFile(docs + "/Note.txt");
        makeFolder(docs + "/.Private");
    }
    // Uses docs for both paths and caf as the recording extension. changing names the entry a
    // rename starts from.
    NameContext in(int mode, const QString& changing = {}) const {
        return NameContext{mode, docs, docs, changing, QStringLiteral("caf")};
    }
    QString docs, other;
};

TEST_F(NameConfirmationTest, DoneCasesPerMode) {
    const QString blank = key("Add_BlankNameAlert_title");
    const QString taken = key("Add_FileExistAlert_title");
    const QString invalid = key("Add_InvalidNameAlert_title");
    struct Case {
        NameContext context;
        QString text;
        Action action;
        QString alertOrArgument;
    };
    // Each variant moves one path: a zip into Other, a recording saved to Other, and a new folder
    // inside .Private. The clash check follows that path, so an existing name elsewhere is
    // accepted.
    NameContext elsewhere = in(NameConfirmation::ZipName);
    elsewhere.docPath = other;
    NameContext recordingElsewhere = in(NameConfirmation::Recording);
    recordingElsewhere.strFullPath = other;
    NameContext inPrivate = in(NameConfirmation::NewFolder);
    inPrivate.docPath = docs + "/.Private";

    // Rename (mode 1) refuses with the literal titles Error and Attention!, while other modes use
    // localized titles. A rename to the same base name only closes. Otherwise a rename hands on
    // the trimmed name plus the old extension, so Summary becomes Summary.pdf. Plan.final is
    // refused because its piece before the first dot matches.
    const std::vector<Case> cases = {
        {in(2), " \t  ", Action::Refuse, blank},
        {in(2), "  Report ", Action::HandOver, "Report"},
        {in(1, "Report.pdf"), "Report", Action::CloseOnly, ""},
        {in(1, "Report.pdf"), " Summary", Action::HandOver, "Summary.pdf"},
        {in(1, "Old"), "New", Action::HandOver, "New"},
        {in(1, "Plan.final.pdf"), "Plan.final", Action::Refuse, "Error"},
        {in(1, "Report.pdf"), "a/b", Action::Refuse, "Attention!"},
        {in(1, "Old"), "Private", Action::Refuse, "Error"},
        {in(1, "Old"), "private", Action::HandOver, "private"},
        {in(1, "Old"), "Taken", Action::Refuse, "Error"},
        {in(2), "Private", Action::Refuse, taken},
        {in(2), "private", Action::HandOver, "private"},
        {in(2), "Taken", Action::Refuse, taken},
        {in(2), "a/b", Action::HandOver, "a/b"},
        {inPrivate, "Inside", Action::HandOver, "Inside"},
        {in(6), "Archive", Action::Refuse, taken},
        {elsewhere, "Archive", Action::HandOver, "Archive"},
        {in(6), "Other/Packed", Action::Refuse, "Attention!"}, // the slash alert, before the prompt closes
        {in(4), "Take", Action::Refuse, taken},
        {recordingElsewhere, "Take", Action::HandOver, "Take"},
        {in(0), "Note", Action::Refuse, taken},
        {in(0), "Fresh", Action::HandOver, "Fresh"},
        {in(7), "Taken", Action::HandOver, "Taken"},
        {in(7), "Reports 2025", Action::HandOver, "Reports 2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1, \"%2\"").arg(c.context.mode).arg(c.text).toStdString());
        const NameOutcome out = NameConfirmation::confirm(c.context, c.text, onDisk);
        EXPECT_EQ(out.action, c.action);
        // name is the trimmed text for every action.
        EXPECT_EQ(out.name, NameConfirmation::trimmed(c.text));
        // A refusal is checked by its alert title, and any other action by the argument handed on.
        EXPECT_EQ(c.action == Action::Refuse ? out.alertTitle : out.argument, c.alertOrArgument);
    }
}

TEST_F(NameConfirmationTest, NamesNeverLeaveTheirFolderOrReachThePrivateFolder) {
    // The list holds relative steps, an absolute path, line breaks, NUL, the private folder and
    // empty or trailing segments.
    const QStringList escapes = {"../x",       "a/../../x", "/etc/x", "..",
                                 "a/./b",      "a\nb",      "a\rb",   QString("a") + QChar(0) + "b",
                                 ".Private/x", "a//b",      "a/"};
    for (int mode : {0, 1, 2, 4, 6}) {
        for (const QString& text : escapes) {
            SCOPED_TRACE(QStringLiteral("mode %1, \"%2\"").arg(mode).arg(text).toStdString());
            const NameOutcome out = NameConfirmation::confirm(in(mode, "Old"), text, onDisk);
            EXPECT_EQ(out.action, Action::Refuse);
            // Rename and zip answer a slash with their own alert, so the invalid-name title is
            // required only in other modes or for text without a slash.
            if ((mode != 1 && mode != 6) || !text.contains('/')) {
                EXPECT_EQ(out.alertTitle, key("Add_InvalidNameAlert_title"));
            }
        }
    }
    // A symlinked folder is followed before the check.
    QFile::link(QDir::tempPath(), docs + "/Outside");
    // Outside links to the temp directory, so Outside/x would resolve outside documents.
    EXPECT_EQ(NameConfirmation::confirm(in(2), "Outside/x", onDisk).action, Action::Refuse);

    // A server folder name is one path segment.
    for (const QString& text : {QString("a/b"), QString("x\r\nDELE y"), QString(".."), QString("a\tb")}) {
        // Mode 7 refuses a slash, CR LF, dot-dot and tab alike.
        EXPECT_EQ(NameConfirmation::confirm(in(7), text, onDisk).action, Action::Refuse)
            << text.toStdString();
    }
}

TEST_F(NameConfirmationTest, RenameShowsTheNameWithoutExtensionOrMoveMarker) {
    // Only the last extension and a leading movefile marker are dropped. A leading dot does not
    // start an extension.
    EXPECT_EQ(NameConfirmation::editableName("Plan.final.pdf"), "Plan.final");
    EXPECT_EQ(NameConfirmation::editableName("movefileReport.pdf"), "Report");
    EXPECT_EQ(NameConfirmation::editableName(".Private"), ".Private");
    EXPECT_EQ(NameConfirmation::extensionOf(".Private"), "");
    EXPECT_EQ(NameConfirmation::extensionOf("Plan.final.pdf"), "pdf");
}
