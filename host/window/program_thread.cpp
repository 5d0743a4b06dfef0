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
    finished_ = true;
    SDL_Event wake{};
    wake.type = wake_event;
    SDL_PushEvent(&wake);
}

}  // namespace host
