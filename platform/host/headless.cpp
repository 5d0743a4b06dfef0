#include <unistd.h>

#include <cstdio>
#include <optional>

#include "front_end.h"
#include "host_error.h"
#include "picture_files.h"
#include "recording.h"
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

void report_stop(const pc::MachineStopped& stop, const RunOptions& options, const ProgramInfo& program)
{
    switch (stop.reason()) {
    case pc::StopReason::time_limit:
        std::fprintf(stderr, "%s: stopped after %.1f s of emulated time (--run-for)\n", program.name.c_str(),
                     pc::seconds_from_ns(options.run_for_ns.value_or(HeadlessDefaultRunFor)));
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

pc::MachineConfig headless_machine_config(const RunOptions& options)
{
    pc::MachineConfig config;
    config.time_of_day_ns = options.time_of_day_ns.value_or(HeadlessNoon);
    config.stop_at_ns = options.run_for_ns.value_or(HeadlessDefaultRunFor);
    // A video on standard output leaves no room there for the program's console text.
    if (options.record_path == "-")
        config.console_output = stderr;
    return config;
}

int run_headless(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    if (!options.png_at_end.empty())
        check_writable(options.png_at_end, "png");
    std::optional<Recording> recording;
    if (Recording::requested(options))
        recording.emplace(options, ::isatty(STDERR_FILENO) == 1);
    pc::Machine machine(headless_machine_config(options));
    pc::MachineBinding binding(machine);
    schedule_options(machine, options);
    if (recording)
        machine.add_frame_listener(&*recording);
    std::optional<pc::MachineStopped> stopped;
    bool program_ended = false;
    try {
        main();
        program_ended = true;
        if (recording)
            machine.wait_until(machine.now() + EndHoldNs);
    } catch (const pc::MachineStopped& stop) {
        stopped = stop;
    }
    std::fflush(stdout);
    if (recording) {
        machine.remove_frame_listener(&*recording);
        recording->finish();
    }
    if (stopped && !program_ended)
        report_stop(*stopped, options, program);
    if (!options.png_at_end.empty())
        write_picture_png(options.png_at_end, machine.scan_out());
    return 0;
}

}  // namespace host
