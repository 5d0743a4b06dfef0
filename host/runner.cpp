#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "front_end.h"
#include "host_error.h"
#include "record/recording.h"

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

int run_dos_program(int argc, char** argv, const ProgramInfo& program, const ProgramEntry& main)
{
    SplitArguments split;
    RunOptions options;
    try {
        split = split_arguments(argc, argv, program);
        options = parse_options(static_cast<int>(split.front_end.size()), split.front_end.data());
        if (!options.help && !options.version)
            check_argument_count(split, program);
        // A name it cannot record to, or a span or shape it cannot make, is a bad option.
        check_recording_options(options);
    } catch (const HostError& error) {
        std::fprintf(stderr, "%s: %s\n%s", program.name.c_str(), error.what(), usage_text(program).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage_text(program).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", program.name.c_str(), program.version.empty() ? ORBILO_VERSION : program.version.c_str());
        return 0;
    }
    options.expected_duration_ns = program.expected_duration_ns;
    const ProgramMain run_main = [&main, &split] {
        return main(static_cast<int>(split.program.size()), split.program.data());
    };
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
    try {
        if (headless)
            return run_headless(options, program, run_main);
        return run_window(options, program, run_main);
    } catch (const HostError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

}  // namespace host
