// The WebAssembly build's choice of front end: the page's canvas, or a headless run on virtual
// time exactly as the native one makes it (under Node, where run_node.js passes --headless).

#include "canvas_front_end.h"
#include "start/front_end.h"
#include "files/host_error.h"
#include "files/output_file.h"
#include "record/recording.h"

namespace host {

void check_front_end_options(const RunOptions& options)
{
    if (!options.record_path.empty())
        throw HostError("--record: video is recorded by the native build (build/orbilo); this build writes "
                        "--frame-hashes, --png and --snapshot files");
    check_recording_options(options);  // --from and --to, with --frame-hashes
    check_distinct_outputs(named_outputs(options));
}

// The page's keys are the page's own (page.js), not the command's.
std::vector<KeyHelp> front_end_keys() { return {}; }

// The page seeks on its own (page.js), in the same module.
std::string restart_program(const SplitArguments&, const RestartRequest&)
{
    return "this build has no window to seek in";
}

int play_in_chosen_front_end(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    if (options.headless || Recording::requested(options) || !program.front_end)
        return play_headless(options, program, main);
    return run_canvas(options, program, main);
}

}  // namespace host
