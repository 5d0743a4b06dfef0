// The window front end: the emulated PC in an SDL2 window, on real time.
//
// The program runs on a thread of its own, on a machine on real time, so that its busy waits
// sleep and its frames come at the VGA's 70.086 Hz. At each vertical sync the machine hands the
// scanned-out picture to the frame exchange; the window's session (window_session.h) shows it and
// takes the keys: the window's own controls (window_keys.h) and, for the emulated keyboard, every
// other key. A seek starts the program again in a fresh process, replaying the run on virtual
// time up to the moment with the keys typed so far (window/restart.h). Keys typed while the clock stands still reach the emulated keyboard when it runs
// again, so nothing the program sees changes during a pause.

#include "png/picture_files.h"
#include "start/front_end.h"
#include "window/restart.h"
#include "window_session.h"

namespace host {

int play_in_window(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    std::optional<RestartRequest> restart;
    int status = 0;
    {
        // Every output is opened before the window, and outlives the machine.
        RunSkeleton run(options, program, write_picture_png);
        WindowSession session(options, program, run);
        status = session.play(main);
        restart = session.restart();
    }
    // A seek: the window and the outputs are gone; the program starts again (start_program.cpp).
    if (restart)
        throw *restart;
    return status;
}

}  // namespace host

// The window module's entry (choice/window_module.h), found by name when the module is loaded.
extern "C" int orbilo_play_in_window(const host::RunOptions& options, const host::ProgramInfo& program,
                                     const host::ProgramMain& main)
{
    return host::play_in_window(options, program, main);
}
