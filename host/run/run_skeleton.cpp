#include "run/run_skeleton.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/host_error.h"

namespace host {

ProgramOutcome call_program(const ProgramMain& main)
{
    ProgramOutcome outcome;
    try {
        outcome.status = main();
    } catch (const pc::MachineStopped& stop) {
        outcome.stopped = stop;
    }
    std::fflush(stdout);
    return outcome;
}

void StreamConsole::write(std::string_view text)
{
    // The host ends its lines with a line feed alone: a DOS line end (CR LF, as cprintf output has
    // it) goes out as that.
    std::string host_text(text);
    for (std::size_t at = host_text.find("\r\n"); at != std::string::npos; at = host_text.find("\r\n", at))
        host_text.erase(at, 1);
    errno = 0;
    const bool written =
        std::fwrite(host_text.data(), 1, host_text.size(), stream_) == host_text.size() && std::fflush(stream_) == 0;
    if (!written && error_ == 0)
        error_ = errno != 0 ? errno : EIO;
}

pc::MachineConfig headless_machine_config(const RunOptions& options)
{
    pc::MachineConfig config;
    config.time_of_day_ns = options.time_of_day_ns.value_or(HeadlessNoonNs);
    config.stop_at_ns = run_limit_ns(options);
    return config;
}

pc::Nanoseconds run_limit_ns(const RunOptions& options)
{
    // The ten-minute default stands in only for a limit nobody gave: --run-for or --to alone
    // sets the end, and with both the earlier one does.
    if (options.run_for_ns && options.record_to_ns)
        return std::min(*options.run_for_ns, *options.record_to_ns);
    return options.run_for_ns.value_or(options.record_to_ns.value_or(HeadlessDefaultRunForNs));
}

RunSkeleton::RunSkeleton(const RunOptions& options, const ProgramInfo& program, PictureWriter write_picture)
    : options_(options),
      program_(program),
      pictures_(options, write_picture),
      // A video or file on standard output leaves no room there for the program's console text.
      console_(writes_standard_output(options) ? stderr : stdout)
{
}

void RunSkeleton::start(pc::Machine& machine)
{
    if (program_.front_end)
        machine.attach_console(&console_);  // a batch program's verdicts are its own; the library's would repeat them
    schedule_key_script(machine, options_.keys);
    schedule_mouse_script(machine, options_.mouse);
    pictures_.schedule(machine);
}

void RunSkeleton::report_notices(const pc::Machine& machine) const
{
    if (notices_reported_)
        return;
    notices_reported_ = true;
    for (const pc::MachineLog::Notice& notice : machine.log().notices()) {
        std::fputs(notice.text.c_str(), stderr);
        if (notice.count > 1)
            std::fprintf(stderr, " (%llu times)", static_cast<unsigned long long>(notice.count));
        std::fputc('\n', stderr);
    }
}

void RunSkeleton::check_faults(const pc::Machine& machine) const
{
    report_notices(machine);
    if (const std::exception_ptr fault = machine.host_fault()) {
        try {
            std::rethrow_exception(fault);
        } catch (const pc::ProgramFault& program_fault) {
            // What the program did ends its run as a host fault does: the outputs are not completed.
            throw HostError(program_fault.what());
        }
    }
    if (const int error = console_.write_error(); error != 0)
        throw HostError(std::string("cannot write the program's text to standard output: ") + std::strerror(error));
}

int RunSkeleton::finish(const pc::Machine& machine, const ProgramOutcome& outcome)
{
    check_faults(machine);
    if (outcome.stopped && !outcome.status)
        report_stop(*outcome.stopped, options_, program_);
    pictures_.write_end(machine);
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
        if (options.record_to_ns && *options.record_to_ns == run_limit_ns(options))
            break;
        std::fprintf(stderr, "%s: stopped after %.1f s of emulated time (--run-for)\n", program.name.c_str(),
                     pc::seconds_from_ns(run_limit_ns(options)));
        break;
    case pc::StopReason::no_more_keys:
        std::fprintf(stderr, "%s: the program waits for a key and no more are scripted (--keys); stopped\n",
                     program.name.c_str());
        break;
    case pc::StopReason::requested:
    case pc::StopReason::host_fault:  // the fault itself is reported
    case pc::StopReason::program_exit:  // INT 21h function 4Ch: the program ended itself
        break;
    }
}

}  // namespace host
