#pragma once
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

// The median wall time of `runs` calls of `f`, in seconds.
template <typename F> double medianSeconds(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
