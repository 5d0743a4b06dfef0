#pragma once
// The run skeleton: what every run of a program does around its front end's own loop, whichever
// front end it is. Before the program: the options' pictures are opened (output_file.h), the
// console attached to the host's standard output (standard error while a recording or another
// output is written there; nothing for a batch program) and the options' keys and snapshots
// scheduled on the machine. After it: a fault of a wait or of the program's text checked, the
// machine's notices, a line on why it stopped early, if it did, the --png picture, a line for each
// snapshot that was never taken, and the exit status.

#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "machine/machine.h"
#include "options/options.h"
#include "run/picture_outputs.h"

namespace host {

// The program's own main; it returns its exit status, as a DOS program's main does.
using ProgramMain = std::function<int()>;

// How the program's run ended: it returned its status, or the machine stopped it.
struct ProgramOutcome {
    std::optional<int> status;
    std::optional<pc::MachineStopped> stopped;
};

// Runs the program's main on the bound machine to its return or to the machine's stop, and
// flushes what it printed on the host's standard output.
ProgramOutcome call_program(const ProgramMain& main);

// The console's standard output on a host stream.
class StreamConsole final : public pc::ConsoleSink {
public:
    explicit StreamConsole(std::FILE* stream) : stream_(stream) {}
    void write(std::string_view text) override;
    // The errno of the first write that failed (a closed pipe, a full disk), or 0.
    int write_error() const { return error_; }

private:
    std::FILE* stream_;
    int error_ = 0;
};

class RunSkeleton {
public:
    // Fails (HostError) before anything runs when an output of the options cannot be written.
    // Made before the machine, which must not outlive it. write_picture saves --png and the
    // snapshots; a front end that saves none passes nullptr.
    RunSkeleton(const RunOptions& options, const ProgramInfo& program, PictureWriter write_picture);

    // Attaches the console and schedules what the options ask of every front end (scripted keys,
    // snapshots).
    void start(pc::Machine& machine);
    // Throws the fault that stopped the run in a wait, if one did, or HostError when the program's
    // text could not be written to standard output (its reader went away), after the machine's
    // notices: a front end calls it before it completes its own outputs, so that a failed run
    // leaves nothing that looks complete.
    void check_faults(const pc::Machine& machine) const;
    // Checks for faults, reports the notices and an early stop, saves the --png picture and gives
    // the exit status: 1 when a snapshot was never taken.
    int finish(const pc::Machine& machine, const ProgramOutcome& outcome);

private:
    // The machine's notices on standard error, once, one line each with how often it came.
    void report_notices(const pc::Machine& machine) const;

    const RunOptions& options_;
    const ProgramInfo& program_;
    PictureOutputs pictures_;
    StreamConsole console_;
    mutable bool notices_reported_ = false;
};

// The machine of a run on virtual time (headless or batch): starting at noon unless --start-time
// says otherwise.
pc::MachineConfig headless_machine_config(const RunOptions& options);
// When a run on virtual time ends: --run-for or --to, the earlier of the two, else ten minutes.
pc::Nanoseconds run_limit_ns(const RunOptions& options);

// A run that ended early, as a line on standard error starting with the program's name; nothing
// when the user asked for the end.
void report_stop(const pc::MachineStopped& stop, const RunOptions& options, const ProgramInfo& program);

}  // namespace host
