#include "program_thread.h"

#include <cstdio>

namespace host {

ProgramThread::ProgramThread(pc::Machine& machine, FrameExchange& exchange, const ProgramMain& main, Uint32 wake_event)
    : machine_(machine),
      thread_([this, &exchange, &main, wake_event] { run(exchange, main, wake_event); })
{}

ProgramThread::~ProgramThread()
{
    machine_.request_stop();
    thread_.join();
}

bool ProgramThread::stop_within(std::chrono::milliseconds grace)
{
    machine_.request_stop();
    std::unique_lock lock(finished_mutex_);
    return finished_signal_.wait_for(lock, grace, [this] { return finished_.load(); });
}

void ProgramThread::run(FrameExchange& exchange, const ProgramMain& main, Uint32 wake_event)
{
    pc::MachineBinding binding(machine_);
    try {
        outcome_.status = main();
    } catch (const pc::MachineStopped& stop) {
        outcome_.stopped = stop;
    } catch (...) {
        fault_ = std::current_exception();
    }
    std::fflush(stdout);
    // What the program did after the last vertical sync (the closing text) is on screen too.
    exchange.publish(machine_);
    {
        std::lock_guard lock(finished_mutex_);
        finished_ = true;
    }
    finished_signal_.notify_all();
    SDL_Event wake{};
    wake.type = wake_event;
    SDL_PushEvent(&wake);
}

}  // namespace host
