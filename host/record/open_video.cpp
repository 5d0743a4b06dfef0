// The video writers a --record name can ask for, each opened (and so checked) before the run.

#include <unistd.h>

#include "files/byte_sink.h"
#include "ffmpeg_sink.h"
#include "gif_writer.h"
#include "files/host_error.h"
#include "recording.h"
#include "wav_writer.h"

namespace host {

std::unique_ptr<VideoWriter> open_video(const RunOptions& options, FrameRate rate, AudioOutput** sound)
{
    const std::string& path = options.record_path;
    const bool square = options.window.square_pixels;
    // With the border, every frame is larger by the overscan band around the picture.
    const auto framed = [&options](VideoShape shape) { return options.border ? with_border_band(shape) : shape; };
    const VideoShape shape = framed(square ? SquarePixelVideo : VgaRasterVideo);
    const RecordFormat format = record_format(path);
    switch (format) {
    case RecordFormat::y4m_stdout:
        if (::isatty(STDOUT_FILENO) == 1)
            throw HostError("record: standard output is a terminal, not a place for a video stream: pipe it into a "
                            "player (--record - | ffplay -) or redirect it to a file");
        return std::make_unique<Y4mWriter>(std::make_unique<FileSink>(path, "record"), rate, shape);
    case RecordFormat::y4m:
        return std::make_unique<Y4mWriter>(std::make_unique<FileSink>(path, "record"), rate, shape);
    case RecordFormat::png_sequence:
        return std::make_unique<PngSequenceWriter>(path);
    case RecordFormat::gif:
        return std::make_unique<GifWriter>(std::make_unique<FileSink>(path, "record"), rate, options.scale.value_or(1),
                                           options.border);
    case RecordFormat::mp4: {
        auto sink = std::make_unique<FfmpegSink>(path, VideoContainer::mp4, true);
        *sound = &sink->sound();
        return std::make_unique<Y4mWriter>(std::move(sink), rate, shape);
    }
    case RecordFormat::webm: {
        auto sink = std::make_unique<FfmpegSink>(path, VideoContainer::webm, true);
        *sound = &sink->sound();
        // WebM keeps a display width in whole pixels, and 640 x 400 at 5:6 would be 533.33 of
        // them: its frames are 4:3 in square pixels instead.
        return std::make_unique<Y4mWriter>(std::move(sink), rate,
                                           framed(square ? SquarePixelVideo : SmallSquarePixelVideo));
    }
    case RecordFormat::wav:
        break;  // sound alone: the recording's own writer
    }
    return nullptr;
}

std::unique_ptr<AudioOutput> open_wav(const std::string& path) { return std::make_unique<WavWriter>(path); }

}  // namespace host
