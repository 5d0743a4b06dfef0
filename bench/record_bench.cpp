// The whole demo recorded headless on virtual time, as a user runs it: the orbilo command is
// started as a child process, and its speed (emulated time over host time) and peak resident
// memory (wait4's ru_maxrss) are reported. Goals: at least 100 times real time, at most 48 MB.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "child_run.h"
#include "vga/vga_timing.h"

namespace {

namespace fs = std::filesystem;

constexpr double SpeedGoal = 100.0;
constexpr double MemoryGoalMb = 48.0;
constexpr double VgaFrameSeconds = 1.0 / pc::VgaFrameHz;
constexpr std::size_t Y4mFrameBytes = 6 + 640 * 400 * 3 / 2;

// Runs orbilo with args, its standard output to stdout_path.
bench::ChildRun run_orbilo(std::vector<std::string> args, const std::string& stdout_path)
{
    args.insert(args.begin(), bench::build_program("orbilo").string());
    return bench::run_child(std::move(args), stdout_path);
}

void report(benchmark::State& state, const char* what, double emulated_s, const bench::ChildRun& run)
{
    const double speed = emulated_s / run.seconds;
    const double peak_rss_mb = static_cast<double>(run.peak_rss_kib) / 1024.0;
    state.counters["x_real_time"] = speed;
    state.counters["peak_rss_MB"] = peak_rss_mb;
    state.counters["emulated_s"] = emulated_s;
    std::printf("%s: %.1f s of emulated time in %.3f s: %.0fx real time (goal: at least %.0fx)%s; peak resident "
                "memory %.1f MB (goal: at most %.0f MB)%s\n",
                what, emulated_s, run.seconds, speed, SpeedGoal, speed >= SpeedGoal ? "" : "  MISSED", peak_rss_mb,
                MemoryGoalMb, peak_rss_mb <= MemoryGoalMb ? "" : "  MISSED");
}

// The whole demo to a .y4m file (every frame at 640 x 400, 4:2:0).
void BM_RecordWholeDemoToY4mFile(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("orbilo-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string video = (dir / "demo.y4m").string();
    bench::ChildRun run;
    double emulated_s = 0;
    for (auto _ : state) {
        // Earlier writes still on their way to the disk would compete with this run's: the
        // measurement starts from a quiet file system.
        ::sync();
        run = run_orbilo({"--headless", "--record", video}, "/dev/null");
        if (!run.ok()) {
            state.SkipWithError(("orbilo --record failed: " + run.failure).c_str());
            break;
        }
        const std::size_t frames = fs::file_size(video) / Y4mFrameBytes;
        emulated_s = static_cast<double>(frames) * VgaFrameSeconds;
        state.SetIterationTime(run.seconds);
        fs::remove(video);
    }
    fs::remove_all(dir);
    if (run.ok())
        report(state, "whole demo to a .y4m file", emulated_s, run);
}
BENCHMARK(BM_RecordWholeDemoToY4mFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same stream to standard output, thrown away: the emulation and the conversion without the
// file system.
void BM_RecordWholeDemoStreamToNull(benchmark::State& state)
{
    bench::ChildRun run;
    double emulated_s = 0;
    const fs::path hashes = fs::temp_directory_path() / ("orbilo-bench-" + std::to_string(::getpid()) + ".txt");
    for (auto _ : state) {
        run = run_orbilo({"--headless", "--record", "-", "--frame-hashes", hashes.string()}, "/dev/null");
        if (!run.ok()) {
            state.SkipWithError(("orbilo --record - failed: " + run.failure).c_str());
            break;
        }
        std::size_t lines = 0;
        if (std::FILE* file = std::fopen(hashes.c_str(), "r")) {
            for (int c; (c = std::fgetc(file)) != EOF;)
                lines += c == '\n';
            std::fclose(file);
        }
        emulated_s = static_cast<double>(lines) * VgaFrameSeconds;
        state.SetIterationTime(run.seconds);
    }
    fs::remove(hashes);
    if (run.ok())
        report(state, "whole demo as a y4m stream to /dev/null, with frame hashes", emulated_s, run);
}
BENCHMARK(BM_RecordWholeDemoStreamToNull)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
