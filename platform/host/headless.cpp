/*
 * Runs the program on the emulated machine without a window, then writes the requested outputs.
 * Helpers turn the parsed options into the machine's configuration and its scheduled keys and
 * pictures; run_headless binds the machine, calls the program and takes MachineStopped as an
 * ordinary way to end. Afterwards the console check comes first, then the recording, the stop
 * message and the end pictures.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "front_end.h"
#include "host_error.h"
#include "picture_outputs.h"
#include "recording.h"
#include "vga_timing.h"

namespace host {

namespace {

// 43,200 s in nanoseconds, 4.32e13, which needs the 64-bit LL arithmetic.
constexpr pc::Nanoseconds HeadlessNoon = 12LL * 3600 * 1'000'000'000;
constexpr pc::Nanoseconds HeadlessDefaultRunFor = 600LL * 1'000'000'000;

}  // namespace

void schedule_options(pc::Machine& machine, const RunOptions& options, PictureOutputs& pictures)
{
    for (const ScriptedKey& scripted : options.keys) {
        // A key scripted by frame is due when that frame's vertical sync starts; any other carries
        // its own time.
        const pc::Nanoseconds when = scripted.is_frame ? pc::vga_sync_start_of_frame(scripted.frame) : scripted.time_ns;
        machine.schedule_key(when, scripted.key);
    }
    pictures.schedule(machine);
}

void check_console_output(const pc::Machine& machine)
{
    if (const int error = machine.console().host_write_error(); error != 0)
        throw HostError(std::string("cannot write the program's text to standard output: ") + std::strerror(error));
}

void report_stop(const pc::MachineStopped& stop, const RunOptions& options, const ProgramInfo& program)
{
    switch (stop.reason()) {
    case pc::StopReason::time_limit:
        // Uses the same fallback as headless_machine_config, so the message names the limit in
        // force: 600.0 s without --run-for.
        std::fprintf(stderr, "%s: stopped after %.1f s of emulated time (--run-for)\n", program.name.c_str(),
                     pc::seconds_from_ns(options.run_for_ns.value_or(HeadlessDefaultRunFor)));
        break;
    case pc::StopReason::no_more_keys:
        std::fprintf(stderr, "%s: the program waits for a key and no more are scripted (--keys); stopped\n",
                     program.name.c_str());
        break;
    case pc::StopReason::requested:
        break;
    }
}

pc::MachineConfig headless_machine_config(const RunOptions& options)
{
    pc::MachineConfig config;
    config.time_of_day_ns = options.time_of_day_ns.value_or(HeadlessNoon);
    config.stop_at_ns = options.run_for_ns.value_or(HeadlessDefaultRunFor);
    // A video or file on standard output leaves no room there for the program's console text.
    if (writes_standard_output(options))
        config.console_output = stderr;
    return config;
}

int run_headless(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    // Every output is opened before the machine starts, and outlives it.
    PictureOutputs pictures(options);
    std::optional<Recording> recording;
    if (Recording::requested(options))
        recording.emplace(options, ::isatty(STDERR_FILENO) == 1);
    pc::Machine machine(headless_machine_config(options));
    pc::MachineBinding binding(machine);
    schedule_options(machine, options, pictures);
    if (recording)
        machine.add_frame_listener(&*recording);
    std::optional<pc::MachineStopped> stopped;
    bool program_ended = false;
    try {
        main();
        // Set before the hold below, which can itself run into the time limit and throw; the
        // program has then still ended, and no stop is reported.
        program_ended = true;
        if (recording)
            machine.wait_until(machine.now() + EndHoldNs);
    } catch (const pc::MachineStopped& stop) {
        // Copied out of the handler, since the report waits until the recording is finished.
        stopped = stop;
    }
    std::fflush(stdout);
    // A reader of the program's text that went away fails the run before its outputs complete.
    check_console_output(machine);
    if (recording) {
        // Detached first, so that no later frame reaches a finished recording.
        machine.remove_frame_listener(&*recording);
        recording->finish();
    }
    if (stopped && !program_ended)
        report_stop(*stopped, options, program);
    pictures.write_end(machine.scan_out());
    // A time limit or a lack of keys still gives 0; a HostError passes to the caller.
    return pictures.all_written(program.name, machine.now()) ? 0 : 1;
}

}  // namespace host
