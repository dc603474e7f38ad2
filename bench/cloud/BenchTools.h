#pragma once
#include <QString>
#include <QStringList>

// Shared pieces of the cloud benchmarks.
namespace bench {

constexpr qint64 kSize = 1024LL * 1024 * 1024;

qint64 residentBytes();
// A file of kSize bytes with a pattern that does not compress.
bool makeBigFile(const QString& path);
// Runs curl with these arguments; the seconds it took.
double runCurl(const QStringList& args);
void report(const char* what, double seconds);

} // namespace bench
