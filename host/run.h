#pragma once
// The run skeleton: what every run of a program does around its front end's own loop, whichever
// front end it is. Before the program: the options' outputs are checked, the console attached to
// the host's standard output (standard error while a recording streams there; nothing for a batch
// program) and the options' keys and snapshots scheduled on the machine. After it: the machine's
// notices, a line on why it stopped early, if it did, the --png picture, and the exit status.

#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "machine.h"
#include "options.h"

namespace host {

// The program's own main; it returns its exit status, as a DOS program's main does.
using ProgramMain = std::function<int()>;

// How the program's run ended: it returned its status, or the machine stopped it.
struct ProgramOutcome {
    std::optional<int> status;
    std::optional<pc::MachineStopped> stopped;
};

// The console's standard output on a host stream.
class StreamConsole final : public pc::ConsoleSink {
public:
    explicit StreamConsole(std::FILE* stream) : stream_(stream) {}
    void write(std::string_view text) override;

private:
    std::FILE* stream_;
};

class RunSkeleton {
public:
    // Fails (HostError) before anything runs when an output of the options cannot be written.
    RunSkeleton(const RunOptions& options, const ProgramInfo& program);

    // Attaches the console and schedules what the options ask of every front end (scripted keys,
    // snapshots). The skeleton must outlive the machine.
    void start(pc::Machine& machine);
    // Rethrows the fault that stopped the run, if one did (after the machine's notices): a front
    // end asks before it completes its outputs, so that a failed run leaves nothing that looks
    // complete.
    void rethrow_host_fault(const pc::Machine& machine) const;
    // Reports the machine's notices and an early stop, saves the --png picture and gives the
    // exit status; rethrows a host fault that stopped the run.
    int finish(const pc::Machine& machine, const ProgramOutcome& outcome) const;

private:
    // The machine's notices on standard error, once, one line each with how often it came.
    void report_notices(const pc::Machine& machine) const;

    const RunOptions& options_;
    const ProgramInfo& program_;
    StreamConsole console_;
    mutable bool notices_reported_ = false;
};

// A run that ended early, as a line on standard error starting with the program's name; nothing
// when the user asked for the end.
void report_stop(const pc::MachineStopped& stop, const RunOptions& options, const ProgramInfo& program);

}  // namespace host
