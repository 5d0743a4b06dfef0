// Real time in a window, on a virtual X server: the frames a program polling the retrace sees
// against the frames due, with and without the side view; how much emulated time plays in how
// much real time; the host processor the demo takes while it plays, and what a program's sound
// adds to that. Each run is a child process, as a user would start it; the benchmarks skip
// themselves where Xvfb is missing.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "vga/vga_timing.h"

// Both benchmarks start the program under test with spawn() on the one X server that display()
// keeps, and collect its stdout and stderr in files in that server's folder. The frame benchmark
// goes through play(), which waits for the program to end and only then parses what it printed.
// The CPU benchmark instead reads the child's tick counters twice while it runs, then stops it.
// Results go out as counters and as printed ratio lines; a missed goal adds MISSED to its line but
// does not fail the benchmark.
extern char** environ;

namespace {

constexpr double FramesGoal = 0.99;       // frames seen of frames due, at least
constexpr double RealTimeGoal = 0.99;     // emulated seconds a real second, at least
constexpr double CpuGoalPercent = 3.0;    // of one core while the demo plays, at most
// Used both for the time of the ESC key and for the number of frames due, so the two stay in step
// when it changes.
constexpr int PlaySeconds = 10;
constexpr int DemoCpuSeconds = 20;

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the child's pid, or -1 if it could not be started. posix_spawnp reports failure by its
// return value, not through errno.
pid_t spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err,
            const std::vector<std::string>& extra_env = {})
{
    // These pointers borrow the strings in args, which must stay alive and unchanged until the
    // spawn call returns.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_strings(extra_env);
    std::vector<char*> env;
    for (std::string& e : env_strings)
        env.push_back(e.data());
    // The extra variables go in ahead of the inherited ones, so a child that searches from the
    // front finds the given DISPLAY before one that was already set.
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Runs with and without the side view share file names; truncating keeps an earlier run's
    // output from being parsed as this one's.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Gives the exit code, or -1 for a child ended by a signal. A wait interrupted by a signal is
// started again.
int wait_for(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A virtual X server for the benchmarks' lifetime.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        dir_ = "/tmp/orbilo-window-bench-" + std::to_string(getpid());
        std::filesystem::create_directories(dir_);
        const std::string display_file = dir_ + "/display";
        // With -displayfd the server picks a free display number itself and writes it to
        // descriptor 3. The exec makes the server take over the shell's process, so pid_ is the
        // server and the destructor's SIGTERM reaches it.
        const std::string command =
            "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>" + display_file + " 2>/dev/null";
        pid_ = spawn({"sh", "-c", command}, "/dev/null", "/dev/null");
        // Polls for up to 10 s (200 waits of 50 ms). On a timeout display_ stays empty, which is
        // how ok() knows.
        for (int i = 0; pid_ > 0 && i < 200; ++i) {
            const std::string number = read_file(display_file);
            // The number counts only once its newline is there: a read that caught "1" of "12\n"
            // would otherwise name the wrong display.
            if (!number.empty() && number.back() == '\n') {
                display_ = ":" + number.substr(0, number.size() - 1);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~VirtualDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            wait_for(pid_);
        }
        std::filesystem::remove_all(dir_);
    }
    // A copy would stop the same server and remove the same folder a second time.
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return !display_.empty(); }
    std::string env() const { return "DISPLAY=" + display_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string display_;
};

VirtualDisplay& display()
{
    // Built at the first call, so the server starts only when a benchmark needs it, and is stopped
    // at normal program exit.
    static VirtualDisplay shared;
    return shared;
}

struct WindowRun {
    // Empty when the output did not match, which differs from a program that counted 0 frames.
    std::optional<double> frames_seen;  // the program's own count
    double emulated_s = 0;
    double real_s = 0;
    std::string failure;
};

// program --keys esc@10s --stats in a window: it ends at ESC and says how many frames it saw.
WindowRun play(const std::string& program, bool side_view)
{
    WindowRun result;
    std::vector<std::string> args = {bench::build_program(program.c_str()).string(), "--stats", "--keys",
                                     "esc@" + std::to_string(PlaySeconds) + "s"};
    if (side_view)
        args.push_back("--side-view");
    const std::string out = display().path(program + ".out");
    const std::string err = display().path(program + ".err");
    const pid_t pid = spawn(args, out, err, {display().env()});
    // The pid is tested first because waitpid(-1) would wait for any child, the X server included.
    if (pid < 0 || wait_for(pid) != 0) {
        result.failure = program + " failed: " + read_file(err);
        return result;
    }
    int frames = 0;
    // Skips the text before the first colon and reads the number after it: "name: 700 frames
    // shown" gives 700.
    if (std::sscanf(read_file(out).c_str(), ("%*[^:]: %d frames shown"), &frames) == 1)
        result.frames_seen = frames;
    const std::string stats = read_file(err);
    // Starts from the last "scaling on the" in the text. If that is absent, rfind gives npos and
    // the search from there gives npos too, so one test covers both.
    const std::size_t at = stats.find("; ", stats.rfind("scaling on the"));
    if (at == std::string::npos ||
        std::sscanf(stats.c_str() + at, "; %lf s of emulated time played in %lf s", &result.emulated_s, &result.real_s) !=
            2)
        result.failure = program + " printed no --stats line: " + stats;
    return result;
}

void BM_WindowFramesSeen(benchmark::State& state, const char* program, bool side_view)
{
    if (!display().ok()) {
        state.SkipWithError("Xvfb cannot start (scripts/setup.sh --test installs it)");
        return;
    }
    WindowRun run;
    for (auto _ : state)
        run = play(program, side_view);
    if (!run.failure.empty() || !run.frames_seen) {
        state.SkipWithError(run.failure.empty() ? "no frame count" : run.failure.c_str());
        return;
    }
    // With 700 frames due, 696 seen give 0.994 and meet the goal, while 690 give 0.986 and miss
    // it. The unrounded value is compared, so 0.9896 prints as 0.990 and still misses.
    const double due = static_cast<double>(pc::vga_frames_synced_by(pc::ns_from_ms(PlaySeconds * 1000)));
    const double seen = *run.frames_seen / due;
    const double pace = run.real_s > 0 ? run.emulated_s / run.real_s : 0;
    state.counters["frames_seen"] = seen;
    state.counters["real_time"] = pace;
    const std::string name = std::string(program) + (side_view ? " with F9" : "");
    std::printf("ratio window frames seen/due, %-32s %6.3f  (goal: at least %.2f)%s\n", name.c_str(), seen, FramesGoal,
                seen >= FramesGoal ? "" : "  MISSED");
    std::printf("ratio window emulated/real time, %-29s %6.3f  (goal: at least %.2f)%s\n", name.c_str(), pace,
                RealTimeGoal, pace >= RealTimeGoal ? "" : "  MISSED");
}
// The iteration count is fixed because this thread mostly sleeps: the library, going by its CPU
// time, would repeat the long run many times.
BENCHMARK_CAPTURE(BM_WindowFramesSeen, modez_pages, "modez_pages", false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowFramesSeen, modez_pages_side_view, "modez_pages", true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowFramesSeen, double_buffer_frames, "double_buffer_frames", false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowFramesSeen, double_buffer_frames_side_view, "double_buffer_frames", true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// utime + stime of a process, in clock ticks.
long cpu_ticks(pid_t pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    // The program's name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last one. The first field after it is number 3, where the loop starts.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

void BM_WindowDemoCpu(benchmark::State& state)
{
    if (!display().ok()) {
        state.SkipWithError("Xvfb cannot start (scripts/setup.sh --test installs it)");
        return;
    }
    double percent = 0;
    for (auto _ : state) {
        const std::string out = display().path("demo.out");
        const std::string err = display().path("demo.err");
        const pid_t pid = spawn({bench::build_program("orbilo").string()}, out, err, {display().env()});
        // From its first second on: the start-up (the display's libraries) is left out.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long start = cpu_ticks(pid);
        const auto started = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(DemoCpuSeconds));
        const long end = cpu_ticks(pid);
        // The measured span is used, not DemoCpuSeconds, since a sleep can last longer than asked.
        const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        kill(pid, SIGTERM);
        wait_for(pid);
        if (start < 0 || end < 0) {
            state.SkipWithError(("orbilo stopped: " + read_file(err)).c_str());
            return;
        }
        // At 100 ticks a second, 60 ticks over 20 s are 0.6 s of processor time, or 3.0 percent,
        // which just meets the goal.
        percent = 100.0 * static_cast<double>(end - start) / static_cast<double>(sysconf(_SC_CLK_TCK)) / span;
    }
    state.counters["cpu_percent"] = percent;
    std::printf("ratio window demo host CPU, %% of one core %28.1f  (goal: at most %.0f)%s\n", percent,
                CpuGoalPercent, percent <= CpuGoalPercent ? "" : "  MISSED");
}
BENCHMARK(BM_WindowDemoCpu)->Iterations(1)->Unit(benchmark::kSecond);

// The host processor a program takes while its sound plays, against the same run muted (which
// makes no samples and opens no device): the sound's own cost. SDL's dummy device takes the
// samples at the sound card's pace, so the figure is the same with or without a sound card.
constexpr double SoundCpuGoalPoints = 1.0;  // percentage points of one core, at most
constexpr int SoundCpuSeconds = 15;

double window_cpu_percent(const std::vector<std::string>& args, std::string& failure)
{
    const std::string out = display().path("sound.out");
    const std::string err = display().path("sound.err");
    const pid_t pid = spawn(args, out, err, {display().env(), "SDL_AUDIODRIVER=dummy"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long start = cpu_ticks(pid);
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(SoundCpuSeconds));
    const long end = cpu_ticks(pid);
    const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    kill(pid, SIGTERM);
    wait_for(pid);
    if (start < 0 || end < 0) {
        failure = args[0] + " stopped: " + read_file(err);
        return 0;
    }
    return 100.0 * static_cast<double>(end - start) / static_cast<double>(sysconf(_SC_CLK_TCK)) / span;
}

void BM_WindowSoundCpu(benchmark::State& state)
{
    if (!display().ok()) {
        state.SkipWithError("Xvfb cannot start (scripts/setup.sh --test installs it)");
        return;
    }
    const std::string siren = bench::build_program("tests/corpus/corpus_siren").string();
    if (!std::filesystem::exists(siren)) {
        state.SkipWithError("tests/corpus/corpus_siren is not built");
        return;
    }
    double sounding = 0;
    double muted = 0;
    std::string failure;
    for (auto _ : state) {
        sounding = window_cpu_percent({siren}, failure);
        muted = window_cpu_percent({siren, "--mute"}, failure);
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const double points = sounding - muted;
    state.counters["sound_cpu_points"] = points;
    std::printf("ratio window CPU with sound less muted, points of one core %16.2f  (goal: at most %.0f; %.1f%% "
                "against %.1f%%)%s\n",
                points, SoundCpuGoalPoints, sounding, muted, points <= SoundCpuGoalPoints ? "" : "  MISSED");
}
BENCHMARK(BM_WindowSoundCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
