// The GIF module's video: a --record GIF, with the native build's writer (gif_writer.cpp, which
// compresses each frame as it is written here, having no thread to do it on).

#include "files/byte_sink.h"
#include "files/host_error.h"
#include "gif_writer.h"
#include "recording.h"
#include "web_video.h"

namespace host {

void check_web_video_options(const RunOptions& options)
{
    if (!options.record_path.empty() && record_format(options.record_path) != RecordFormat::gif)
        throw HostError("--record: this module writes GIF files (NAME.gif); other video is recorded by the native "
                        "build (build/orbilo)");
}

std::unique_ptr<VideoWriter> open_video(const RunOptions& options, FrameRate rate, AudioOutput**)
{
    check_web_video_options(options);
    return std::make_unique<GifWriter>(std::make_unique<FileSink>(options.record_path, "record"), rate,
                                       options.scale.value_or(1));
}

}  // namespace host
