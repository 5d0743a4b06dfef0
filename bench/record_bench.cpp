// The whole demo recorded headless on virtual time, as a user runs it: the orbilo command is
// started as a child process, and its speed (emulated time over host time) and peak resident
// memory (wait4's ru_maxrss) are reported. Goals: at least 100 times real time, at most 48 MB.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double SpeedGoal = 100.0;
constexpr double MemoryGoalMb = 48.0;
constexpr double VgaFrameSeconds = 359'200.0 / 25'175'000.0;
constexpr std::size_t Y4mFrameBytes = 6 + 640 * 400 * 3 / 2;

// The orbilo command sits in the build directory, one level above this program.
fs::path orbilo_path() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "orbilo"; }

struct ChildRun {
    double seconds = 0;
    double peak_rss_mb = 0;
    int status = -1;
};

// Runs orbilo with args, its standard output to stdout_path and its messages nowhere; the host time and the child's own
// peak resident set.
ChildRun run_orbilo(const std::vector<std::string>& args, const std::string& stdout_path)
{
    std::vector<std::string> all = {orbilo_path().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return run;
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_rss_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KB on Linux
    run.status = status;
    return run;
}

void report(benchmark::State& state, const char* what, double emulated_s, const ChildRun& run)
{
    const double speed = emulated_s / run.seconds;
    state.counters["x_real_time"] = speed;
    state.counters["peak_rss_MB"] = run.peak_rss_mb;
    state.counters["emulated_s"] = emulated_s;
    std::printf("%s: %.1f s of emulated time in %.3f s: %.0fx real time (goal: at least %.0fx)%s; peak resident "
                "memory %.1f MB (goal: at most %.0f MB)%s\n",
                what, emulated_s, run.seconds, speed, SpeedGoal, speed >= SpeedGoal ? "" : "  MISSED", run.peak_rss_mb,
                MemoryGoalMb, run.peak_rss_mb <= MemoryGoalMb ? "" : "  MISSED");
}

// The whole demo to a .y4m file (every frame at 640 x 400, 4:2:0).
void BM_RecordWholeDemoToY4mFile(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("orbilo-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string video = (dir / "demo.y4m").string();
    ChildRun run;
    double emulated_s = 0;
    for (auto _ : state) {
        // Earlier writes still on their way to the disk would compete with this run's: the
        // measurement starts from a quiet file system.
        ::sync();
        run = run_orbilo({"--headless", "--record", video}, "/dev/null");
        if (run.status != 0) {
            state.SkipWithError("orbilo --record failed");
            break;
        }
        const std::size_t frames = fs::file_size(video) / Y4mFrameBytes;
        emulated_s = static_cast<double>(frames) * VgaFrameSeconds;
        state.SetIterationTime(run.seconds);
        fs::remove(video);
    }
    fs::remove_all(dir);
    if (run.status == 0)
        report(state, "whole demo to a .y4m file", emulated_s, run);
}
BENCHMARK(BM_RecordWholeDemoToY4mFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same stream to standard output, thrown away: the emulation and the conversion without the
// file system.
void BM_RecordWholeDemoStreamToNull(benchmark::State& state)
{
    ChildRun run;
    double emulated_s = 0;
    const fs::path hashes = fs::temp_directory_path() / ("orbilo-bench-" + std::to_string(::getpid()) + ".txt");
    for (auto _ : state) {
        run = run_orbilo({"--headless", "--record", "-", "--frame-hashes", hashes.string()}, "/dev/null");
        if (run.status != 0) {
            state.SkipWithError("orbilo --record - failed");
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
    if (run.status == 0)
        report(state, "whole demo as a y4m stream to /dev/null, with frame hashes", emulated_s, run);
}
BENCHMARK(BM_RecordWholeDemoStreamToNull)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
