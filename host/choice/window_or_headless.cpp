// The native build's choice of front end: the window, unless the run is headless.

#include <cstdio>
#include <cstdlib>

#include "choice/window_module.h"
#include "start/front_end.h"
#include "files/output_file.h"
#include "record/recording.h"
#include "window/window_keys.h"
#include "files/signal_cleanup.h"

namespace host {

namespace {

bool display_present()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

void check_front_end_options(const RunOptions& options)
{
    // A name it cannot record to, a span or shape it cannot make, or two outputs on one file, is
    // a bad option.
    check_recording_options(options);
    std::vector<NamedOutput> outputs = named_outputs(options);
    if (!options.record_path.empty() && record_format(options.record_path) == RecordFormat::png_sequence) {
        PngSequenceWriter::check_outside(options.record_path, outputs);
        outputs.erase(outputs.begin());  // numbered files, each opened in its turn
    }
    check_distinct_outputs(outputs);
}

std::vector<KeyHelp> front_end_keys() { return window_keys_help(); }

int play_in_chosen_front_end(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    // A recording is made on virtual time by its nature, and a batch program has no front end;
    // everything else wants a window unless asked to run headless, and says plainly when there is
    // no display to open one on.
    const bool headless = options.headless || Recording::requested(options) || !program.front_end;
    if (!headless && !display_present()) {
        std::fprintf(stderr, "%s: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "run with --headless to play on virtual time without one\n",
                     program.name.c_str());
        return 1;
    }
    // From here on a signal removes what is not yet written before it ends the process.
    const SignalCleanup cleanup(program.name);
    if (headless)
        return play_headless(options, program, main);
    return play_in_window_module(options, program, main);
}

}  // namespace host
