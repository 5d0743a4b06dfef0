#include "machine/real_time_controls.h"

namespace pc {

void RealTimeControls::step_frame()
{
    if (clock_ != nullptr)
        clock_->run_to(next_sync_ns_.load(std::memory_order_relaxed));
}

}  // namespace pc
