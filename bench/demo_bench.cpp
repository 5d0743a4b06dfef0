// The whole demo on virtual time with its console output off: how many times faster than the
// emulated run it plays, and the peak resident memory of the orbilo command playing it.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "machine.h"
#include "orbilo.h"

extern char** environ;

namespace {

constexpr double SpeedGoal = 200.0;     // times faster than the emulated time, at least
constexpr double MemoryGoalMiB = 32.0;  // peak resident memory, at most

void BM_WholeDemoVirtualTime(benchmark::State& state)
{
    double emulated_s = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pc::MachineConfig config;
        config.console_output = nullptr;
        pc::Machine machine(config);
        pc::MachineBinding binding(machine);
        orbilo::main();
        emulated_s += pc::seconds_from_ns(machine.now());
    }
    const double host_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double faster = emulated_s / host_s;
    state.counters["emulated_s"] = emulated_s / static_cast<double>(state.iterations());
    state.counters["times_faster"] = faster;
    std::printf("whole demo on virtual time: %.1f s emulated, played %.0fx faster (goal: at least %.0fx)%s\n",
                emulated_s / static_cast<double>(state.iterations()), faster, SpeedGoal,
                faster >= SpeedGoal ? "" : "  MISSED");
}
// A fixed count, so that the function runs once and prints its line once.
BENCHMARK(BM_WholeDemoVirtualTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The orbilo command next to this benchmark's directory in the build tree.
std::filesystem::path orbilo_command()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    self[length] = '\0';
    return std::filesystem::path(self).parent_path().parent_path() / "orbilo";
}

// Plays the whole demo headless in a child process and returns its peak resident set in KiB,
// or -1 when it could not be run or failed.
long child_peak_rss_kib(const std::filesystem::path& command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string path = command.string();
    char headless[] = "--headless";
    char* argv[] = {const_cast<char*>(path.c_str()), headless, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_WholeDemoPeakMemory(benchmark::State& state)
{
    const std::filesystem::path command = orbilo_command();
    long peak_kib = 0;
    for (auto _ : state) {
        peak_kib = child_peak_rss_kib(command);
        if (peak_kib < 0) {
            state.SkipWithError(("cannot play " + command.string() + " --headless").c_str());
            return;
        }
    }
    const double peak_mib = static_cast<double>(peak_kib) / 1024.0;
    state.counters["peak_rss_MiB"] = peak_mib;
    std::printf("whole demo, orbilo --headless: peak resident memory %.1f MiB (goal: at most %.0f MiB)%s\n", peak_mib,
                MemoryGoalMiB, peak_mib <= MemoryGoalMiB ? "" : "  MISSED");
}
BENCHMARK(BM_WholeDemoPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
