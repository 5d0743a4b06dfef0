#include "machine/real_time_controls.h"

#include "vga/vga_timing.h"

namespace pc {

void RealTimeControls::step_frame()
{
    if (clock_ != nullptr)
        clock_->run_to(vga_sync_start_of_frame(vga_frames_synced_by(clock_->now())));
}

}  // namespace pc
