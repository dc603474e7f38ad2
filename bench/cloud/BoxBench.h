#pragma once
#include <QString>

// The Box rows: a 1 GiB download and upload through the Box client and with curl against
// the fake Box server on its own thread. `work` holds "source.bin" (the file to upload).
// Prints the figures and two "ratio:" lines; false when the runs could not be made.
bool runBoxBench(const QString& work);
