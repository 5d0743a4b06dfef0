#include "run.h"

#include <cstdio>
#include <cstring>

#include "host_error.h"
#include "vga_timing.h"

namespace host {

RunSkeleton::RunSkeleton(const RunOptions& options, const ProgramInfo& program)
    : options_(options), program_(program), pictures_(options)
{
}

void RunSkeleton::start(pc::Machine& machine)
{
    for (const ScriptedKey& scripted : options_.keys) {
        const pc::Nanoseconds when = scripted.is_frame ? pc::vga_sync_start_of_frame(scripted.frame) : scripted.time_ns;
        machine.schedule_key(when, scripted.key);
    }
    pictures_.schedule(machine);
}

void RunSkeleton::check_console(const pc::Machine& machine) const
{
    if (const int error = machine.console().host_write_error(); error != 0)
        throw HostError(std::string("cannot write the program's text to standard output: ") + std::strerror(error));
}

int RunSkeleton::finish(const pc::Machine& machine, const ProgramOutcome& outcome)
{
    check_console(machine);
    if (outcome.stopped && !outcome.status)
        report_stop(*outcome.stopped, options_, program_);
    pictures_.write_end(machine.scan_out());
    int status = outcome.status.value_or(0);
    // A program that ended itself through DOS (INT 21h function 4Ch) gives its return code.
    if (!outcome.status && outcome.stopped && outcome.stopped->reason() == pc::StopReason::program_exit)
        status = outcome.stopped->exit_code();
    if (!pictures_.all_written(program_.name, machine.now()))
        return status != 0 ? status : 1;
    return status;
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
