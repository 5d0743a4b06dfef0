#pragma once
// The program on a thread of its own, on the window's machine. Destroying it stops the machine
// and waits for the thread, so that nothing of the run outlives the window.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <SDL_events.h>

#include "frame_exchange.h"
#include "machine/machine.h"
#include "run/run_skeleton.h"

namespace host {

class ProgramThread {
public:
    // wake_event is pushed on SDL's queue when the program has finished.
    ProgramThread(pc::Machine& machine, FrameExchange& exchange, const ProgramMain& main, Uint32 wake_event);
    ~ProgramThread();
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    bool finished() const { return finished_; }
    // Asks the machine to stop the program and waits at most grace for its thread to end; false
    // when it has not (a program looping without a call to the PC cannot be stopped).
    bool stop_within(std::chrono::milliseconds grace);
    // Once finished: the program's status or why the machine stopped it, and the fault, if any.
    const ProgramOutcome& outcome() const { return outcome_; }
    std::exception_ptr fault() const { return fault_; }

private:
    void run(FrameExchange& exchange, const ProgramMain& main, Uint32 wake_event);

    pc::Machine& machine_;
    ProgramOutcome outcome_;
    std::exception_ptr fault_;
    std::atomic<bool> finished_{false};
    std::mutex finished_mutex_;
    std::condition_variable finished_signal_;
    std::thread thread_;  // last: it starts once the members above exist
};

}  // namespace host
