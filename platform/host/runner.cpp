#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "front_end.h"
#include "host_error.h"
#include "recording.h"
#include "signal_cleanup.h"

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

int run_dos_program(int argc, char** argv, const ProgramInfo& program, const ProgramMain& main)
{
    RunOptions options;
    try {
        options = parse_options(argc, argv);
    } catch (const HostError& error) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.name.c_str(), error.what(), program.name.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage_text(program).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", program.name.c_str(), ORBILO_VERSION);
        return 0;
    }
    options.expected_duration_ns = program.expected_duration_ns;
    // A recording is made on virtual time by its nature; everything else wants a window unless
    // asked to run headless, and says plainly when there is no display to open one on.
    const bool recording = Recording::requested(options);
    if (!options.headless && !recording && !display_present()) {
        std::fprintf(stderr, "%s: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "run with --headless to play on virtual time without one\n",
                     program.name.c_str());
        return 1;
    }
    // From here on a signal removes what is not yet written before it ends the process.
    const SignalCleanup cleanup(program.name);
    try {
        if (options.headless || recording)
            return run_headless(options, program, main);
        return run_window(options, program, main);
    } catch (const HostError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program.name.c_str(), error.what());
        return 1;
    }
}

}  // namespace host
