#pragma once
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace preview {

// The page for files the previewer does not show: the file's name, kind and size,
// "No preview available", and an "Open With…" button that hands the file to the desktop.
// The icon stands above the texts, or beside them where the page is too low for that (a
// phone turned sideways).
class NoPreviewItem : public QWidget {
    Q_OBJECT
  public:
    explicit NoPreviewItem(const QString& path, QWidget* parent = nullptr);

    QString nameText() const;
    QString detailText() const;
    QPushButton* openWithButton() const { return m_openWith; }
    QString message() const;
    // The button's action: false when the desktop refused the file at once; a refusal that
    // comes once the opener has exited shows on the page with its reason.
    bool openWith();

    static QString kindOf(const QString& path);
    static QString sizeText(qint64 bytes);

    // The icon beside the texts rather than above them.
    bool isSideBySide() const;
    QWidget* icon() const { return m_icon; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void arrange();

    QString m_path;
    QString m_fileName;
    QWidget* m_icon = nullptr;
    QBoxLayout* m_arrangement = nullptr;
    QWidget* m_texts = nullptr;
    QLabel* m_name;
    QLabel* m_heading;
    QLabel* m_detail;
    QLabel* m_message;
    QPushButton* m_openWith;
};

} // namespace preview
