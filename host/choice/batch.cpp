// A batch tool's choice of front end: the bare machine on virtual time, with no window and no
// recorder. A program linked against this choice carries neither wing (nor SDL2, X11, libpng,
// giflib or OpenSSL), so it starts as quickly as a plain command does.

#include <cstdio>
#include <string>
#include <utility>

#include "start/front_end.h"
#include "files/host_error.h"
#include "files/signal_cleanup.h"

namespace host {

void check_front_end_options(const RunOptions& options)
{
    // What only a window or a recorder does is a bad option here, named as it was given.
    const WindowOptions window_defaults;
    const std::pair<bool, const char*> asked[] = {
        {!options.record_path.empty(), "--record"},
        {options.fps.has_value(), "--fps"},
        {!options.frame_hashes_path.empty(), "--frame-hashes"},
        {options.record_from_ns != 0, "--from"},
        {options.record_to_ns.has_value(), "--to"},
        {!options.png_at_end.empty(), "--png"},
        {!options.snapshots.empty(), "--snapshot"},
        {options.scale.has_value(), "--scale"},
        {options.window.fullscreen, "--fullscreen"},
        {options.window.square_pixels, "--square-pixels"},
        {options.window.filter != window_defaults.filter, "--filter"},
        {options.window.stats, "--stats"},
        {options.window.side_view, "--side-view"},
        {options.window.speed != window_defaults.speed, "--speed"},
        {options.window.start_at_ns != window_defaults.start_at_ns, "--start-at"},
    };
    for (const auto& [given, name] : asked)
        if (given)
            throw HostError(std::string(name) + ": this program runs without a window and records nothing");
}

std::vector<KeyHelp> front_end_keys() { return {}; }

int run_chosen_front_end(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    const SignalCleanup cleanup(program.name);
    RunSkeleton run(options, program, nullptr);
    pc::Machine machine(headless_machine_config(options));
    pc::MachineBinding binding(machine);
    run.start(machine);
    return run.finish(machine, run_program(main));
}

}  // namespace host
