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
    // A video or file on standard output leaves no room there for the program's console text.
    if (writes_standard_output(options))
        config.console_output = stderr;
    return config;
}

int run_headless(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    // Every output is opened before the machine starts, and outlives it.
    RunSkeleton run(options, program);
    std::optional<Recording> recording;
    if (Recording::requested(options))
        recording.emplace(options, ::isatty(STDERR_FILENO) == 1);
    pc::MachineConfig config = headless_machine_config(options);
    if (!program.front_end)
        config.console_output = nullptr;  // a batch program's verdicts are its own; the library's messages would repeat them
    pc::Machine machine(config);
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
    // A reader of the program's text that went away fails the run before its outputs complete.
    run.check_console(machine);
    if (recording) {
        machine.remove_frame_listener(&*recording);
        recording->finish();
    }
    return run.finish(machine, outcome);
}

}  // namespace host
