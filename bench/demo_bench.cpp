// The whole demo on virtual time with its console output off: how many times faster than the
// emulated run it plays, and the peak resident memory of the orbilo command playing it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "child_run.h"
#include "machine/machine.h"
#include "orbilo.h"

namespace {

constexpr double SpeedGoal = 1000.0;    // times faster than the emulated time, at least
constexpr double MemoryGoalMiB = 32.0;  // peak resident memory, at most

void BM_WholeDemoVirtualTime(benchmark::State& state)
{
    // The median of the plays: a shared host's busy moment slows one of them, not the verdict.
    double emulated_s = 0;
    std::vector<double> speeds;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        pc::Machine machine;
        pc::MachineBinding binding(machine);
        orbilo::main();
        emulated_s = pc::seconds_from_ns(machine.now());
        speeds.push_back(emulated_s / std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    std::sort(speeds.begin(), speeds.end());
    const double faster = speeds[speeds.size() / 2];
    state.counters["emulated_s"] = emulated_s;
    state.counters["times_faster"] = faster;
    std::printf("whole demo on virtual time: %.1f s emulated, played %.0fx faster, median of %zu (goal: at least %.0fx)%s\n",
                emulated_s, faster, speeds.size(), SpeedGoal, faster >= SpeedGoal ? "" : "  MISSED");
}
// A fixed count, so that the function runs once and prints its line once.
BENCHMARK(BM_WholeDemoVirtualTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

void BM_WholeDemoPeakMemory(benchmark::State& state)
{
    // The whole demo played headless in a child process.
    const std::string command = bench::build_program("orbilo").string();
    long peak_kib = 0;
    for (auto _ : state) {
        const bench::ChildRun run = bench::run_child({command, "--headless"});
        if (!run.ok()) {
            state.SkipWithError(("orbilo --headless failed: " + run.failure).c_str());
            return;
        }
        peak_kib = run.peak_rss_kib;
    }
    const double peak_mib = static_cast<double>(peak_kib) / 1024.0;
    state.counters["peak_rss_MiB"] = peak_mib;
    std::printf("whole demo, orbilo --headless: peak resident memory %.1f MiB (goal: at most %.0f MiB)%s\n", peak_mib,
                MemoryGoalMiB, peak_mib <= MemoryGoalMiB ? "" : "  MISSED");
}
BENCHMARK(BM_WholeDemoPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
