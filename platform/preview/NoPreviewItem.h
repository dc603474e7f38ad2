#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

namespace preview {

// The page for files the previewer does not show: the file's name, kind and size,
// "No preview available", and an "Open With…" button that hands the file to the desktop.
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

  private:
    QString m_path;
    QLabel* m_name;
    QLabel* m_detail;
    QLabel* m_message;
    QPushButton* m_openWith;
};

} // namespace preview
