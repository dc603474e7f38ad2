/*
 * Keeps one shared controller with a job's printInfo and printingItem; presenting runs the
 * installed backend, or by default a print dialog that, once accepted, draws the image onto one
 * page. The result always reaches the completion, if there is one, as a success flag and an error
 * message.
 */
#include "print/PrintController.h"

#include "ui/BarButtonItem.h"
#include "ui/Window.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace print {

namespace {
// A function-local static: an empty Backend means the default print dialog is used.
PrintController::Backend& backendSlot() {
    static PrintController::Backend backend;
    return backend;
}
} // namespace

PrintController& PrintController::sharedPrintController() {
    static PrintController controller;
    return controller;
}

void PrintController::setBackend(Backend backend) {
    backendSlot() = std::move(backend);
}

// The animated flag has no effect.
void PrintController::presentAnimated(bool, Completion completion) {
    if (backendSlot())
        backendSlot()(*this, std::move(completion));
    else
        printWithDialog(*this, std::move(completion));
}

// The bar item and the animated flag are ignored; this is presentAnimated.
void PrintController::presentFromBarButtonItem(ui::BarButtonItem*, bool animated, Completion completion) {
    presentAnimated(animated, std::move(completion));
}

void PrintController::printWithDialog(const PrintController& controller, Completion completion) {
    if (controller.printingItem.isNull()) {
        if (completion)
            completion(false, QStringLiteral("There is nothing to print."));
        return;
    }
    // Shared ownership keeps the printer alive for the dialog's finished handler after this
    // function returns; the dialog holds only a raw pointer.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(controller.printInfo.jobName);
    if (controller.printInfo.outputType == PrintInfo::OutputType::Grayscale)
        printer->setColorMode(QPrinter::GrayScale);
    auto* dialog = new QPrintDialog(printer.get(), ui::Window::keyWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The image is captured by value, so later changes to printingItem do not change this job.
    const QImage image = controller.printingItem;
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, image, completion](int result) {
        // Cancelling reports failure with an empty error message.
        if (result != QDialog::Accepted) {
            if (completion)
                completion(false, {});
            return;
        }
        QPainter painter;
        if (!painter.begin(printer.get())) {
            if (completion)
                completion(false, QStringLiteral("The printer could not be started."));
            return;
        }
        const QRect page = painter.viewport();
        // Scales to fit the page while keeping the aspect ratio, centred horizontally and
        // top-aligned: 1000×500 on a 4000×6000 page becomes 4000×2000 at x offset 0, and 500×1000
        // becomes 3000×6000 at x offset 500.
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft() + QPoint((page.width() - size.width()) / 2, 0), size), image);
        const bool ok = painter.end();
        if (completion)
            completion(ok, ok ? QString() : QStringLiteral("The page could not be sent to the printer."));
    });
    // open() returns at once; the completion runs later, from the finished handler, when the
    // dialog closes.
    dialog->open();
}

} // namespace print
