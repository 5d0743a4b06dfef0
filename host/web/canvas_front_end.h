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
//
// A seek is a new run from the start (the run is deterministic): --start-at says where to, and
// up to it the machine runs on virtual time with nothing shown or paced; the keys typed on the
// page before that moment (typedKeys, set by the page on the module) go in again at the emulated
// moments they went in before, so the run reaches the very state it had.
//
// The test mode is the page's own, set by its script (page.js) on the module: virtualTime, and
// pauseAt (a time as --run-for takes it) to pause at that emulated moment, showing it.

#include "options/options.h"
#include "run/run_skeleton.h"

namespace host {

// Runs main on the page's canvas. Once the program has ended the page goes on showing its last
// screen until it leaves the run (orbilo_page_leave); returns the exit status, and throws
// HostError on a host fault.
int run_canvas(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main);

}  // namespace host
