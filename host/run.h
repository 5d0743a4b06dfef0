#pragma once
// The run skeleton: what every run of a program does around its front end's own loop, whichever
// front end it is. Before the program: the options' pictures are opened (output_file.h) and their
// keys and snapshots scheduled on the machine. After it: the program's text checked, a line on
// why it stopped early, if it did, the --png picture, a line for each snapshot that was never
// taken, and the exit status.

#include <functional>
#include <optional>

#include "machine.h"
#include "options.h"
#include "picture_outputs.h"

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
    // Made before the machine, which must not outlive it.
    RunSkeleton(const RunOptions& options, const ProgramInfo& program);

    // Schedules what the options ask of every front end (scripted keys, snapshots).
    void start(pc::Machine& machine);
    // Throws HostError when the program's text could not be written to standard output (its
    // reader went away): a front end calls it before it completes its own outputs.
    void check_console(const pc::Machine& machine) const;
    // Checks the console, reports an early stop, saves the --png picture and gives the exit
    // status: 1 when a snapshot was never taken.
    int finish(const pc::Machine& machine, const ProgramOutcome& outcome);

private:
    const RunOptions& options_;
    const ProgramInfo& program_;
    PictureOutputs pictures_;
};

// A run that ended early, as a line on standard error starting with the program's name; nothing
// when the user asked for the end.
void report_stop(const pc::MachineStopped& stop, const RunOptions& options, const ProgramInfo& program);

}  // namespace host
