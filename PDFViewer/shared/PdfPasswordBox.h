#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

namespace ui {
class Button;
class TextField;
} // namespace ui

// The box asking for a password (a PDF's, or the private folder's for a note), laid over a
// list: a drawn card with a secure field and invisible OK and Cancel buttons over the card's
// own button images. The rest of the host is dimmed and takes no taps. The card stays centred
// on its host: near the top on a phone, in the middle on a tablet.
class PdfPasswordBox : public QWidget {
    Q_OBJECT
  public:
    static constexpr QSize kSize{285, 220};

    explicit PdfPasswordBox(QWidget* host);

    QPointer<ui::TextField> passwordTxtField;
    ui::Button* okButton() const { return m_ok; }
    QWidget* card() const { return m_card; }
    ui::Button* cancelButton() const { return m_cancel; }

    std::function<void()> onOk;
    std::function<void()> onCancel;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void place();

    QWidget* m_card = nullptr;
    ui::Button* m_ok = nullptr;
    ui::Button* m_cancel = nullptr;
};
