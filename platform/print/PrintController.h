#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

namespace ui {
class BarButtonItem;
}

namespace print {

struct PrintInfo {
    enum class OutputType { General, Photo, Grayscale };
    OutputType outputType = OutputType::General;
    QString jobName;
};

// The shared print panel for one image: the print dialog, then the image scaled to the
// page. The completion reports whether it printed and, on failure, why.
class PrintController : public QObject {
    Q_OBJECT
  public:
    using Completion = std::function<void(bool completed, const QString& error)>;
    // What presenting does; tests replace it with a recorder.
    using Backend = std::function<void(const PrintController&, Completion)>;

    static PrintController& sharedPrintController();
    // nullptr restores the print dialog.
    static void setBackend(Backend backend);

    PrintInfo printInfo;
    QImage printingItem;

    void presentAnimated(bool animated, Completion completion);
    // On iPad the panel points at the item; elsewhere it shows by itself.
    void presentFromBarButtonItem(ui::BarButtonItem* item, bool animated, Completion completion);

  private:
    static void printWithDialog(const PrintController& controller, Completion completion);
};

} // namespace print
