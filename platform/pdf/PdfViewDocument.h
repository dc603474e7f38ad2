#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QPdfDocument;

namespace pdf {

// One PDF file opened through QtPdf. The lock test of the library and the viewer
// use this same class, so they can never disagree about a file.
// A file that cannot be read as a PDF (missing, corrupt, not a PDF) counts as locked
// and no password unlocks it.
class PdfViewDocument : public QObject {
    Q_OBJECT
  public:
    explicit PdfViewDocument(const QString& path, QObject* parent = nullptr);
    ~PdfViewDocument() override;

    QString path() const { return m_path; }
    // The file's name without its folder, for titles.
    QString displayName() const;

    // True until the document is open: a password is needed, or the file is unreadable.
    bool isLocked() const { return !m_open; }
    // True when the file is a PDF that only waits for its password.
    bool needsPassword() const { return m_needsPassword; }
    // Tries `password` (any Unicode text; QtPdf hands it on as UTF-8). An already open
    // document answers true. Malformed text counts as a wrong password.
    bool unlock(const QString& password);

    int pageCount() const;
    // The QtPdf document for models and rendering; valid for the life of this object.
    QPdfDocument* document() const { return m_doc.get(); }

    // The library's lock test: true when `path` cannot be opened without a password
    // or is not a readable PDF.
    static bool isLockedFile(const QString& path);

  signals:
    void unlocked();

  private:
    void open(const QString& password);

    QString m_path;
    std::unique_ptr<QPdfDocument> m_doc;
    bool m_open = false;
    bool m_needsPassword = false;
};

} // namespace pdf
