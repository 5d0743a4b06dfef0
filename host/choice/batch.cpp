// A batch tool's choice of front end: the bare machine on virtual time, with no window and no
// recorder. A program linked against this choice carries neither wing (nor SDL2, X11, libpng,
// giflib or OpenSSL), so it starts as quickly as a plain command does.

#include <cstdio>
#include <string>

#include "files/host_error.h"
#include "files/signal_cleanup.h"
#include "start/front_end.h"

namespace host {

void check_front_end_options(const RunOptions& options)
{
    // What only a window or a recorder does (the options table says which) is a bad option here,
    // named as it was given.
    for (const std::string& name : options.given)
        if (option_use(name) != OptionUse::machine)
            throw HostError(name + ": this program runs without a window and records nothing");
}

std::vector<KeyHelp> front_end_keys() { return {}; }

// No window here, so no seek.
std::string restart_program(const SplitArguments&, const RestartRequest&)
{
    return "this build has no window to seek in";
}

int play_in_chosen_front_end(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    const SignalCleanup cleanup(program.name);
    RunSkeleton run(options, program, nullptr);
    pc::Machine machine(headless_machine_config(options));
    pc::MachineBinding binding(machine);
    run.start(machine);
    return run.finish(machine, call_program(main));
}

}  // namespace host
