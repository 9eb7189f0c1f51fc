// Indexing and live-update threads are detached and may still run while the process exits.
// Each stretch in which such a thread changes the index or the last error holds an ExitGate;
// at exit the gate closes and waits for the stretches in progress, so that the runtime never
// destroys the index under a writer.
#pragma once

namespace kavo {

class ExitGate {
public:
    ExitGate();
    ~ExitGate();
    ExitGate(const ExitGate&) = delete;
    ExitGate& operator=(const ExitGate&) = delete;
    // False once the process has begun to exit: the stretch must not start.
    bool open() const { return open_; }

private:
    bool open_;
};

// Arms the closing at exit; called before the first thread that needs a gate starts.
void arm_exit_gate();

}  // namespace kavo
