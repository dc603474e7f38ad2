#pragma once
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPdfView;

namespace pdf {
class PdfViewDocument;
}

namespace preview {

// A PDF as a scrolling column of pages. A locked document first asks for its password
// in place; a file that is not a readable PDF says so.
class PdfPreviewItem : public QWidget {
    Q_OBJECT
  public:
    explicit PdfPreviewItem(const QString& path, QWidget* parent = nullptr);
    ~PdfPreviewItem() override;

    pdf::PdfViewDocument& document() const { return *m_document; }
    bool isShowingPages() const;
    // The password form's action; answers whether it opened.
    bool unlock(const QString& password);
    QLineEdit* passwordField() const { return m_password; }
    QString message() const;

  private:
    void showPages();

    std::unique_ptr<pdf::PdfViewDocument> m_document;
    QPdfView* m_view = nullptr;
    QWidget* m_lockPage = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace preview
