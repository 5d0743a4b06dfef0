#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "front_end.h"
#include "recording.h"

namespace host {

pc::MachineConfig headless_machine_config(const RunOptions& options)
{
    pc::MachineConfig config;
    config.time_of_day_ns = options.time_of_day_ns.value_or(HeadlessNoonNs);
    config.stop_at_ns = std::min(options.run_for_ns.value_or(HeadlessDefaultRunForNs),
                                 options.record_to_ns.value_or(HeadlessDefaultRunForNs));
    return config;
}

int run_headless(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    // Every output is opened before the machine starts, and outlives it.
    RunSkeleton run(options, program);
    std::optional<Recording> recording;
    if (Recording::requested(options))
        recording.emplace(options, ::isatty(STDERR_FILENO) == 1);
    pc::Machine machine(headless_machine_config(options));
    pc::MachineBinding binding(machine);
    run.start(machine);
    if (recording)
        machine.add_frame_listener(&*recording);
    ProgramOutcome outcome;
    try {
        outcome.status = main();
        if (recording)
            machine.wait_until(machine.now() + EndHoldNs);
    } catch (const pc::MachineStopped& stop) {
        outcome.stopped = stop;
    }
    std::fflush(stdout);
    // A fault in a wait, or a reader of the program's text that went away, fails the run before
    // its outputs complete.
    run.check_faults(machine);
    if (recording) {
        machine.remove_frame_listener(&*recording);
        recording->finish();
    }
    return run.finish(machine, outcome);
}

}  // namespace host
