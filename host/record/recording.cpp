#include "recording.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "files/byte_sink.h"
#include "files/host_error.h"
#include "gif_writer.h"
#include "video_writer.h"
#include "vga/vga_timing.h"

namespace host {

namespace {

// When the run is expected to end, in emulated time: the earliest of --run-for, --to and the
// program's own length.
std::optional<pc::Nanoseconds> expected_end(const RunOptions& options)
{
    // Stays empty when none of the three is given, and the bar then shows no share.
    std::optional<pc::Nanoseconds> end;
    const auto earliest = [&end](std::optional<pc::Nanoseconds> time) {
        if (time)
            end = end ? std::min(*end, *time) : *time;
    };
    // The run goes on for EndHoldNs after the program returns, so a known length of 10 s ends at
    // 11 s unless --run-for or --to comes earlier.
    if (options.expected_duration_ns)
        earliest(*options.expected_duration_ns + EndHoldNs);
    earliest(options.run_for_ns);
    earliest(options.record_to_ns);
    return end;
}

std::string seconds_text(pc::Nanoseconds ns)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", pc::seconds_from_ns(ns));
    return text;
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
    if (extension == ".wav")
        return RecordFormat::wav;
    throw HostError("--record: cannot tell the format of '" + path +
                    "' (name a .y4m, .mp4, .webm or .gif file, - for a y4m stream on standard output, or numbered "
                    "PNG files such as frames/f%05d.png)");
}

void check_recording_options(const RunOptions& options)
{
    const bool recording = Recording::requested(options);
    if (!recording && (options.record_from_ns > 0 || options.record_to_ns))
        throw HostError(std::string(options.record_to_ns ? "--to" : "--from") +
                        ": there is nothing to record (add --record FILE or --frame-hashes FILE)");
    if (options.record_to_ns && *options.record_to_ns <= options.record_from_ns)
        throw HostError("--to: the span ends (" + seconds_text(*options.record_to_ns) + ") before it begins (--from " +
                        seconds_text(options.record_from_ns) + ")");
    if (options.record_path.empty())
        return;
    const RecordFormat format = record_format(options.record_path);
    if (format == RecordFormat::wav && options.fps)
        throw HostError("--fps: a WAV recording is sound alone, with no frames to set the rate of");
    if (format == RecordFormat::gif && options.fps && options.fps->hz() > GifMostFrameRate.hz())
        throw HostError("--fps: a GIF plays at most 50 frames a second (its delays are hundredths, and players slow "
                        "shorter ones down); give 50 or less");
    if (format == RecordFormat::png_sequence && options.window.square_pixels)
        throw HostError("--square-pixels: numbered PNG files keep the emulated pixels, with their aspect in the file; "
                        "square pixels are for video files and streams");
}

FrameRate recording_rate(const RunOptions& options)
{
    // An explicit --fps wins even for a GIF; check_recording_options() is what refuses one above
    // 50.
    if (options.fps)
        return *options.fps;
    if (!options.record_path.empty() && record_format(options.record_path) == RecordFormat::gif)
        return GifMostFrameRate;
    return VgaFrameRate;
}

Recording::Recording(const RunOptions& options, bool show_progress)
    : rate_(recording_rate(options)),
      from_ns_(options.record_from_ns),
      border_(options.border),
      to_ns_(options.record_to_ns),
      // The bar is for a video: frame hashes alone are written without one.
      progress_(show_progress && !options.record_path.empty(), expected_end(options), options.record_from_ns)
{
    if (!options.frame_hashes_path.empty()) {
        hashes_ = std::make_unique<FrameHashFile>(std::make_unique<FileSink>(options.frame_hashes_path, "frame-hashes"));
    }
    if (!options.audio_hashes_path.empty())
        audio_hashes_ = std::make_unique<AudioHashFile>(std::make_unique<FileSink>(options.audio_hashes_path, "audio-hashes"));
    if (!options.record_path.empty() && record_format(options.record_path) == RecordFormat::wav)
        wav_ = open_wav(options.record_path);
    else if (!options.record_path.empty())
        video_ = open_video(options, rate_, &sound_track_);
}

void Recording::on_frame(const pc::Machine& machine, std::int64_t frame, pc::Nanoseconds time_ns)
{
    last_frame_ns_ = time_ns;
    if (time_ns < from_ns_ || (to_ns_ && time_ns >= *to_ns_)) {
        progress_.update(time_ns);
        return;
    }
    // The frame is shown from its sync until the next one, due a frame of the present timing
    // later: the output frames due by then that are not yet written show it.
    const pc::VgaTimeline& timeline = machine.vga().timeline();
    const std::int64_t sync_tick = timeline.sync_tick_of_frame(frame);
    if (!first_frame_) {
        first_frame_ = frame;
        first_tick_ = sync_tick;
    }
    const std::int64_t due = first_output_frame_at_tick(sync_tick - first_tick_ + timeline.timing().frame_ticks(), rate_);
    const std::int64_t repeats = video_ ? std::max<std::int64_t>(due - output_frames_, 0) : 0;
    output_frames_ += repeats;
    last_frame_ = frame;
    record_sound(frame, time_ns);
    // A frame whose serial has not moved shows what picture_ holds: no scan-out, no new hash.
    const bool changed = !scanned_ || machine.vga().frame_serial_now() != picture_.serial;
    if ((repeats > 0 || hashes_) && changed) {
        machine.vga().scan_out(picture_);
        scanned_ = true;
    }
    if (hashes_)
        hashes_->add(frame, time_ns, picture_, !changed);
    if (repeats > 0 && border_) {
        // Framed again only for a picture the video has not had (one scanned for the hashes alone
        // may come between).
        if (!framed_ || framed_->serial != picture_.serial)
            framed_ = pc::with_border(picture_);
        video_->write(*framed_, repeats);
    } else if (repeats > 0) {
        video_->write(picture_, repeats);
    }
    progress_.update(time_ns);
}

void Recording::finish()
{
    if (!first_frame_) {
        std::string why = "the run ended at " + seconds_text(last_frame_ns_);
        why += from_ns_ > 0 ? ", before --from " + seconds_text(from_ns_) : ", before its first frame";
        throw HostError("record: nothing to record: " + why);
    }
    progress_.finish();
    if (audio_) {
        // The sound lasts as long as the frames: to the sync after the last one recorded.
        audio_->render_to_end(machine_->now(), machine_->vga().timeline().sync_start_of_frame(last_frame_ + 1),
                              samples_);
        write_sound();
        audio_.reset();
    }
    if (audio_hashes_)
        audio_hashes_->finish();
    if (wav_)
        wav_->finish();
    if (video_)
        video_->finish();
    if (hashes_)
        hashes_->finish();
}

void Recording::record_sound(std::int64_t frame, pc::Nanoseconds time_ns)
{
    const bool wanted = sound_track_ != nullptr || wav_ || audio_hashes_;
    if (!wanted || machine_ == nullptr)
        return;
    if (!audio_)
        audio_ = std::make_unique<pc::SpeakerAudio>(machine_->speaker(), time_ns);
    if (audio_hashes_)
        audio_hashes_->frame(frame, time_ns, audio_->samples_before(time_ns));
    audio_->render(time_ns, samples_);
    write_sound();
}

void Recording::write_sound()
{
    if (samples_.empty())
        return;
    if (sound_track_ != nullptr)
        sound_track_->write(samples_.data(), samples_.size());
    if (wav_)
        wav_->write(samples_.data(), samples_.size());
    if (audio_hashes_)
        audio_hashes_->write(samples_.data(), samples_.size());
    samples_.clear();
}

}  // namespace host
