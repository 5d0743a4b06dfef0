// Start-up: orbilo --version, --help and a headless --run-for 0, each against an empty C++
// program (empty_program.cpp, which loads the C++ runtime as every C++ program does). Each side
// is a batch of runs as its own processes; main.cpp prints the ratios of interleaved rounds
// (goal: at most 2x).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "child_run.h"
#include "ratios.h"

namespace {

constexpr int RunsPerBatch = 20;
constexpr double StartUpGoal = 2.0;

void time_runs(benchmark::State& state, const std::string& program, const std::vector<std::string>& args)
{
    for (auto _ : state) {
        double seconds = 0;
        for (int i = 0; i < RunsPerBatch; ++i) {
            std::vector<std::string> command{program};
            command.insert(command.end(), args.begin(), args.end());
            const bench::ChildRun run = bench::run_child(command);
            if (!run.ok()) {
                state.SkipWithError((program + " failed: " + run.failure).c_str());
                return;
            }
            seconds += run.seconds;
        }
        state.SetIterationTime(seconds / RunsPerBatch);
    }
}

std::string orbilo() { return bench::build_program("orbilo").string(); }

void BM_StartUp_EmptyProgram(benchmark::State& state)
{
    time_runs(state, bench::build_program("bench/orbilo_empty_program").string(), {});
}
void BM_StartUp_Version(benchmark::State& state) { time_runs(state, orbilo(), {"--version"}); }
void BM_StartUp_Help(benchmark::State& state) { time_runs(state, orbilo(), {"--help"}); }
void BM_StartUp_HeadlessRunFor0(benchmark::State& state)
{
    time_runs(state, orbilo(), {"--headless", "--run-for", "0"});
}
BENCHMARK(BM_StartUp_EmptyProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUp_Version)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUp_Help)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUp_HeadlessRunFor0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr const char* Empty = "BM_StartUp_EmptyProgram/iterations:1/manual_time";
const bench::RegisterRatio version("orbilo --version / an empty C++ program",
                                   "BM_StartUp_Version/iterations:1/manual_time", Empty, StartUpGoal);
const bench::RegisterRatio help("orbilo --help / an empty C++ program", "BM_StartUp_Help/iterations:1/manual_time",
                                Empty, StartUpGoal);
const bench::RegisterRatio headless("orbilo --headless --run-for 0 / an empty C++ program",
                                    "BM_StartUp_HeadlessRunFor0/iterations:1/manual_time", Empty, StartUpGoal);

}  // namespace
