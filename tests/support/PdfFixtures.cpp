/*
 * Builds PDF files for tests in three ways. QPdfWriter and QPainter draw plain text pages, and
 * writeNumberedPdf feeds them "Page N" texts. The external qpdf program encrypts an existing file.
 * writeOutlinedPdf assembles a small PDF by hand, object by object, with its cross-reference
 * table, so the file carries an outline that the Qt writer does not produce. Every function
 * reports success as a bool and creates the parent folders first.
 */
#include "support/PdfFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

bool PdfFixtures::writeTextPdf(const QString& path, const QStringList& pageTexts) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, so the text box (60,60)-(540,760) lies inside the
    // A4 page of about 595 by 842 points.
    writer.setResolution(72);
    QPainter painter(&writer);
    // An inactive painter means the writer could not begin, and nothing was drawn.
    if (!painter.isActive())
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    painter.setFont(font);
    for (int i = 0; i < pageTexts.size(); ++i) {
        // A new page is started before each page except the first, because the painter already
        // stands on page one.
        if (i > 0)
            writer.newPage();
        painter.drawText(QRect(60, 60, 480, 700), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         pageTexts[i]);
    }
    // The result of end() tells whether the file was finished.
    return painter.end();
}

bool PdfFixtures::writeNumberedPdf(const QString& path, int pages) {
    QStringList texts;
    // For example, pages=3 gives "Page 1", "Page 2" and "Page 3".
    for (int i = 1; i <= pages; ++i)
        texts << QStringLiteral("Page %1").arg(i);
    return writeTextPdf(path, texts);
}

bool PdfFixtures::encrypt(const QString& in, const QString& out, const QString& userPassword,
                          const QString& ownerPassword) {
    QProcess qpdf;
    // The arguments are the user password, the owner password and the key length 256, then "--"
    // ends the encryption options before the input and output files.
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), userPassword, ownerPassword,
                                        QStringLiteral("256"), QStringLiteral("--"), in, out});
    // True only when qpdf finished within 30 s, exited normally and returned 0. If qpdf could not
    // be started, waitForFinished is false.
    return qpdf.waitForFinished(30000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

bool PdfFixtures::writeOutlinedPdf(const QString& path) {
    // Objects 1-3 catalog, pages, outline root; 4-6 outline entries; 7 font; 8-10 pages; 11-13 contents.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R /PageMode /UseOutlines >>",
        "<< /Type /Pages /Kids [8 0 R 9 0 R 10 0 R] /Count 3 >>",
        "<< /Type /Outlines /First 4 0 R /Last 5 0 R /Count 3 >>",
        "<< /Title (Introduction) /Parent 3 0 R /Next 5 0 R /Dest [8 0 R /XYZ 0 842 0] >>",
        "<< /Title (Chapter One) /Parent 3 0 R /Prev 4 0 R /First 6 0 R /Last 6 0 R /Count 1 /Dest [9 0 R "
        "/XYZ 0 842 0] >>",
        "<< /Title (Section 1.1) /Parent 5 0 R /Dest [10 0 R /XYZ 0 842 0] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    const QList<QByteArray> texts = {"Introduction", "Chapter One", "Section 1.1"};
    // The page objects become objects 8, 9 and 10. Each uses font 7 and points at content object
    // 11+i.
    for (int i = 0; i < 3; ++i)
        objects << QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << "
                              "/F1 7 0 R >> >> "
                              "/Contents ") +
                       QByteArray::number(11 + i) + " 0 R >>";
    // These lines are repeated 4 times per page, giving 20 lines at an 18-point leading from
    // y=710. The last line sits at 710-19*18=368, above the bottom of the page.
    const QList<QByteArray> body = {
        "Every chapter of this guide starts on a page of its own.",
        "Documents are kept in folders of the library and open with a tap.",
        "Search finds words on every page; bookmarks mark the pages you need.",
        "The contents list shows the structure the author gave the document.",
        "Pages turn with a swipe, the arrow keys or the wheel of the mouse.",
    };
    for (const QByteArray& text : texts) {
        QByteArray stream = "BT /F1 28 Tf 60 760 Td (" + text + ") Tj ET\nBT /F1 13 Tf 18 TL 60 710 Td";
        for (int repeat = 0; repeat < 4; ++repeat)
            for (const QByteArray& line : body)
                stream += " (" + line + ") Tj T*";
        stream += " ET";
        // /Length must equal the stream's byte count, because readers take exactly that many bytes
        // after "stream".
        objects << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
                       "\nendstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is recorded before the object is appended; the xref table
        // needs these.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The section starts at object 0 with objects.size()+1 entries (14 here), and entry 0 is the
    // required free head.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte offset at which the xref section begins, as recorded before it was
    // written.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}
