#pragma once
// The headless recorder: a frame listener that writes each emulated frame to the video writer
// chosen by the name given to --record, the frame hash file of --frame-hashes, and the progress
// bar, and the speaker's sound from the first recorded frame's sync on to the video's sound
// track, a WAV file or the audio hash file of --audio-hashes. Every output is opened (and so
// checked) when the recording is made, before the run.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio_hashes.h"
#include "audio_output.h"
#include "chips/speaker_audio.h"
#include "frame_hashes.h"
#include "run/frame_rate.h"
#include "machine/machine.h"
#include "options/options.h"
#include "progress.h"
#include "video_writer.h"

namespace host {

enum class RecordFormat : std::uint8_t { y4m, y4m_stdout, png_sequence, mp4, webm, gif, wav };

// The format a --record name asks for; throws HostError for a name it cannot record to.
RecordFormat record_format(const std::string& path);
// Checks the recording's options against one another (the span, the GIF's frame rate, square
// pixels for pictures that keep their own); throws HostError naming the option.
void check_recording_options(const RunOptions& options);
// The frame rate a recording is made at: --fps, or the VGA's own (50 a second for a GIF).
FrameRate recording_rate(const RunOptions& options);
// The writer of the --record file, at the given rate (open_video.cpp; the WebAssembly build, which
// records no video, has its own that refuses). A format with a sound track sets sound to where
// its samples go, which lives as long as the writer.
std::unique_ptr<VideoWriter> open_video(const RunOptions& options, FrameRate rate, AudioOutput** sound);
// The writer of a --record FILE.wav (open_video.cpp; the WebAssembly build's refuses).
std::unique_ptr<AudioOutput> open_wav(const std::string& path);

// After the program returns, the recorder goes on for this long, so that the screen the program
// leaves (the closing text of a DOS program) is seen, as it stayed on a PC until the prompt came.
constexpr pc::Nanoseconds EndHoldNs = 1'000'000'000;

class Recording final : public pc::FrameListener {
public:
    Recording(const RunOptions& options, bool show_progress);
    ~Recording() override = default;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    static bool requested(const RunOptions& options)
    {
        return !options.record_path.empty() || !options.frame_hashes_path.empty() ||
               !options.audio_hashes_path.empty();
    }

    // The machine whose speaker is recorded; the recording lets go of it in detach(), before the
    // machine goes.
    void attach(pc::Machine& machine) { machine_ = &machine; }
    void detach() { audio_.reset(); machine_ = nullptr; }

    void on_frame(const pc::Machine& machine, std::int64_t frame, pc::Nanoseconds time_ns) override;
    // Completes every output; throws HostError if one cannot be completed.
    void finish();

private:
    void record_sound(std::int64_t frame, pc::Nanoseconds time_ns);
    void write_sound();

    FrameRate rate_;
    pc::Nanoseconds from_ns_;
    bool border_;  // the video's frames have the overscan band around the picture
    std::optional<pc::Nanoseconds> to_ns_;
    pc::Nanoseconds last_frame_ns_ = 0;
    std::unique_ptr<VideoWriter> video_;
    std::unique_ptr<FrameHashFile> hashes_;
    ProgressBar progress_;
    pc::Picture picture_;
    bool scanned_ = false;  // picture_ holds a frame: its serial tells whether the VGA moved on
    std::optional<pc::Picture> framed_;  // picture_ with the overscan band around it, for the video (border_)
    std::optional<std::int64_t> first_frame_;
    std::int64_t first_tick_ = 0;     // the VGA's tick of the first recorded frame's sync
    std::int64_t output_frames_ = 0;  // written to the video so far
    std::int64_t last_frame_ = 0;
    // The sound, from the first recorded frame on.
    pc::Machine* machine_ = nullptr;
    AudioOutput* sound_track_ = nullptr;  // the video's, when it has one
    std::unique_ptr<AudioOutput> wav_;
    std::unique_ptr<AudioHashFile> audio_hashes_;
    std::unique_ptr<pc::SpeakerAudio> audio_;
    std::vector<std::int16_t> samples_;
};

}  // namespace host
