#pragma once
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <deque>
#include <optional>

namespace widgets {

class ToastView;

// Short notices that show one at a time near the bottom of the display window
// and go away by themselves; posting never blocks. Timing runs on the run
// loop, so the virtual clock drives it in tests.
class ToastCenter {
  public:
    static ToastCenter& shared();

    void post(const QString& message, const QImage& image = {});

    // How long a notice stays, fades included; longer texts stay a little longer.
    static double secondsFor(const QString& message);
    // The pause between one notice going and the next appearing.
    static constexpr double kGapSeconds = 0.15;
    static constexpr double kFadeInSeconds = 0.2;
    static constexpr double kFadeOutSeconds = 0.3;

    // What is on screen now (empty when nothing), what waits, and every notice
    // that has appeared so far, in order.
    bool isShowing() const { return m_current.has_value(); }
    QString showing() const { return m_current ? m_current->text : QString(); }
    QStringList waiting() const;
    QStringList shownMessages() const { return m_shown; }
    const ToastView* toastView() const;

    // Forgets everything: queue, notice on screen and history.
    void reset();

  private:
    struct Notice {
        QString text;
        QImage image;
    };

    ToastCenter() = default;
    void showNext();
    void finishCurrent();
    void dropCurrent();
    void tickFade();

    std::deque<Notice> m_queue;
    std::optional<Notice> m_current;
    double m_shownAt = 0;
    QStringList m_shown;
    QPointer<ToastView> m_view;
    QObject m_clockOwner; // owner of this center's run-loop calls
};

} // namespace widgets
