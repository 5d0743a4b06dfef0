#include "run.h"

#include <cstdio>

#include "picture_files.h"
#include "vga_timing.h"

namespace host {

RunSkeleton::RunSkeleton(const RunOptions& options, const ProgramInfo& program) : options_(options), program_(program)
{
    if (!options.png_at_end.empty())
        check_writable(options.png_at_end, "png");
}

void RunSkeleton::start(pc::Machine& machine) const
{
    for (const ScriptedKey& scripted : options_.keys) {
        const pc::Nanoseconds when = scripted.is_frame ? pc::vga_sync_start_of_frame(scripted.frame) : scripted.time_ns;
        machine.schedule_key(when, scripted.key);
    }
    for (const Snapshot& snapshot : options_.snapshots) {
        check_writable(snapshot.path, "png");
        machine.schedule(snapshot.time_ns, [&machine, path = snapshot.path] { write_picture_png(path, machine.scan_out()); });
    }
}

int RunSkeleton::finish(const pc::Machine& machine, const ProgramOutcome& outcome) const
{
    if (outcome.stopped && !outcome.status)
        report_stop(*outcome.stopped, options_, program_);
    if (!options_.png_at_end.empty())
        write_picture_png(options_.png_at_end, machine.scan_out());
    // A program that ended itself through DOS (INT 21h function 4Ch) gives its return code.
    if (!outcome.status && outcome.stopped && outcome.stopped->reason() == pc::StopReason::program_exit)
        return outcome.stopped->exit_code();
    return outcome.status.value_or(0);
}

void report_stop(const pc::MachineStopped& stop, const RunOptions& options, const ProgramInfo& program)
{
    switch (stop.reason()) {
    case pc::StopReason::time_limit:
        // The end of the span asked for is no surprise.
        if (options.record_to_ns && *options.record_to_ns <= options.run_for_ns.value_or(HeadlessDefaultRunForNs))
            break;
        std::fprintf(stderr, "%s: stopped after %.1f s of emulated time (--run-for)\n", program.name.c_str(),
                     pc::seconds_from_ns(options.run_for_ns.value_or(HeadlessDefaultRunForNs)));
        break;
    case pc::StopReason::no_more_keys:
        std::fprintf(stderr, "%s: the program waits for a key and no more are scripted (--keys); stopped\n",
                     program.name.c_str());
        break;
    case pc::StopReason::requested:
    case pc::StopReason::program_exit:  // INT 21h function 4Ch: the program ended itself
        break;
    }
}

}  // namespace host
