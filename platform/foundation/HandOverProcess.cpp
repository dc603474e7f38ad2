/*
 * Starts a program found on the search path, with no input and its output discarded, and reports
 * through a once-only reply either when it exits or when the grace timer fires, whichever comes
 * first. The process belongs to the application object, so it keeps running after the asking
 * object is gone, and it deletes itself once it has finished. The exit handler turns a crash, a
 * nonzero status or a failure to start into a readable reason.
 */
#include "foundation/HandOverProcess.h"

#include "foundation/RunLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

namespace fnd {

namespace {
// The last line the program wrote to its error output, if any.
QString lastErrorLine(QProcess& process) {
    const QStringList lines =
        QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}
} // namespace

void HandOverProcess::start(const QString& program, const QStringList& arguments, QObject* context,
                            Outcome outcome, Ended ended) {
    QPointer<QObject> guard(context);
    auto answer = std::make_shared<Outcome>(std::move(outcome));
    // std::exchange empties the shared slot on the first call, so the grace timer and the exit
    // handler together answer at most once, and not at all once the context is destroyed.
    const auto reply = [guard, answer](bool ok, const QString& reason) {
        if (auto fn = std::exchange(*answer, {}); fn && guard)
            fn(ok, reason);
    };
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        reply(false, QStringLiteral("\"%1\" is not installed on this computer.").arg(program));
        if (ended)
            ended(false);
        return;
    }
    // Owned by the application: it outlives the screen that asked, and goes when it exits.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(path);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Set by the grace timer; a program that exits with status 0 after that reports passedOn as
    // false.
    auto graceOver = std::make_shared<bool>(false);
    const auto finish = [process, reply, ended, graceOver](bool ok, const QString& reason) {
        RunLoop::cancel(process);
        reply(ok, reason);
        if (ended)
            ended(ok && !*graceOver);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, program, finish](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit) {
                             finish(false, QStringLiteral("\"%1\" stopped unexpectedly.").arg(program));
                             return;
                         }
                         if (code == 0) {
                             finish(true, {});
                             return;
                         }
                         // Example: status 2 with a last error line of "bad file" gives "\"prog\"
                         // ended with status 2: bad file."; with no error output the reason ends
                         // with a full stop.
                         const QString said = lastErrorLine(*process);
                         QString reason =
                             QStringLiteral("\"%1\" ended with status %2").arg(program).arg(code);
                         reason += said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said;
                         finish(false, reason);
                     });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, program, finish](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish(
                    false,
                    QStringLiteral("\"%1\" could not be started: %2").arg(program, process->errorString()));
        });
    RunLoop::after(process, kGrace, [reply, graceOver] {
        *graceOver = true;
        reply(true, {});
    });
    process->start();
}

} // namespace fnd
