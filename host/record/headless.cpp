#include <unistd.h>

#include <cstdio>
#include <optional>

#include "start/front_end.h"
#include "png/picture_files.h"
#include "recording.h"

namespace host {

int play_headless(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main,
                  const std::function<void(pc::Machine&)>& inputs)
{
    // Every output is opened before the machine starts, and outlives it.
    RunSkeleton run(options, program, write_picture_png);
    std::optional<Recording> recording;
    if (Recording::requested(options))
        recording.emplace(options, ::isatty(STDERR_FILENO) == 1);
    pc::Machine machine(headless_machine_config(options));
    pc::MachineBinding binding(machine);
    // The recording hears the machine's speaker, and lets go of it before the machine goes.
    struct Detach {
        std::optional<Recording>& recording;
        ~Detach()
        {
            if (recording)
                recording->detach();
        }
    } detach{recording};
    run.start(machine);
    // Keys down and up of an earlier run (the window's seek hands them on), at their moments.
    for (const TypedKeyEvent& typed : options.window.typed_keys)
        machine.schedule(typed.time_ns, [&machine, typed] { machine.key_event(typed.usage, typed.pressed); });
    if (inputs)
        inputs(machine);
    if (recording) {
        recording->attach(machine);
        machine.add_frame_listener(&*recording);
    }
    const ProgramOutcome outcome = call_program([&] {
        const int status = main();
        if (recording)
            machine.wait_until(machine.now() + EndHoldNs);
        return status;
    });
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
