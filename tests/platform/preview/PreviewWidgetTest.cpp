/*
 * Exercises the file previewer: how a path is sorted into a kind of page, paging through a
 * list-backed source by actions, keys and a swipe, and each kind of page. SetUp swaps the desktop
 * opener for one that records each URL and answers with desktopAccepts, so hand-off is checked
 * without reaching the desktop. previewer() builds a fresh 768x1024 PreviewWidget over m_source,
 * and tests cast currentItemWidget() to the expected page type, where null means the wrong page
 * was chosen. Text, image, unknown, PDF and media pages are each tested for content, failure and
 * layout.
 */
#include "preview/PreviewWidget.h"
#include "foundation/UrlOpener.h"
#include "pdf/PdfViewDocument.h"
#include "preview/DesktopHandoff.h"
#include "preview/ImagePreviewItem.h"
#include "preview/MediaPreviewItem.h"
#include "preview/NoPreviewItem.h"

#include "preview/PdfPreviewItem.h"
#include "preview/PreviewDataSource.h"
#include "preview/PreviewKind.h"
#include "preview/TextPreviewItem.h"
#include "support/PagewickTest.h"
#include "support/PdfFixtures.h"
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

using namespace preview;

namespace {

class PreviewWidgetTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        // desktopAccepts is read at each call, so a test can flip it afterwards to have the
        // desktop refuse.
        fnd::UrlOpener::setOpener([this](const QUrl& url) {
            handedOver << url;
            return desktopAccepts;
        });
    }
    QString file(const QString& name, const QByteArray& content = "hello\n") {
        return makeFile(documents() + "/" + name, content);
    }
    // 600x400 near-white picture with nine bars standing on y 360; bar i is i*37%300+30 high, so
    // bar 8 is 326 high and starts at y 34, with three colours in turn.
    QString image(const QString& name) {
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(QColor(0xfa, 0xfa, 0xfa));
        QPainter painter(&img);
        const QColor bars[] = {QColor(0x1a, 0x6f, 0xd8), QColor(0x34, 0xc7, 0x59), QColor(0xff, 0x95, 0x00)};
        for (int i = 0; i < 9; ++i)
            painter.fillRect(40 + i * 60, 360 - (i * 37 % 300 + 30), 40, i * 37 % 300 + 30, bars[i % 3]);
        painter.end();
        const QString path = documents() + "/" + name;
        // With no format given, the suffix of the name picks the encoder, so c.png is written as
        // PNG.
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // Replaces any earlier widget; the start index is set before the data source is attached.
    PreviewWidget& previewer(const QStringList& paths, int index = 0) {
        m_source.paths = paths;
        m_widget = std::make_unique<PreviewWidget>();
        m_widget->resize(768, 1024);
        m_widget->setCurrentPreviewItemIndex(index);
        m_widget->setDataSource(&m_source);
        m_widget->show();
        return *m_widget;
    }

    QList<QUrl> handedOver;
    bool desktopAccepts = true;
    ListPreviewDataSource m_source;
    std::unique_ptr<PreviewWidget> m_widget;
};

TEST_F(PreviewWidgetTest, EachKindOfFileGoesToItsPage) {
    const QByteArray binary("\x00\x01\x02\xff\xfe binary\x00", 14);
    const struct {
        QString name;
        QByteArray content;
        PreviewKind kind;
    } cases[] = {
        {"Report.pdf", "", PreviewKind::Pdf},
        {"Photo.JPG", "", PreviewKind::Image},
        {"scan.tiff", "", PreviewKind::Image},
        {"notes.txt", "", PreviewKind::Text},
        {"README.md", "", PreviewKind::Text},
        {"table.csv", "", PreviewKind::Text},
        {"server.log", "", PreviewKind::Text},
        {"data.json", "", PreviewKind::Text},
        {"feed.xml", "", PreviewKind::Text},
        {"page.html", "", PreviewKind::Text},
        {"PAGE.HTM", "", PreviewKind::Text},
        {"drawing.svg", "", PreviewKind::Text},
        {"song.mp3", "", PreviewKind::Audio},
        {"memo.caf", "", PreviewKind::Audio},
        {"clip.mov", "", PreviewKind::Video},
        {"letter.docx", "", PreviewKind::None},
        {"sheet.xls", "", PreviewKind::None},
        {"archive.zip", "", PreviewKind::None},
        {"Makefile", "all:\n\tcc main.c\n", PreviewKind::Text},
        {"blob", binary, PreviewKind::None},
    };
    // Named files are written empty, so their kind comes from the name with case ignored
    // (Photo.JPG, PAGE.HTM); the two names without a suffix are told apart by content, text for
    // Makefile and none for the bytes with zeros.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(previewKindForPath(file(c.name, c.content)), c.kind);
    }

    // Things that are not plain files are never read: a pipe would block the previewer.
    const QString pipe = documents() + "/pipe.txt";
    // Opening a FIFO for reading waits for a writer, so classifying it must not read it; 0600
    // keeps it to the owner.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = makeFolder(documents() + "/Folder.pdf");
    for (const QString& path : {pipe, folder, documents() + "/missing.txt"})
        EXPECT_EQ(previewKindForPath(path), PreviewKind::None);
    auto& p = previewer({pipe});
    EXPECT_NE(qobject_cast<NoPreviewItem*>(p.currentItemWidget()), nullptr);
}

TEST_F(PreviewWidgetTest, PagesThroughTheDataSourceAndStopsAtTheEnds) {
    const QStringList paths = {file("a.txt"), file("b.docx"), image("c.png"), file("d.md")};
    auto& p = previewer(paths, 2);
    // The spy starts here, so the initial index of 2 is not counted.
    QSignalSpy changed(&p, &PreviewWidget::currentPreviewItemIndexChanged);
    EXPECT_EQ(p.currentPreviewItemIndex(), 2);
    EXPECT_EQ(p.title(), "c.png");
    EXPECT_NE(qobject_cast<ImagePreviewItem*>(p.currentItemWidget()), nullptr);

    p.nextAction()->trigger();
    EXPECT_EQ(p.currentItemPath(), paths[3]);
    // At the last item next is disabled and showNext leaves the index at 3.
    EXPECT_FALSE(p.nextAction()->isEnabled());
    p.showNext();
    EXPECT_EQ(p.currentPreviewItemIndex(), 3);

    // Two Left keys step back from 3 to 1, the docx with no preview.
    QTest::keyClick(&p, Qt::Key_Left);
    QTest::keyClick(&p, Qt::Key_Left);
    EXPECT_EQ(p.currentPreviewItemIndex(), 1);
    EXPECT_NE(qobject_cast<NoPreviewItem*>(p.currentItemWidget()), nullptr);
    p.previousAction()->trigger();
    EXPECT_EQ(p.currentPreviewItemIndex(), 0);
    EXPECT_FALSE(p.previousAction()->isEnabled());
    p.showPrevious();
    // Four changes: 2 to 3, 3 to 2, 2 to 1 and 1 to 0; the calls past either end emit nothing.
    EXPECT_EQ(changed.count(), 4);

    // A swipe to the left on a page without its own dragging shows the next item.
    p.setCurrentPreviewItemIndex(1);
    QWidget* page = p.currentItemWidget();
    // A drag from x 600 to x 300 goes 300 pixels left on the page for b.docx; the move is sent by
    // hand so it carries the held left button.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(600, 500));
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 505), page->mapToGlobal(QPointF(300, 505)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(300, 505));
    // Up to 2 seconds are allowed, since the change may land after the release returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.currentPreviewItemIndex() == 2; }, 2000));

    // The source shrinks: the index is clamped on reload; an empty source shows no item.
    m_source.paths = paths.mid(0, 2);
    p.reloadData();
    // Index 2 does not exist among two items, so it is clamped to the last, 1.
    EXPECT_EQ(p.currentPreviewItemIndex(), 1);
    m_source.paths.clear();
    p.reloadData();
    EXPECT_EQ(p.currentItemWidget(), nullptr);
    EXPECT_TRUE(p.title().isEmpty());

    QSignalSpy done(&p, &PreviewWidget::done);
    p.doneAction()->trigger();
    EXPECT_EQ(done.count(), 1);
}

TEST_F(PreviewWidgetTest, ImagesAreDecodedNoLargerThanAScreenNeeds) {
    QImage big(6000, 3000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    const QString path = documents() + "/big.png";
    ASSERT_TRUE(big.save(path));
    ImagePreviewItem item(path);
    // 6000x3000 comes out as 4096x2048, the 2:1 shape kept with 4096 on the long side.
    EXPECT_EQ(item.image().size(), QSize(4096, 2048));
    ImagePreviewItem broken(file("broken.jpg", "not a jpeg"));
    // Undecodable data gives an invalid item that still draws when grabbed.
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.grab().isNull());
}

TEST_F(PreviewWidgetTest, MarkupIsShownAsItsSourceText) {
    const QByteArray html =
        "<html><body onload=\"alert(1)\"><script>document.write('x')</script><b>Bold</b></body></html>";
    auto& p = previewer({file("page.html", html)});
    auto* text = qobject_cast<TextPreviewItem*>(p.currentItemWidget());
    ASSERT_NE(text, nullptr);
    // The text equals the bytes exactly, so the tags, script and handler are shown as characters
    // in a read-only editor.
    EXPECT_EQ(text->text(), QString::fromUtf8(html));
    EXPECT_TRUE(text->editor()->isReadOnly());
}

TEST_F(PreviewWidgetTest, TextIsDecodedSensiblyAndLongFilesAreCut) {
    const QByteArray utf16 = QByteArray("\xff\xfe", 2) + QByteArray("h\0i\0", 4);
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"caf\xc3\xa9", QString::fromUtf8("café")},
        {"\xef\xbb\xbf"
         "bom",
         "bom"},
        {utf16, "hi"},
        {"caf\xe9 latin", QString::fromLatin1("caf\xe9 latin")},
        {"ends mid \xe2\x82", "ends mid "},
    };
    // The cases are ASCII, UTF-8, a UTF-8 byte-order mark that is dropped, UTF-16 little-endian
    // after its mark, bytes invalid as UTF-8 read as Latin-1, and a cut-off multi-byte sequence at
    // the end that is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(TextPreviewItem::decode(c.bytes), c.text) << c.bytes.toHex().toStdString();

    // kMaxBytes + 100 bytes puts the file just over the limit.
    const QString big = file("huge.log", QByteArray(TextPreviewItem::kMaxBytes + 100, 'x'));
    TextPreviewItem item(big);
    EXPECT_TRUE(item.isTruncated());
    EXPECT_TRUE(item.text().startsWith(QString(1000, 'x')));
    // The shown text stays within kMaxBytes + 200 characters, so the tail past the limit was cut.
    EXPECT_LT(item.text().size(), TextPreviewItem::kMaxBytes + 200);
}

TEST_F(PreviewWidgetTest, UnknownFilesOfferOpenWithThroughTheDesktop) {
    const QString path = file("Quarterly Plan.docx", QByteArray(2048, 'z'));
    auto& p = previewer({path});
    auto* page = qobject_cast<NoPreviewItem*>(p.currentItemWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nameText(), "Quarterly Plan.docx");
    // The 2048-byte file shows as 2.0 kB, and the spaces around the middle dot are part of the
    // expected text.
    EXPECT_EQ(page->detailText(), QString::fromUtf8("Text document  ·  2.0 kB"));
    // kindOf ignores suffix case, and a name without a suffix is a Document.
    EXPECT_EQ(NoPreviewItem::kindOf("/x/Backup.tar.GZ"), "Archive");
    EXPECT_EQ(NoPreviewItem::kindOf("/x/model.stl"), "STL file");
    EXPECT_EQ(NoPreviewItem::kindOf("/x/LICENSE"), "Document");

    // The click hands over one file URL for the exact path, and an accepting opener leaves no
    // message.
    page->openWithButton()->click();
    ASSERT_EQ(handedOver.size(), 1);
    EXPECT_EQ(handedOver[0], QUrl::fromLocalFile(path));
    EXPECT_TRUE(page->message().isEmpty());

    desktopAccepts = false;
    // With the opener refusing, openWith fails and explains on the page; this is the second
    // hand-over.
    EXPECT_FALSE(page->openWith());
    EXPECT_FALSE(page->message().isEmpty());

    // A file that vanished is never handed over.
    QFile::remove(path);
    // A removed file fails before the opener is called, so the count stays at 2.
    EXPECT_FALSE(page->openWith());
    EXPECT_EQ(handedOver.size(), 2);
    EXPECT_EQ(NoPreviewItem::sizeText(512), "512 bytes");

    // With hand-off switched off the page offers no way out and nothing is handed over.
    DesktopHandoff::setAllowed(false);
    const QString other = file("Other.docx");
    NoPreviewItem closed(other);
    // A page built after hand-off is switched off hides its button from the start.
    EXPECT_TRUE(closed.openWithButton()->isHidden());
    EXPECT_FALSE(closed.openWith());
    EXPECT_EQ(handedOver.size(), 2);
}

TEST_F(PreviewWidgetTest, TheNoPreviewPageFitsEverySizeWithoutOverlaps) {
    const QString path =
        file("A rather long name for a quarterly planning document.docx", QByteArray(2048, 'z'));
    NoPreviewItem page(path);
    page.show();
    // The previewer's area on the tablet and the phones, upright and turned.
    for (const QSize size : {QSize(768, 916), QSize(1024, 660), QSize(320, 372), QSize(480, 212),
                             QSize(320, 460), QSize(568, 212)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        page.resize(size);
        // Three rounds of posted layout requests let nested layouts settle before positions are
        // read.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Icon, button and every visible label are mapped to page coordinates; five parts means
        // three labels show at every size.
        QList<QRect> parts{
            QRect(page.icon()->mapTo(&page, QPoint(0, 0)), page.icon()->size()),
            QRect(page.openWithButton()->mapTo(&page, QPoint(0, 0)), page.openWithButton()->size())};
        for (QLabel* label : page.findChildren<QLabel*>()) {
            if (!label->isVisible())
                continue;
            parts << QRect(label->mapTo(&page, QPoint(0, 0)), label->size());
            // A label narrower than its size hint would cut its text.
            EXPECT_GE(label->width(), label->sizeHint().width()) << "whole: " << label->text().toStdString();
        }
        ASSERT_EQ(parts.size(), 5);
        for (int i = 0; i < parts.size(); ++i) {
            // Each part lies inside the page and no two intersect.
            EXPECT_TRUE(page.rect().contains(parts[i])) << i;
            for (int j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].intersects(parts[j])) << i << " over " << j;
        }
        // Side by side is expected exactly when the height is under 300, here the two 212-high
        // sizes.
        EXPECT_EQ(page.isSideBySide(), size.height() < 300);
    }
}

// Every test starts with hand-off allowed and an opener that lets nothing out; what a test
// installs or switches off goes with it.
class OutsideOpenerTest : public PagewickTest {};

TEST_F(OutsideOpenerTest, EachTestStartsWithHandOffAllowedAndNothingLeavingForTheDesktop) {
    EXPECT_TRUE(DesktopHandoff::isAllowed());
    const QString path = makeFile(documents() + "/Plan.docx", 10);
    // The default opener refuses both a local file and a web URL, though hand-off is allowed.
    EXPECT_FALSE(DesktopHandoff::open(path));
    EXPECT_FALSE(fnd::UrlOpener::open(QUrl("https://example.org/")));
}

TEST_F(PreviewWidgetTest, PdfPagesShowAndALockedOneAsksForItsPassword) {
    const QString plain = documents() + "/open.pdf";
    ASSERT_TRUE(PdfFixtures::writeTextPdf(plain, {"one", "two"}));
    const QString locked = documents() + "/locked.pdf";
    // The user password ends in a non-ASCII character, so "geheim" alone is wrong; the owner
    // password differs.
    ASSERT_TRUE(PdfFixtures::encrypt(plain, locked, QString::fromUtf8("geheim✓"), "owner"));
    // A PDF header with no body gives a file that cannot be opened.
    const QString corrupt = file("corrupt.pdf", "%PDF-1.4 nothing else");
    auto& p = previewer({plain, locked, corrupt});

    auto* first = qobject_cast<PdfPreviewItem*>(p.currentItemWidget());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isShowingPages());

    p.showNext();
    auto* second = qobject_cast<PdfPreviewItem*>(p.currentItemWidget());
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->isShowingPages());
    // An empty password asks for one; a wrong one asks the user to check it.
    EXPECT_FALSE(second->unlock(""));
    EXPECT_EQ(second->message(), "Please Enter Password");
    EXPECT_FALSE(second->unlock("geheim"));
    EXPECT_EQ(second->message(), "Please check the password.");
    second->passwordField()->setText(QString::fromUtf8("geheim✓"));
    // Return in the field submits the password, after which both pages show.
    QTest::keyClick(second->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(second->isShowingPages());
    EXPECT_EQ(second->document().pageCount(), 2);

    p.showNext();
    auto* third = qobject_cast<PdfPreviewItem*>(p.currentItemWidget());
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->isShowingPages());
    // A damaged file offers no password field and cannot be unlocked.
    EXPECT_EQ(third->passwordField(), nullptr);
    EXPECT_FALSE(third->unlock("anything"));
}

TEST_F(PreviewWidgetTest, MediaThatCannotPlayNeverBringsThePreviewerDown) {
    // An mp3 and an mp4 holding plain text and an empty wav; each is started, stopped and drawn
    // before moving on.
    auto& p = previewer({file("song.mp3", "not really audio"), file("clip.mp4", "not really video"),
                         makeFile(documents() + "/empty.wav", 0)});
    for (int i = 0; i < 3; ++i) {
        auto* media = qobject_cast<MediaPreviewItem*>(p.currentItemWidget());
        ASSERT_NE(media, nullptr);
        media->togglePlayback();
        // Pending events run between the toggles so the player's work on the bad file takes place
        // before it is stopped.
        QCoreApplication::processEvents();
        media->togglePlayback();
        EXPECT_FALSE(p.grab().isNull());
        p.showNext();
    }
}

// Grabs the previewer as a user sees it; PAGEWICK_SCREENSHOT_DIR keeps the pictures for a look.
TEST_F(PreviewWidgetTest, PagesDrawAtTabletSize) {
    const QString notes = file(
        "Meeting notes.txt", "Meeting notes — 14 March\n\n"
                             "Present: Ana, Bo, Chen, Dita\n\n"
                             "1. The library reads every file in the Documents folder and sorts it by name.\n"
                             "2. Previews open at once; long files show their beginning.\n"
                             "3. Nothing a document contains is ever run — HTML shows as its source.\n\n"
                             "Next meeting: Thursday, 10:00, room 4.\n");
    const QString unknown = file("Budget 2027.xlsx", QByteArray(48213, 'n'));
    const QString guide = documents() + "/Guide.pdf";
    ASSERT_TRUE(PdfFixtures::writeOutlinedPdf(guide));
    auto& p = previewer({notes, unknown, image("Chart.png"), guide});
    // Pictures are saved only when the variable names a folder.
    const QString dir = qEnvironmentVariable("PAGEWICK_SCREENSHOT_DIR");
    for (const QString& name : {QStringLiteral("preview-text"), QStringLiteral("preview-unknown"),
                                QStringLiteral("preview-image"), QStringLiteral("preview-pdf")}) {
        // The wait is spent only when pictures are kept, in 50 ms slices over 1.5 seconds.
        if (p.currentKind() == PreviewKind::Pdf && !dir.isEmpty()) {
            // The page column renders on its own schedule; give it a bounded moment.
            QElapsedTimer spin;
            spin.start();
            while (spin.elapsed() < 1500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        const QImage shot = p.grab().toImage();
        // The grab matches the 768x1024 the previewer was resized to.
        EXPECT_EQ(shot.size(), QSize(768, 1024));
        if (!dir.isEmpty())
            shot.save(dir + "/" + name + ".png");
        // Steps through the four files in the order of the names.
        p.showNext();
    }
}

} // namespace
