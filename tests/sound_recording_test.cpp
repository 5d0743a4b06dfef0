// The speaker's sound in a recording: the WAV file, the audio hash lines and where the sound
// starts against the frames. Whole runs into video files are tested in tests/cli/sound.sh.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "audio_checks.h"
#include "orbilo/dos.h"
#include "record/recording.h"
#include "record/sha256.h"
#include "run/run_skeleton.h"
#include "scratch_dir.h"
#include "vga/vga_timing.h"

namespace {

std::vector<std::uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

struct Recorded {
    std::vector<std::int16_t> samples;  // the WAV's
    std::vector<std::uint8_t> wav;
    std::vector<std::string> hash_lines;
    pc::Nanoseconds first_frame_ns = 0;
    std::int64_t frames = 0;
    pc::Nanoseconds tone_on_ns = 0;
};

// A tone from 120 ms to 420 ms, recorded from from_ns to the end of the run into a WAV file, or
// into the video file named, whose sound is then taken back out by ffmpeg.
Recorded record_a_tone(pc::Nanoseconds from_ns, const std::string& video = "")
{
    ScratchDir scratch("orbilo-sound");
    host::RunOptions options;
    options.record_path = scratch.file(video.empty() ? "tone.wav" : video);
    options.audio_hashes_path = scratch.file("tone.txt");
    options.record_from_ns = from_ns;
    Recorded got;
    {
        host::Recording recording(options, false);
        pc::Machine machine(host::headless_machine_config(options));
        pc::MachineBinding binding(machine);
        recording.attach(machine);
        machine.add_frame_listener(&recording);
        delay(120);
        sound(1000);
        got.tone_on_ns = machine.now();
        delay(300);
        nosound();
        delay(200);
        machine.remove_frame_listener(&recording);
        recording.finish();
        recording.detach();
        got.frames = machine.frames_synced();
    }
    std::size_t header = 44;
    if (!video.empty()) {
        const std::string raw = scratch.file("decoded.raw");
        const std::string command = "ffmpeg -nostdin -v error -i '" + options.record_path +
                                    "' -map 0:a -ac 1 -ar 48000 -f s16le -y '" + raw + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "ffmpeg could not decode the sound of " << video;
        options.record_path = raw;
        header = 0;
    }
    got.wav = file_bytes(options.record_path);
    if (got.wav.size() < header)
        return got;
    got.samples.resize((got.wav.size() - header) / 2);
    std::memcpy(got.samples.data(), got.wav.data() + header, 2 * got.samples.size());
    std::ifstream hashes(options.audio_hashes_path);
    for (std::string line; std::getline(hashes, line);)
        got.hash_lines.push_back(line);
    for (std::int64_t k = 0;; ++k)
        if (pc::vga_sync_start_of_frame(k) >= from_ns) {
            got.first_frame_ns = pc::vga_sync_start_of_frame(k);
            break;
        }
    return got;
}

TEST(SoundRecording, AWavFileHoldsTheToneFromTheFirstRecordedFrame)
{
    for (const pc::Nanoseconds from : {pc::Nanoseconds{0}, pc::ns_from_ms(100)}) {
        SCOPED_TRACE(from);
        const Recorded got = record_a_tone(from);
        ASSERT_GT(got.wav.size(), 44u);
        EXPECT_EQ(std::string(got.wav.begin(), got.wav.begin() + 4), "RIFF");
        EXPECT_EQ(le32(got.wav, 4), got.wav.size() - 8);
        EXPECT_EQ(std::string(got.wav.begin() + 36, got.wav.begin() + 40), "data");
        EXPECT_EQ(le32(got.wav, 40), got.wav.size() - 44);
        EXPECT_EQ(le32(got.wav, 24), 48'000u);
        // The sound lasts as long as the frames recorded, to the sync after the last one.
        const pc::Nanoseconds end = pc::vga_sync_start_of_frame(got.frames);
        EXPECT_NEAR(static_cast<double>(got.samples.size()), position_of(got.first_frame_ns, end), 1.0);
        // The tone starts where the program chose, counted from the first recorded frame.
        const double onset = position_of(got.first_frame_ns, got.tone_on_ns);
        EXPECT_NEAR(step_near(got.samples, onset), onset, 0.15);
        const std::vector<double> rises =
            rising_crossings(got.samples, static_cast<std::size_t>(onset), static_cast<std::size_t>(onset) + 14'000);
        ASSERT_GE(rises.size(), 200u);
        EXPECT_NEAR((rises.back() - rises[20]) / static_cast<double>(rises.size() - 21),
                    static_cast<double>(pc::PitInputHz / 1000) * 48'000 / pc::PitInputHz, 0.01);
    }
}

TEST(SoundRecording, AudioHashLinesCoverEachFrameOfTheSamples)
{
    const Recorded got = record_a_tone(pc::ns_from_ms(50));
    ASSERT_FALSE(got.hash_lines.empty());
    // One line a recorded frame: from the first at or after --from to the last of the run.
    EXPECT_EQ(static_cast<std::int64_t>(got.hash_lines.size()), got.frames - std::stoll(got.hash_lines.front()));
    std::int64_t expected_first = 0;
    for (const std::string& line : got.hash_lines) {
        std::istringstream fields(line);
        std::int64_t frame = 0;
        std::string time;
        std::int64_t first = 0;
        std::size_t count = 0;
        std::string sha;
        fields >> frame >> time >> first >> count >> sha;
        SCOPED_TRACE(line);
        ASSERT_EQ(first, expected_first);
        EXPECT_EQ(static_cast<double>(first),
                  std::ceil(position_of(got.first_frame_ns, pc::vga_sync_start_of_frame(frame)) - 1e-9));
        ASSERT_LE(static_cast<std::size_t>(first) + count, got.samples.size());
        EXPECT_EQ(sha, host::sha256_hex(got.wav.data() + 44 + 2 * first, 2 * count));
        expected_first += static_cast<std::int64_t>(count);
    }
    EXPECT_EQ(static_cast<std::size_t>(expected_first), got.samples.size());
}

// The sound track of a video keeps step with its frames: the tone starts at its moment within
// one frame, once the player has taken off the codec's start-up (its priming, kept in the file).
TEST(SoundRecording, AVideosSoundTrackStartsTheToneWithItsFrame)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const double frame_samples = 48'000 / 70.086;
    for (const char* video : {"tone.mp4", "tone.webm"}) {
        SCOPED_TRACE(video);
        const Recorded got = record_a_tone(0, video);
        ASSERT_GT(got.samples.size(), 20'000u);
        const double onset = position_of(got.first_frame_ns, got.tone_on_ns);
        std::size_t heard = 0;
        while (heard < got.samples.size() && std::abs(got.samples[heard]) < pc::SpeakerAmplitude / 4)
            ++heard;
        EXPECT_NEAR(static_cast<double>(heard), onset, frame_samples);
        // And it lasts as long as the frames.
        const double frames = position_of(got.first_frame_ns, pc::vga_sync_start_of_frame(got.frames));
        EXPECT_NEAR(static_cast<double>(got.samples.size()), frames, frame_samples);
    }
}

// The PC's speaker knows nothing of video modes, keys or programs: a tone left on plays through a
// mode set and past the program's end, as long as the machine runs (here the recording's hold).
TEST(SoundRecording, AToneLeftOnPlaysUntilTheMachineEnds)
{
    ScratchDir scratch("orbilo-sound");
    host::RunOptions options;
    options.record_path = scratch.file("left.wav");
    {
        host::Recording recording(options, false);
        pc::Machine machine(host::headless_machine_config(options));
        pc::MachineBinding binding(machine);
        recording.attach(machine);
        machine.add_frame_listener(&recording);
        sound(500);
        delay(200);
        REGS regs;
        regs.x.ax = 0x0013;
        int86(0x10, &regs, &regs);
        delay(100);  // and the program returns without nosound
        machine.wait_until(machine.now() + host::EndHoldNs);
        machine.remove_frame_listener(&recording);
        recording.finish();
        recording.detach();
    }
    const std::vector<std::uint8_t> wav = file_bytes(options.record_path);
    std::vector<std::int16_t> samples((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, 2 * samples.size());
    ASSERT_GT(samples.size(), 60'000u);
    // Every stretch of 0.1 s to the end has the tone's 50 periods.
    for (std::size_t from = 2'400; from + 4'800 <= samples.size(); from += 4'800) {
        SCOPED_TRACE(from);
        EXPECT_NEAR(static_cast<double>(rising_crossings(samples, from, from + 4'800).size()), 50.0, 1.0);
    }
}

TEST(SoundRecording, TheSameRunGivesTheSameSound)
{
    EXPECT_EQ(record_a_tone(0).hash_lines, record_a_tone(0).hash_lines);
}

}  // namespace
