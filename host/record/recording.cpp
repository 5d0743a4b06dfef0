#include "recording.h"

#include <filesystem>

#include "byte_sink.h"
#include "ffmpeg_sink.h"
#include "host_error.h"

namespace host {

namespace {

std::optional<pc::Nanoseconds> expected_length(const RunOptions& options)
{
    std::optional<pc::Nanoseconds> program;
    if (options.expected_duration_ns)
        program = *options.expected_duration_ns + EndHoldNs;
    if (options.run_for_ns && program)
        return std::min(*options.run_for_ns, *program);
    return options.run_for_ns ? options.run_for_ns : program;
}

std::unique_ptr<VideoWriter> open_video(const std::string& path, FrameRate rate)
{
    const RecordFormat format = record_format(path);
    switch (format) {
    case RecordFormat::y4m_stdout:
    case RecordFormat::y4m:
        return std::make_unique<Y4mWriter>(std::make_unique<FileSink>(path, "record"), rate);
    case RecordFormat::png_sequence:
        return std::make_unique<PngSequenceWriter>(path);
    case RecordFormat::mp4:
    case RecordFormat::webm:
    case RecordFormat::gif: {
        const VideoContainer container = format == RecordFormat::mp4    ? VideoContainer::mp4
                                         : format == RecordFormat::webm ? VideoContainer::webm
                                                                        : VideoContainer::gif;
        return std::make_unique<Y4mWriter>(std::make_unique<FfmpegSink>(path, container), rate);
    }
    }
    return nullptr;
}

}  // namespace

RecordFormat record_format(const std::string& path)
{
    if (path == "-")
        return RecordFormat::y4m_stdout;
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".y4m")
        return RecordFormat::y4m;
    if (extension == ".png") {
        PngSequenceWriter::name_for(path, 0);  // throws on a bad pattern
        return RecordFormat::png_sequence;
    }
    if (extension == ".mp4")
        return RecordFormat::mp4;
    if (extension == ".webm")
        return RecordFormat::webm;
    if (extension == ".gif")
        return RecordFormat::gif;
    throw HostError("--record: cannot tell the format of '" + path +
                    "' (name a .y4m, .mp4, .webm or .gif file, - for a y4m stream on standard output, or numbered "
                    "PNG files such as frames/f%05d.png)");
}

Recording::Recording(const RunOptions& options, bool show_progress)
    : rate_(options.fps.value_or(VgaFrameRate)),
      // The bar is for a video: frame hashes alone are written without one.
      progress_(show_progress && !options.record_path.empty(), expected_length(options))
{
    if (!options.frame_hashes_path.empty()) {
        hashes_ = std::make_unique<FrameHashFile>(std::make_unique<FileSink>(options.frame_hashes_path, "frame-hashes"));
    }
    if (!options.record_path.empty())
        video_ = open_video(options.record_path, rate_);
}

void Recording::on_frame(const pc::Machine& machine, std::int64_t frame, pc::Nanoseconds time_ns)
{
    if (!first_frame_)
        first_frame_ = frame;
    const std::int64_t recorded = frame - *first_frame_;
    const std::int64_t repeats =
        video_ ? first_output_frame(recorded + 1, rate_) - first_output_frame(recorded, rate_) : 0;
    if (hashes_ || repeats > 0)
        machine.vga().scan_out(picture_);
    if (hashes_)
        hashes_->add(frame, time_ns, picture_);
    if (repeats > 0)
        video_->write(picture_, repeats);
    progress_.update(time_ns);
}

void Recording::finish()
{
    progress_.finish();
    if (video_)
        video_->finish();
    if (hashes_)
        hashes_->finish();
}

}  // namespace host
