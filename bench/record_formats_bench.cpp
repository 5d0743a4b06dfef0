// The whole demo recorded to every format, each by the orbilo command as a child process, in
// one run: host seconds, the size of what it wrote, and its time against the y4m file's (which
// converts every frame and encodes nothing). Goal: the GIF (at its own size, 320 x 240) within 3
// times the y4m run.
//
// The y4m run is made before and after the others, and the faster of the two is the baseline,
// so that a machine that slows down or speeds up during the run shows in neither direction.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double GifGoal = 3.0;

struct Format {
    const char* name;
    std::vector<std::string> args;  // with OUT standing for the output's path
    const char* output;             // the name of the output in the scratch directory
    double goal;                    // at most this many times the y4m run; 0: none set
};

const std::vector<Format>& formats()
{
    static const std::vector<Format> all = {
        {"y4m stream to /dev/null", {"--record", "-"}, "", 0},
        {"numbered PNG files", {"--record", "OUT"}, "frames/f%05d.png", 3.0},
        {"gif 320 x 240", {"--record", "OUT"}, "demo.gif", GifGoal},
        {"gif 640 x 480 (--scale 2)", {"--record", "OUT", "--scale", "2"}, "demo2.gif", 0},
        {"mp4 640 x 400", {"--record", "OUT"}, "demo.mp4", 0},
        {"mp4 960 x 720 (--square-pixels)", {"--record", "OUT", "--square-pixels"}, "square.mp4", 0},
        {"webm 640 x 480", {"--record", "OUT"}, "demo.webm", 0},
        {"webm 960 x 720 (--square-pixels)", {"--record", "OUT", "--square-pixels"}, "square.webm", 0},
    };
    return all;
}

std::uintmax_t bytes_under(const fs::path& path)
{
    std::error_code error;
    if (fs::is_regular_file(path, error))
        return fs::file_size(path);
    std::uintmax_t total = 0;
    if (fs::is_directory(path, error))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                total += entry.file_size();
    return total;
}

struct Measured {
    double seconds = 0;
    std::uintmax_t bytes = 0;
    std::string failure;
};

Measured record(const fs::path& dir, const std::vector<std::string>& args, const std::string& output)
{
    fs::remove_all(dir);
    fs::create_directories(dir / "frames");
    std::vector<std::string> command = {bench::build_program("orbilo").string(), "--headless"};
    for (const std::string& arg : args)
        command.push_back(arg == "OUT" ? (dir / output).string() : arg);
    // Earlier writes still on their way to the disk would compete with this run's.
    ::sync();
    const bench::ChildRun run = bench::run_child(command, "/dev/null");
    Measured measured{run.seconds, 0, run.failure};
    if (run.ok())
        measured.bytes =
            output.empty() ? 0 : bytes_under(output.find('%') != std::string::npos ? dir / "frames" : dir / output);
    fs::remove_all(dir);
    return measured;
}

void BM_RecordWholeDemoEveryFormat(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("orbilo-formats-" + std::to_string(::getpid()));
    const std::vector<std::string> y4m_args = {"--record", "OUT"};
    for (auto _ : state) {
        const Measured y4m_before = record(dir, y4m_args, "demo.y4m");
        std::vector<Measured> measured;
        for (const Format& format : formats())
            measured.push_back(record(dir, format.args, format.output));
        const Measured y4m_after = record(dir, y4m_args, "demo.y4m");
        if (!y4m_before.failure.empty() || !y4m_after.failure.empty()) {
            state.SkipWithError(("orbilo --record demo.y4m failed: " + y4m_before.failure + y4m_after.failure).c_str());
            break;
        }
        const double baseline = std::min(y4m_before.seconds, y4m_after.seconds);
        state.SetIterationTime(baseline);
        std::printf("\nwhole demo, recorded by orbilo --headless --record:\n");
        std::printf("  %-34s %8s %10s %9s\n", "format", "host s", "size MB", "x y4m");
        std::printf("  %-34s %8.2f %10.1f %9.2f   (faster of %.2f and %.2f s)\n", "y4m file 640 x 400", baseline,
                    static_cast<double>(y4m_after.bytes) / 1e6, 1.0, y4m_before.seconds, y4m_after.seconds);
        for (std::size_t i = 0; i < measured.size(); ++i) {
            const Format& format = formats()[i];
            if (!measured[i].failure.empty()) {
                std::printf("  %-34s failed: %s\n", format.name, measured[i].failure.c_str());
                continue;
            }
            const double ratio = measured[i].seconds / baseline;
            std::string goal;
            if (format.goal > 0)
                goal = "   (goal: at most " + std::to_string(static_cast<int>(format.goal)) + "x)" +
                       (ratio <= format.goal ? "" : "  MISSED");
            std::printf("  %-34s %8.2f %10.1f %9.2f%s\n", format.name, measured[i].seconds,
                        static_cast<double>(measured[i].bytes) / 1e6, ratio, goal.c_str());
            if (std::string(format.output) == "demo.gif")
                state.counters["gif_x_y4m"] = ratio;
        }
        std::printf("\n");
    }
}
BENCHMARK(BM_RecordWholeDemoEveryFormat)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
