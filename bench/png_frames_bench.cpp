// Numbered PNG frames: the whole demo recorded as frames/f%05d.png against the same run to a
// y4m file (which converts every frame and encodes nothing), interleaved, the median ratio of
// three pairs (goal: at most 3x); and the cost per file of the output-file rules for a sequence
// (a temporary name, renamed once whole) against creating each file in place without them.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "files/file_sequence.h"
#include "files/output_file.h"
#include "ratios.h"

namespace {

namespace fs = std::filesystem;

constexpr double PngFramesGoal = 3.0;
constexpr int Pairs = 3;
constexpr std::size_t FileBytes = 6'500;  // about the demo's mean frame at the sequence's setting
constexpr int FilesPerRound = 200;

fs::path scratch(const char* what)
{
    return fs::temp_directory_path() / ("orbilo-" + std::string(what) + "-" + std::to_string(::getpid()));
}

bench::ChildRun record(const fs::path& dir, const std::string& output)
{
    fs::remove_all(dir);
    fs::create_directories(dir / "frames");
    // Earlier writes still on their way to the disk would compete with this run's.
    ::sync();
    const bench::ChildRun run = bench::run_child(
        {bench::build_program("orbilo").string(), "--headless", "--record", (dir / output).string()}, "/dev/null");
    fs::remove_all(dir);
    return run;
}

void BM_PngFramesWholeDemoVsY4m(benchmark::State& state)
{
    const fs::path dir = scratch("pngframes");
    for (auto _ : state) {
        std::vector<double> ratios;
        double png_s = 0;
        double y4m_s = 0;
        for (int pair = 0; pair < Pairs; ++pair) {
            const bench::ChildRun y4m = record(dir, "demo.y4m");
            const bench::ChildRun png = record(dir, "frames/f%05d.png");
            if (!y4m.ok() || !png.ok()) {
                state.SkipWithError(("orbilo --record failed: " + y4m.failure + png.failure).c_str());
                return;
            }
            ratios.push_back(png.seconds / y4m.seconds);
            png_s += png.seconds / Pairs;
            y4m_s += y4m.seconds / Pairs;
        }
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[Pairs / 2];
        state.SetIterationTime(png_s);
        state.counters["png_x_y4m"] = ratio;
        std::printf("whole demo as numbered PNG files: %.2f s against %.2f s to a y4m file (means of %d pairs); "
                    "median ratio %.2fx (goal: at most %.0fx)%s\n",
                    png_s, y4m_s, Pairs, ratio, PngFramesGoal, ratio <= PngFramesGoal ? "" : "  MISSED");
    }
}
BENCHMARK(BM_PngFramesWholeDemoVsY4m)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One round: FilesPerRound files in a fresh folder, then the folder emptied outside the timing.
template <typename WriteFiles>
void time_files(benchmark::State& state, const char* what, WriteFiles write_files)
{
    const fs::path dir = scratch(what);
    const std::vector<char> bytes(FileBytes, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        state.ResumeTiming();
        write_files(dir, bytes);
    }
    fs::remove_all(dir);
    state.SetItemsProcessed(state.iterations() * FilesPerRound);
}

std::string frame_name(const fs::path& dir, int number) { return (dir / ("f" + std::to_string(number) + ".png")).string(); }

void BM_SequenceFilesUnderTemporaryNames(benchmark::State& state)
{
    time_files(state, "seqfiles", [](const fs::path& dir, const std::vector<char>& bytes) {
        host::FileSequence files(frame_name(dir, 0), "record");
        for (int i = 0; i < FilesPerRound; ++i)
            files.write_file(bytes.data(), bytes.size(), frame_name(dir, i + 1));
        files.finish();
    });
}
BENCHMARK(BM_SequenceFilesUnderTemporaryNames)->Unit(benchmark::kMicrosecond);

// What the sequence wrote before: an OutputFile per frame.
void BM_SequenceFilesOneOutputFileEach(benchmark::State& state)
{
    time_files(state, "outfiles", [](const fs::path& dir, const std::vector<char>& bytes) {
        for (int i = 0; i < FilesPerRound; ++i) {
            host::OutputFile file(frame_name(dir, i), "record");
            file.write(bytes.data(), bytes.size());
            file.commit();
        }
    });
}
BENCHMARK(BM_SequenceFilesOneOutputFileEach)->Unit(benchmark::kMicrosecond);

// The floor: each file created under its own name and written in place, which a failure would
// leave half written.
void BM_SequenceFilesInPlace(benchmark::State& state)
{
    time_files(state, "plainfiles", [](const fs::path& dir, const std::vector<char>& bytes) {
        for (int i = 0; i < FilesPerRound; ++i) {
            const int fd = ::open(frame_name(dir, i).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                std::abort();
            ::close(fd);
        }
    });
}
BENCHMARK(BM_SequenceFilesInPlace)->Unit(benchmark::kMicrosecond);

const bench::RegisterRatio sequence_files("PNG sequence files: temporary names / in place",
                                          "BM_SequenceFilesUnderTemporaryNames", "BM_SequenceFilesInPlace", 2.0);

}  // namespace
