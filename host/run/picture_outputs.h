#pragma once
// The pictures a run is asked for: --png when the program ends and each --snapshot. Each file is
// opened when this is made, before the run, so that one that cannot be written stops the run
// before it starts; a snapshot is written and committed at its moment, and stays whatever
// becomes of the run after it.

#include <memory>
#include <vector>

#include "machine/machine.h"
#include "options/options.h"
#include "files/output_file.h"

namespace host {

// Writes a picture into its file and commits it: the front ends that save pictures hand in theirs
// (picture_files.h), so that what every program needs does not carry a PNG encoder.
using PictureWriter = void (*)(OutputFile& file, const pc::Picture& picture);

class PictureOutputs {
public:
    // Throws HostError when the options ask for a picture and there is no writer.
    PictureOutputs(const RunOptions& options, PictureWriter write);

    // Schedules the snapshots on the machine, which must not outlive this.
    void schedule(pc::Machine& machine);
    // Writes --png of the machine's screen, if asked for; the screen is scanned out only then.
    void write_end(const pc::Machine& machine);
    // Says on standard error which snapshot was never taken (its moment did not come before the
    // run ended at ended_ns); false if any.
    bool all_written(const std::string& program_name, pc::Nanoseconds ended_ns) const;

private:
    // Throws HostError when the picture cannot be written there, or would land on a terminal.
    static std::unique_ptr<OutputFile> opened_picture(const std::string& path, const char* part);

    struct Pending {
        Snapshot snapshot;
        std::unique_ptr<OutputFile> file;
    };
    // The screen as the pictures show it: with the overscan band around it when asked for.
    pc::Picture screen(const pc::Machine& machine) const;

    PictureWriter write_;
    bool border_ = false;
    std::unique_ptr<OutputFile> end_;
    std::vector<Pending> snapshots_;
};

}  // namespace host
