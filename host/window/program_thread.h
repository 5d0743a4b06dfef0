#pragma once
// The program on a thread of its own, on the window's machine. Destroying it stops the machine
// and waits for the thread, so that nothing of the run outlives the window.

#include <atomic>
#include <exception>
#include <thread>

#include <SDL_events.h>

#include "frame_exchange.h"
#include "machine/machine.h"
#include "run/run.h"

namespace host {

class ProgramThread {
public:
    // wake_event is pushed on SDL's queue when the program has finished.
    ProgramThread(pc::Machine& machine, FrameExchange& exchange, const ProgramMain& main, Uint32 wake_event);
    ~ProgramThread();
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    bool finished() const { return finished_; }
    // Once finished: the program's status or why the machine stopped it, and the fault, if any.
    const ProgramOutcome& outcome() const { return outcome_; }
    std::exception_ptr fault() const { return fault_; }

private:
    void run(FrameExchange& exchange, const ProgramMain& main, Uint32 wake_event);

    pc::Machine& machine_;
    ProgramOutcome outcome_;
    std::exception_ptr fault_;
    std::atomic<bool> finished_{false};
    std::thread thread_;  // last: it starts once the members above exist
};

}  // namespace host
