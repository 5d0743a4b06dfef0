#include "played_time.h"

namespace host {

void PlayedTime::follow(const pc::Machine& machine)
{
    const auto now = std::chrono::steady_clock::now();
    if (!started_ && !machine.virtual_time()) {
        started_ = true;
        real_start_ = paused_since_ = now;
        emulated_start_ns_ = machine.now();
    }
    if (started_ && machine.paused() != paused_) {
        paused_ = !paused_;
        if (paused_)
            paused_since_ = now;
        else
            paused_total_ += now - paused_since_;
    }
}

void PlayedTime::stop(const pc::Machine& machine)
{
    if (stopped_ || !started_)
        return;
    follow(machine);
    const auto now = std::chrono::steady_clock::now();
    if (paused_)
        paused_total_ += now - paused_since_;
    real_s_ = std::chrono::duration<double>(now - real_start_ - paused_total_).count();
    emulated_s_ = pc::seconds_from_ns(machine.now() - emulated_start_ns_);
    stopped_ = true;
}

}  // namespace host
