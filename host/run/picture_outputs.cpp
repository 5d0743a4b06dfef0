#include "run/picture_outputs.h"

#include <unistd.h>

#include <cstdio>

#include "files/host_error.h"

namespace host {

PictureOutputs::PictureOutputs(const RunOptions& options, PictureWriter write) : write_(write), border_(options.border)
{
    if (write_ == nullptr && (!options.png_at_end.empty() || !options.snapshots.empty()))
        throw HostError("this program saves no pictures (--png, --snapshot)");
    if (!options.png_at_end.empty())
        end_ = opened_picture(options.png_at_end, "png");
    for (const Snapshot& snapshot : options.snapshots)
        snapshots_.push_back({snapshot, opened_picture(snapshot.path, "snapshot")});
}

std::unique_ptr<OutputFile> PictureOutputs::opened_picture(const std::string& path, const char* part)
{
    auto file = std::make_unique<OutputFile>(path, part);
    // PNG bytes on a terminal are noise at best and control sequences at worst.
    if (::isatty(file->descriptor()) == 1)
        throw HostError(
            std::string(part) + ": " + (path == "-" ? "standard output" : path) +
            " is a terminal, not a place for a PNG picture: redirect it to a file or a pipe, or name a file");
    return file;
}

void PictureOutputs::schedule(pc::Machine& machine)
{
    for (Pending& pending : snapshots_)
        machine.schedule(pending.snapshot.time_ns,
                         [this, &machine, file = pending.file.get()] { write_(*file, screen(machine)); });
}

void PictureOutputs::write_end(const pc::Machine& machine)
{
    if (end_)
        write_(*end_, screen(machine));
}

pc::Picture PictureOutputs::screen(const pc::Machine& machine) const
{
    return border_ ? pc::with_border(machine.scan_out()) : machine.scan_out();
}

bool PictureOutputs::all_written(const std::string& program_name, pc::Nanoseconds ended_ns) const
{
    bool all = true;
    for (const Pending& pending : snapshots_) {
        if (pending.file->committed())
            continue;
        std::fprintf(stderr, "%s: snapshot: %s was not written: the run ended at %.3f s, before its moment (%.3f s)\n",
                     program_name.c_str(), one_line(pending.snapshot.path).c_str(), pc::seconds_from_ns(ended_ns),
                     pc::seconds_from_ns(pending.snapshot.time_ns));
        all = false;
    }
    return all;
}

}  // namespace host
