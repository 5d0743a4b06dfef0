#pragma once
// The pictures a run is asked for: --png when the program ends and each --snapshot. Each file is
// opened when this is made, before the run, so that one that cannot be written stops the run
// before it starts; a snapshot is written and committed at its moment, and stays whatever
// becomes of the run after it.

#include <memory>
#include <vector>

#include "machine.h"
#include "options.h"
#include "output_file.h"

namespace host {

class PictureOutputs {
public:
    explicit PictureOutputs(const RunOptions& options);

    // Schedules the snapshots on the machine, which must not outlive this.
    void schedule(pc::Machine& machine);
    // Writes --png, if asked for.
    void write_end(const pc::Picture& picture);
    // Says on standard error which snapshot was never taken (its moment did not come before the
    // run ended at ended_ns); false if any.
    bool all_written(const std::string& program_name, pc::Nanoseconds ended_ns) const;

private:
    struct Pending {
        Snapshot snapshot;
        std::unique_ptr<OutputFile> file;
    };
    std::unique_ptr<OutputFile> end_;
    std::vector<Pending> snapshots_;
};

}  // namespace host
