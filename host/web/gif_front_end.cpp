// The GIF module's choice of front end: always the headless run on virtual time, as the native
// --record makes it, with what was typed on the page typed again at its moments (page_replay.h),
// so the GIF shows what the user watched. It has no canvas (the page plays with the program's own
// module), which keeps the module within a module's size.

#include <optional>

#include "start/front_end.h"
#include "files/host_error.h"
#include "files/output_file.h"
#include "record/recording.h"
#include "page_replay.h"
#include "web_video.h"

namespace host {

void check_front_end_options(const RunOptions& options)
{
    check_web_video_options(options);
    check_recording_options(options);  // --from and --to, with --frame-hashes
    check_distinct_outputs(named_outputs(options));
}

std::vector<KeyHelp> front_end_keys() { return {}; }

// Only a window seeks by starting again.
std::string restart_program(const SplitArguments&, const RestartRequest&)
{
    return "this build has no window to seek in";
}

int play_in_chosen_front_end(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    std::optional<PageInput> input;  // lasts the run: it makes the keyboard's repeats
    return play_headless(options, program, main,
                         [&input](pc::Machine& machine) { schedule_page_replay(machine, input.emplace(machine)); });
}

}  // namespace host
