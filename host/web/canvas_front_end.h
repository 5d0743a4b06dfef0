#pragma once
// The page's front end: the emulated PC on a canvas.
//
// The machine runs on virtual time, as headless, and the front end paces it to the host's clock
// at each vertical sync: the program's busy waits move the emulated clock on at once, and the
// sync that ends a frame sleeps (giving the browser its turn) until that frame is due. So the
// page shows exactly the frames of a headless run, whatever the host's speed, and a pause, a tab
// in the background or a slow host only moves the frames later, never changes them. In the test
// mode (--virtual) nothing waits for the clock: the frames come as fast as the host can make
// them, with a turn for the browser every few milliseconds.

#include <optional>

#include "clock.h"
#include "options.h"
#include "runner.h"

namespace host {

struct CanvasOptions {
    bool virtual_time = false;                 // the test mode: as fast as the host allows
    std::optional<pc::Nanoseconds> pause_at_ns;  // pause at this emulated moment, showing it
};

// Runs main on the page's canvas. Returns the exit status once the program has ended (the page
// goes on showing its last screen); throws HostError on a host fault.
int run_canvas(const RunOptions& options, const CanvasOptions& page, const ProgramInfo& program,
               const ProgramMain& main);

}  // namespace host
