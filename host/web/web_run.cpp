// Starting a program in the WebAssembly build: the native commands' options (the page passes
// its query string as options; Node passes the command line), then the canvas, or a headless run
// on virtual time exactly as the native one makes it.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "canvas_front_end.h"
#include "front_end.h"
#include "host_error.h"
#include "key_script.h"
#include "recording.h"
#include "runner.h"

namespace host {

namespace {

// The page's own options, for its test mode: --virtual and --pause-at TIME. The rest goes to the
// native option table.
std::vector<char*> take_page_options(int argc, char** argv, CanvasOptions& page)
{
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--virtual") {
            page.virtual_time = true;
        } else if (arg == "--pause-at") {
            if (i + 1 >= argc)
                throw HostError("--pause-at needs a value: TIME");
            page.pause_at_ns = parse_duration(argv[++i], "--pause-at");
        } else {
            rest.push_back(argv[i]);
        }
    }
    return rest;
}

}  // namespace

int run_dos_program(int argc, char** argv, const ProgramInfo& program, const ProgramMain& main)
{
    RunOptions options;
    CanvasOptions page;
    try {
        std::vector<char*> rest = take_page_options(argc, argv, page);
        options = parse_options(static_cast<int>(rest.size()), rest.data());
        if (!options.record_path.empty())
            throw HostError("--record: video is recorded by the native build (build/orbilo); here only "
                            "--frame-hashes, --png and --snapshot are written");
    } catch (const HostError& error) {
        std::fprintf(stderr, "%s: %s\n", program.name.c_str(), error.what());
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
    try {
        if (options.headless || Recording::requested(options))
            return run_headless(options, program, main);
        return run_canvas(options, page, program, main);
    } catch (const HostError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

}  // namespace host
