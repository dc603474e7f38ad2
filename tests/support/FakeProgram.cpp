/*
 * Writes a shell script into a temporary bin folder and puts that folder first on PATH. It points
 * FAKE_OUT at its out folder and puts both variables back on destruction.
 */
#include "support/FakeProgram.h"

#include <QDir>
#include <QFile>

FakeProgram::FakeProgram(const QString& name, const QByteArray& scriptBody)
    : m_oldPath(qgetenv("PATH")), m_oldOut(qgetenv("FAKE_OUT")) {
    const QString bin = m_dir.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QDir().mkpath(out());
    QFile script(bin + QLatin1Char('/') + name);
    if (script.open(QIODevice::WriteOnly)) {
        script.write("#!/bin/sh\n" + scriptBody + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin) + ':' + m_oldPath);
    qputenv("FAKE_OUT", QFile::encodeName(out()));
}

FakeProgram::~FakeProgram() {
    qputenv("PATH", m_oldPath);
    // A FAKE_OUT that was unset reads as empty and stays unset afterwards; one that was set to
    // empty also ends up unset.
    if (m_oldOut.isEmpty())
        qunsetenv("FAKE_OUT");
    else
        qputenv("FAKE_OUT", m_oldOut);
}
