// What a user waits for, each path against a baseline of its own (main.cpp prints each ratio as
// the median of interleaved rounds):
//   the hash run (orbilo --frame-hashes), per emulated second, against SHA-256 of the same bytes
//     on plain arrays (every frame's 13h picture and palette);
//   the record run (orbilo --record x.mp4) against the encoder alone, the ffmpeg command with
//     the same arguments reading the same stream from a y4m file;
//   a window frame on the CPU (the frame taken from the machine, its colours, the scaling to a
//     960 x 720 place) against the same look-up and scaling on plain arrays.
// Beside them, without a baseline: the start-up of a process that does nothing, and what the
// real-time waits of a program that waits for each retrace cost a core, and how late they wake.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "machine/clock.h"
#include "orbilo/dos.h"
#include "record/ffmpeg_sink.h"
#include "window/frame_exchange.h"
#include "orbilo/libs.h"
#include "machine/machine.h"
#include "window/picture_scaler.h"
#include "ratios.h"
#include "vga/vga_timing.h"

namespace {

namespace fs = std::filesystem;

constexpr double VgaFrameSeconds = 1.0 / pc::VgaFrameHz;

// Goals. The hash run hashed every frame before it reused the hashes of unchanged pictures; it
// then measured 1.82x and 1.89x the plain hashing (medians of 5 rounds), and the goal is 0.8 of
// their mean.
constexpr double HashRunGoal = 0.8 * 1.85;
constexpr double RecordRunGoal = 1.05;
constexpr double WindowFrameGoal = 1.0;

// A folder for the runs' files, removed when the benchmarks end.
class Scratch {
public:
    Scratch() : path_(fs::temp_directory_path() / ("orbilo-bench-paths-" + std::to_string(::getpid())))
    {
        fs::create_directories(path_);
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path file(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

const Scratch& scratch()
{
    static const Scratch folder;
    return folder;
}

std::size_t count_lines(const fs::path& path)
{
    std::size_t lines = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            lines += c == '\n';
        std::fclose(file);
    }
    return lines;
}

bench::ChildRun run_orbilo(std::vector<std::string> args)
{
    args.insert(args.begin(), bench::build_program("orbilo").string());
    return bench::run_child(std::move(args));
}

// --- The hash run.

void BM_HashRun_PerEmulatedSecond(benchmark::State& state)
{
    const fs::path hashes = scratch().file("hashes.txt");
    for (auto _ : state) {
        const bench::ChildRun run = run_orbilo({"--frame-hashes", hashes.string()});
        const std::size_t frames = count_lines(hashes);
        if (!run.ok() || frames == 0) {
            state.SkipWithError(("orbilo --frame-hashes failed: " + run.failure).c_str());
            return;
        }
        state.SetIterationTime(run.seconds / (static_cast<double>(frames) * VgaFrameSeconds));
    }
}
BENCHMARK(BM_HashRun_PerEmulatedSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainSha256_PerEmulatedSecond(benchmark::State& state)
{
    // A second's frames of mode 13h, as the hash file hashes them: indexes, then the palette.
    constexpr int Frames = 70;
    std::vector<std::uint8_t> frame(320 * 200 + 768);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Frames; ++i) {
            frame[0] = static_cast<std::uint8_t>(i);
            unsigned int length = 0;
            EVP_Digest(frame.data(), frame.size(), digest.data(), &length, EVP_sha256(), nullptr);
            benchmark::DoNotOptimize(digest.data());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds * pc::VgaFrameHz / Frames);
    }
}
BENCHMARK(BM_PlainSha256_PerEmulatedSecond)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- The record run.

void BM_RecordRun_Mp4(benchmark::State& state)
{
    const fs::path video = scratch().file("demo.mp4");
    for (auto _ : state) {
        const bench::ChildRun run = run_orbilo({"--record", video.string()});
        if (!run.ok()) {
            state.SkipWithError(("orbilo --record x.mp4 failed: " + run.failure).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}
BENCHMARK(BM_RecordRun_Mp4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The stream orbilo gives ffmpeg, made once.
const fs::path& demo_stream()
{
    static const fs::path stream = [] {
        const fs::path path = scratch().file("demo.y4m");
        if (!run_orbilo({"--record", path.string()}).ok())
            return fs::path();
        return path;
    }();
    return stream;
}

void BM_EncoderAlone_Mp4(benchmark::State& state)
{
    const fs::path& stream = demo_stream();
    if (stream.empty()) {
        state.SkipWithError("orbilo --record x.y4m failed");
        return;
    }
    // The recorder's own arguments for a file; only where the file is named differs (the recorder
    // hands ffmpeg an open descriptor).
    std::vector<std::string> args = host::ffmpeg_arguments(host::VideoContainer::mp4, true);
    args.back() = "file:" + scratch().file("alone.mp4").string();
    args.insert(args.begin(), "ffmpeg");
    for (auto _ : state) {
        const bench::ChildRun run = bench::run_child(args, "/dev/null", stream.string());
        if (!run.ok()) {
            state.SkipWithError(("ffmpeg alone failed: " + run.failure).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}
BENCHMARK(BM_EncoderAlone_Mp4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- A window frame scaled on the CPU (a host without graphics hardware).

constexpr host::Size WindowPlace{960, 720};

void BM_WindowFrame_Emulated(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    SGM(0x13);
    // Every row holds every colour, so a change of one DAC entry changes every row.
    for (int i = 0; i < 64000; ++i)
        video_buffer[i] = static_cast<unsigned char>(i + i / 320);
    host::FrameExchange exchange;
    host::PictureScaler scaler;
    std::vector<std::uint32_t> rgb;
    int entry = 0;
    for (auto _ : state) {
        outp(0x3C8, static_cast<std::uint8_t>(entry));
        outp(0x3C9, static_cast<std::uint8_t>(entry)), outp(0x3C9, 20), outp(0x3C9, 40);
        entry = (entry + 1) & 255;
        machine.wait_until(pc::vga_sync_start_of_frame(machine.frames_synced()));
        exchange.publish(machine);
        const pc::Picture& picture = exchange.latest().picture;
        rgb.resize(static_cast<std::size_t>(picture.width) * picture.height);
        picture.to_rgb32(rgb.data());
        scaler.scale(rgb.data(), {picture.width, picture.height}, WindowPlace, host::ViewFilter::smooth);
        benchmark::DoNotOptimize(scaler.output().data());
    }
}
BENCHMARK(BM_WindowFrame_Emulated)->Unit(benchmark::kMicrosecond);

void BM_WindowFrame_PlainArrays(benchmark::State& state)
{
    std::vector<std::uint8_t> indexes(64000);
    for (int i = 0; i < 64000; ++i)
        indexes[i] = static_cast<std::uint8_t>(i + i / 320);
    std::array<std::uint32_t, 256> palette{};
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = i * 0x010101u;
    host::PictureScaler scaler;
    std::vector<std::uint32_t> rgb(64000);
    int entry = 0;
    for (auto _ : state) {
        palette[entry] = static_cast<std::uint32_t>(entry) << 16 | 0x5090;
        entry = (entry + 1) & 255;
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = palette[indexes[i]];
        scaler.scale(rgb.data(), {320, 200}, WindowPlace, host::ViewFilter::smooth);
        benchmark::DoNotOptimize(scaler.output().data());
    }
}
BENCHMARK(BM_WindowFrame_PlainArrays)->Unit(benchmark::kMicrosecond);

// --- Start-up and the real-time wait.

// A process that starts, loads its libraries and ends: what every run and every test pays.
void BM_StartUp(benchmark::State& state)
{
    for (auto _ : state) {
        const bench::ChildRun run = run_orbilo({"--version"});
        if (!run.ok()) {
            state.SkipWithError(("orbilo --version failed: " + run.failure).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}
BENCHMARK(BM_StartUp)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The waits of a program that waits for each vertical retrace, for a second of real time: the
// share of one core the waiting thread takes, and how late the host wakes it (the median, the
// 95th percentile and the latest wake, in microseconds).
void BM_RealTimeWait_CpuAndLateness(benchmark::State& state)
{
    const auto thread_cpu_ns = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    };
    for (auto _ : state) {
        pc::SteadyHostTimer clock;
        std::vector<pc::Nanoseconds> late;
        const double cpu_start = thread_cpu_ns();
        const pc::Nanoseconds end = pc::ns_from_ms(1000);
        const auto wait = [&](pc::Nanoseconds deadline) {
            clock.sleep_until(deadline);
            late.push_back(clock.now() - deadline);
        };
        while (clock.now() < end) {
            // The start of the next retrace, then its end.
            pc::Nanoseconds next = pc::vga_next_status_change(clock.now());
            while ((pc::vga_input_status_at(next) & pc::StatusVerticalRetrace) == 0)
                next = pc::vga_next_status_change(next);
            wait(next);
            wait(pc::vga_next_status_change(next));
        }
        const double cpu = thread_cpu_ns() - cpu_start;
        std::sort(late.begin(), late.end());
        const auto at = [&](double share) {
            return static_cast<double>(late[static_cast<std::size_t>(share * static_cast<double>(late.size() - 1))]) / 1e3;
        };
        state.counters["cpu_percent"] = 100.0 * cpu / static_cast<double>(clock.now());
        state.counters["late_median_us"] = at(0.5);
        state.counters["late_p95_us"] = at(0.95);
        state.counters["late_max_us"] = at(1.0);
    }
}
BENCHMARK(BM_RealTimeWait_CpuAndLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

const bench::RegisterRatio hash_run("hash run / plain SHA-256, per emulated second", "BM_HashRun_PerEmulatedSecond/iterations:1/manual_time",
                                    "BM_PlainSha256_PerEmulatedSecond/manual_time", HashRunGoal);
const bench::RegisterRatio record_run("record run .mp4 / the encoder alone", "BM_RecordRun_Mp4/iterations:1/manual_time",
                                      "BM_EncoderAlone_Mp4/iterations:1/manual_time", RecordRunGoal);
const bench::RegisterRatio window_frame("window frame on the CPU / plain look-up and scaling", "BM_WindowFrame_Emulated",
                                        "BM_WindowFrame_PlainArrays", WindowFrameGoal);

}  // namespace
