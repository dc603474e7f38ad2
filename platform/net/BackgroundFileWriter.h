#pragma once
#include <QtGlobal>

#include <functional>
#include <memory>

namespace net {

// Writes one open file on a thread of its own from the pieces it is handed, so the caller
// (the GUI thread) never waits on the disk. Pieces wait in a queue; what is not yet written
// is counted, and the caller holds back (suspends its source) while that is over
// `kBacklogBytes`. The writer tells through the wake-up callback, on its own thread, when the
// backlog has shrunk again or everything is written, whichever the caller asked to hear of.
class BackgroundFileWriter {
  public:
    static constexpr qint64 kBacklogBytes = 8 * 1024 * 1024;

    // Takes the descriptor; it is closed when writing ends or is given up.
    explicit BackgroundFileWriter(int fd);
    // Gives up what is not written yet without waiting; the descriptor is closed by the thread.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Called on the writer's thread; it must only post to the caller's thread.
    void setWakeUp(std::function<void()> wakeUp);

    // Copies the bytes; false once a write has failed (nothing more is written then).
    bool append(const char* data, qsizetype size);
    bool isBacklogged() const;
    // True when the caller should wait: the wake-up then comes once the backlog has shrunk.
    bool wakeWhenRoom();
    // Ends the input. True when the caller should wait: the wake-up then comes once every
    // byte is written and the file is closed.
    bool wakeWhenWritten();
    // Ends the input, waits for the last bytes and closes the file; true when all was written.
    bool finish();

  private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace net
