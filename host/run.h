#pragma once
// The run skeleton: what every run of a program does around its front end's own loop, whichever
// front end it is. Before the program: the options' outputs are checked and their keys and
// snapshots scheduled on the machine. After it: a line on why it stopped early, if it did, the
// --png picture, and the exit status.

#include <functional>
#include <optional>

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

class RunSkeleton {
public:
    // Fails (HostError) before anything runs when an output of the options cannot be written.
    RunSkeleton(const RunOptions& options, const ProgramInfo& program);

    // Schedules what the options ask of every front end (scripted keys, snapshots).
    void start(pc::Machine& machine) const;
    // Reports an early stop, saves the --png picture and gives the exit status.
    int finish(const pc::Machine& machine, const ProgramOutcome& outcome) const;

private:
    const RunOptions& options_;
    const ProgramInfo& program_;
};

// A run that ended early, as a line on standard error starting with the program's name; nothing
// when the user asked for the end.
void report_stop(const pc::MachineStopped& stop, const RunOptions& options, const ProgramInfo& program);

}  // namespace host
