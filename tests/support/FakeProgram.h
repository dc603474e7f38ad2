#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A stand-in for a desktop program (the opener, the mail program): a shell script of that name
// first on PATH while this object lives.
class FakeProgram {
  public:
    FakeProgram(const QString& name, const QByteArray& scriptBody);
    ~FakeProgram();
    FakeProgram(const FakeProgram&) = delete;
    FakeProgram& operator=(const FakeProgram&) = delete;

    // A folder the script may write into ($FAKE_OUT inside the script).
    QString out() const { return m_dir.path() + QStringLiteral("/out"); }

  private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    QByteArray m_oldOut;
};
