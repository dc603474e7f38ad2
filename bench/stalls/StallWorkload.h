#pragma once
// One operation of the application, driven with a large input the way a user starts it, and
// the plain operation (a copy, a decode, a bare walk, curl) on the same input. Each workload
// lives in a source file of its own and registers itself; the runner gives each one a fresh
// application home in a process of its own.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class StallWorkload {
  public:
    virtual ~StallWorkload() = default;

    // The input, for the report ("a 2 GB file").
    virtual QString input() const = 0;
    // Makes the input; `scratch` is a fresh folder outside the application's home (which is
    // already set). False, with the reason on stderr, when it cannot.
    virtual bool prepare(const QString& scratch) = 0;
    // Starts the operation on the running event loop, as a tap or a hand-over does.
    virtual void start() = 0;
    // Whether the operation has delivered its outcome.
    virtual bool isDone() const = 0;
    // Whether that outcome is right; `why` says what is wrong when not.
    virtual bool succeeded(QString* why) const = 0;
    // What the plain operation is ("cp"), and the seconds it takes on the same input; -1 when
    // it failed.
    virtual QString plainName() const = 0;
    virtual double plain() = 0;
};

class StallWorkloads {
  public:
    using Maker = std::function<std::unique_ptr<StallWorkload>(bool quick)>;
    struct Entry {
        QString name;
        Maker make;
    };
    static std::vector<Entry>& all() {
        static std::vector<Entry> entries;
        return entries;
    }
};

// A workload's source file registers it with one of these at namespace scope.
struct StallWorkloadRegistration {
    StallWorkloadRegistration(const QString& name, StallWorkloads::Maker make) {
        StallWorkloads::all().push_back({name, std::move(make)});
    }
};
