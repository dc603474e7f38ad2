/*
 * Wraps a QPdfDocument for one path. The constructor tries to open the file with no password, and
 * unlock retries with one only after the load reported a wrong password. m_open and
 * m_needsPassword record each outcome for isLocked, needsPassword and pageCount.
 */
#include "pdf/PdfViewDocument.h"

#include "foundation/FileOps.h"

#include <QFileInfo>
#include <QPdfDocument>

namespace pdf {

PdfViewDocument::PdfViewDocument(const QString& path, QObject* parent)
    : QObject(parent), m_path(path), m_doc(std::make_unique<QPdfDocument>(nullptr)) {
    open(QString());
}

PdfViewDocument::~PdfViewDocument() = default;

QString PdfViewDocument::displayName() const {
    return fnd::FileOps::lastPathComponent(m_path);
}

void PdfViewDocument::open(const QString& password) {
    // Closing first lets every attempt start from a fresh load.
    m_doc->close();
    m_doc->setPassword(password);
    // QtPdf reads directories and devices happily as "invalid"; only plain files are tried.
    if (!QFileInfo(m_path).isFile()) {
        m_open = false;
        m_needsPassword = false;
        return;
    }
    const QPdfDocument::Error error = m_doc->load(m_path);
    // A document counts as open only with no error and Ready status.
    m_open = error == QPdfDocument::Error::None && m_doc->status() == QPdfDocument::Status::Ready;
    m_needsPassword = error == QPdfDocument::Error::IncorrectPassword;
}

bool PdfViewDocument::unlock(const QString& password) {
    if (m_open)
        return true;
    if (!m_needsPassword || !password.isValidUtf16())
        return false;
    open(password);
    // The password stays only inside QtPdf's document, which needs it to keep reading.
    if (m_open)
        emit unlocked();
    else
        m_needsPassword = true;
    return m_open;
}

int PdfViewDocument::pageCount() const {
    return m_open ? m_doc->pageCount() : 0;
}

bool PdfViewDocument::isLockedFile(const QString& path) {
    // A temporary opened without a password answers the test, then is destroyed.
    return PdfViewDocument(path).isLocked();
}

} // namespace pdf
