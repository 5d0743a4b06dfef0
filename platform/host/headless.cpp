#include <cstdio>

#include "front_end.h"
#include "host_error.h"
#include "picture_files.h"
#include "vga_timing.h"

namespace host {

namespace {

constexpr pc::Nanoseconds HeadlessNoon = 12LL * 3600 * 1'000'000'000;
constexpr pc::Nanoseconds HeadlessDefaultRunFor = 600LL * 1'000'000'000;

}  // namespace

void schedule_options(pc::Machine& machine, const RunOptions& options)
{
    for (const ScriptedKey& scripted : options.keys) {
        const pc::Nanoseconds when = scripted.is_frame ? pc::vga_sync_start_of_frame(scripted.frame) : scripted.time_ns;
        machine.schedule_key(when, scripted.key);
    }
    for (const Snapshot& snapshot : options.snapshots) {
        check_writable(snapshot.path, "png");
        machine.schedule(snapshot.time_ns, [&machine, path = snapshot.path] { write_picture_png(path, machine.scan_out()); });
    }
}

void report_stop(const pc::MachineStopped& stop, const RunOptions& options)
{
    switch (stop.reason()) {
    case pc::StopReason::time_limit:
        std::fprintf(stderr, "orbilo: stopped after %.1f s of emulated time (--run-for)\n",
                     pc::seconds_from_ns(options.run_for_ns.value_or(HeadlessDefaultRunFor)));
        break;
    case pc::StopReason::no_more_keys:
        std::fprintf(stderr, "orbilo: the program waits for a key and no more are scripted (--keys); stopped\n");
        break;
    case pc::StopReason::requested:
        break;
    }
}

int run_headless(const RunOptions& options, const ProgramMain& main)
{
    if (!options.png_at_end.empty())
        check_writable(options.png_at_end, "png");
    pc::MachineConfig config;
    config.time_of_day_ns = options.time_of_day_ns.value_or(HeadlessNoon);
    config.stop_at_ns = options.run_for_ns.value_or(HeadlessDefaultRunFor);
    pc::Machine machine(config);
    pc::MachineBinding binding(machine);
    schedule_options(machine, options);
    try {
        main();
    } catch (const pc::MachineStopped& stop) {
        report_stop(stop, options);
    }
    std::fflush(stdout);
    if (!options.png_at_end.empty())
        write_picture_png(options.png_at_end, machine.scan_out());
    return 0;
}

}  // namespace host
