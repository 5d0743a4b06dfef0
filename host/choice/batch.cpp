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
    const std::pair<bool, const char*> asked[] = {
        {!options.record_path.empty(), "--record"},
        {options.fps.has_value(), "--fps"},
        {!options.frame_hashes_path.empty(), "--frame-hashes"},
        {options.record_from_ns != 0, "--from"},
        {options.record_to_ns.has_value(), "--to"},
        {!options.png_at_end.empty(), "--png"},
        {!options.snapshots.empty(), "--snapshot"},
        {options.scale.has_value(), "--scale"},
        {options.window.square_pixels, "--square-pixels"},
    };
    const auto refuse = [](std::string_view name) {
        throw HostError(std::string(name) + ": this program runs without a window and records nothing");
    };
    for (const auto& [given, name] : asked)
        if (given)
            refuse(name);
    if (const std::vector<std::string_view> window = window_options_given(options); !window.empty())
        refuse(window.front());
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
