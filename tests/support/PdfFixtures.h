#pragma once
#include <QString>
#include <QStringList>

// Test PDFs made on the spot: Qt writes plain ones, qpdf encrypts them, and a small
// hand-written file carries a table of contents.
struct PdfFixtures {
    // One page per entry, the text written large near the top.
    static bool writeTextPdf(const QString& path, const QStringList& pageTexts);
    // `pages` pages, each saying "Page N".
    static bool writeNumberedPdf(const QString& path, int pages);
    // AES-256 with a user and an owner password (the user one may be empty).
    static bool encrypt(const QString& in, const QString& out, const QString& userPassword,
                        const QString& ownerPassword);
    // Three pages; outline: "Introduction" (page 1), "Chapter One" (page 2) with the child
    // "Section 1.1" (page 3).
    static bool writeOutlinedPdf(const QString& path);
};
