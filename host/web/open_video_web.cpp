// The page's modules record no video: the page renders a GIF with the GIF module
// (open_video_web_gif.cpp), loaded only when asked for, so that what every page loads stays small.

#include "files/host_error.h"
#include "recording.h"
#include "web_video.h"

namespace host {

void check_web_video_options(const RunOptions& options)
{
    if (!options.record_path.empty())
        throw HostError("--record: video is recorded by the native build (build/orbilo) and by this program's GIF "
                        "module; this build writes --frame-hashes, --png and --snapshot files");
}

std::unique_ptr<VideoWriter> open_video(const RunOptions& options, FrameRate, AudioOutput**)
{
    check_web_video_options(options);
    throw HostError("--record: this module records no video");
}

}  // namespace host
