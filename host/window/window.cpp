// The window front end: the emulated PC in an SDL2 window, on real time.
//
// The program runs on a thread of its own, on a machine on real time, so that its busy waits
// sleep and its frames come at the VGA's 70.086 Hz. At each vertical sync the machine hands the
// scanned-out picture to the frame exchange. This thread owns SDL: it turns host keys into BIOS
// keystrokes, handles the window's own keys and its close, and shows the latest complete frame at
// each vsync of the host's display.
//
// Keys of the window itself (all others go to the emulated keyboard):
//   Alt+Enter, F11   fullscreen on and off
//   F12              save the emulated picture as a PNG file in the current folder
//   F9               the side view: the palette and the mode Z page that is not shown

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>
#include <thread>

#include "front_end.h"
#include "host_error.h"
#include "picture_files.h"
#include "window_keys.h"
#include "window_presenter.h"

namespace host {

namespace {

pc::Nanoseconds host_time_of_day()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1'000'000'000;
}

// The program on its own thread. Destroying it stops the machine and waits for the thread, so
// that nothing of the run outlives the window.
class ProgramThread {
public:
    ProgramThread(pc::Machine& machine, FrameExchange& exchange, const ProgramMain& main, Uint32 wake_event)
        : machine_(machine), thread_([this, &exchange, &main, wake_event] { run(exchange, main, wake_event); })
    {
    }
    ~ProgramThread()
    {
        machine_.request_stop();
        thread_.join();
    }
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    bool finished() const { return finished_; }
    // Once finished: the program's status or why the machine stopped it, and the fault, if any.
    const ProgramOutcome& outcome() const { return outcome_; }
    std::exception_ptr fault() const { return fault_; }

private:
    void run(FrameExchange& exchange, const ProgramMain& main, Uint32 wake_event)
    {
        // The machine sleeps in the program's busy waits; a small timer slack lets it wake close
        // to the moment it asked for instead of up to 50 microseconds late.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        pc::MachineBinding binding(machine_);
        try {
            outcome_.status = main();
        } catch (const pc::MachineStopped& stop) {
            outcome_.stopped = stop;
        } catch (...) {
            fault_ = std::current_exception();
        }
        std::fflush(stdout);
        // What the program did after the last vertical sync (the closing text) is on screen too.
        exchange.publish(machine_);
        finished_ = true;
        SDL_Event wake{};
        wake.type = wake_event;
        SDL_PushEvent(&wake);
    }

    pc::Machine& machine_;
    ProgramOutcome outcome_;
    std::exception_ptr fault_;
    std::atomic<bool> finished_{false};
    std::thread thread_;  // last: it starts once the members above exist
};

// A name in the current folder that no file has yet: NAME-YYYYMMDD-HHMMSS[-N].png. A folder
// that cannot be searched, or is gone, gives the first name: writing it then says why.
std::string screenshot_name(const std::string& name)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = name + "-" + stamp;
    std::string path = stem + ".png";
    struct stat existing {};
    for (int n = 2; n < 1000 && ::lstat(path.c_str(), &existing) == 0; ++n)
        path = stem + "-" + std::to_string(n) + ".png";
    return path;
}

// A screenshot that cannot be saved is a message; the run goes on.
void save_screenshot(const std::string& name, const pc::Picture& picture)
{
    if (picture.width == 0)
        return;
    const std::string path = screenshot_name(name);
    try {
        OutputFile file(path, "screenshot");
        write_picture_png(file, picture);
    } catch (const HostError& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return;
    }
    std::string where = path;
    if (char* folder = ::getcwd(nullptr, 0)) {
        where = std::string(folder) + (std::string_view(folder) == "/" ? "" : "/") + path;
        std::free(folder);
    }
    std::fprintf(stderr, "%s: screenshot saved to %s (%d x %d)\n", name.c_str(), where.c_str(), picture.width,
                 picture.height);
}

bool is_modifier(SDL_Scancode key)
{
    switch (key) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
        return true;
    default:
        return false;
    }
}

}  // namespace

int run_window(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    // Every output is opened before the window, and outlives the machine.
    RunSkeleton run(options, program);
    // Signals are the runner's (signal_cleanup.h): SDL's own handlers would turn them into a close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SdlVideo video;
    WindowPresenter window(program.name, options.window);
    const Uint32 wake_event = SDL_RegisterEvents(1);
    SDL_StopTextInput();  // keys are taken by position; no input method in between

    pc::MachineConfig config;
    config.real_time = true;
    config.time_of_day_ns = options.time_of_day_ns.value_or(host_time_of_day());
    config.stop_at_ns = options.run_for_ns;
    pc::Machine machine(config);
    FrameExchange exchange;
    machine.add_frame_listener(&exchange);
    run.start(machine);

    PresentationStats stats;
    ProgramOutcome outcome;
    std::exception_ptr fault;
    const auto started = std::chrono::steady_clock::now();
    auto playing_until = started;
    std::uint64_t host_frames = 0;
    {
        ProgramThread thread(machine, exchange, main, wake_event);
        bool ended = false;
        bool quit = false;
        bool redraw = false;
        const ExchangedFrame* shown = &exchange.latest();
        while (!quit) {
            SDL_Event event;
            // While the program plays, presenting paces this loop; once it has ended, only
            // events can change what the window shows.
            bool have = ended ? SDL_WaitEvent(&event) == 1 : SDL_PollEvent(&event) == 1;
            for (; have && !quit; have = SDL_PollEvent(&event) == 1) {
                switch (event.type) {
                case SDL_QUIT:
                    quit = true;
                    break;
                case SDL_WINDOWEVENT:
                    quit = event.window.event == SDL_WINDOWEVENT_CLOSE;
                    redraw = true;
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    window.targets_lost();
                    redraw = true;
                    break;
                case SDL_KEYDOWN: {
                    const SDL_Scancode key = event.key.keysym.scancode;
                    const Uint16 mod = event.key.keysym.mod;
                    const bool first = event.key.repeat == 0;
                    if ((key == SDL_SCANCODE_RETURN && (mod & KMOD_ALT) != 0) || key == SDL_SCANCODE_F11) {
                        if (first)
                            window.toggle_fullscreen();
                    } else if (key == SDL_SCANCODE_F12) {
                        if (first)
                            save_screenshot(program.name, shown->picture);
                    } else if (key == SDL_SCANCODE_F9) {
                        if (first) {
                            window.toggle_side_view();
                            exchange.want_hidden_page(window.side_view());
                            redraw = true;
                        }
                    } else if (ended) {
                        quit = !is_modifier(key);
                    } else if (const std::optional<pc::KeyStroke> stroke = bios_key_for(key, mod)) {
                        machine.post_key(*stroke);
                    }
                    break;
                }
                default:
                    break;
                }
            }
            if (quit)
                break;
            if (!ended && thread.finished()) {
                playing_until = std::chrono::steady_clock::now();
                outcome = thread.outcome();
                fault = thread.fault();
                if (fault || outcome.stopped)
                    break;  // a fault or a time limit: nothing more to show
                ended = true;
                window.set_title(program.name + " - ended: press a key to close");
                redraw = true;
            }
            if (!ended || redraw) {
                const std::uint64_t before = shown->serial;
                shown = &exchange.latest();
                window.show(*shown, redraw);
                // After the end only the final picture counts, once.
                if (!ended) {
                    ++host_frames;
                    stats.host_frame(shown->serial);
                } else if (shown->serial != before) {
                    stats.host_frame(shown->serial);
                }
                redraw = false;
            }
        }
        if (!ended)
            playing_until = std::chrono::steady_clock::now();
    }
    if (fault)
        std::rethrow_exception(fault);
    run.check_faults(machine);
    if (outcome.stopped)
        report_stop(*outcome.stopped, options, program);
    if (options.window.stats) {
        const double playing_s = std::chrono::duration<double>(playing_until - started).count();
        const double measured_hz = playing_s > 0 ? static_cast<double>(host_frames) / playing_s : 0;
        std::fprintf(stderr, "%s: %s; %.1f host frames a second, vsync %s, scaling on the %s\n", program.name.c_str(),
                     stats.summary(exchange.published(), window.host_refresh_hz()).c_str(), measured_hz,
                     window.vsync() ? "on" : "off", window.cpu_scaling() ? "CPU" : "GPU");
    }
    outcome.stopped.reset();  // reported above, ahead of the window's own figures, so not again
    return run.finish(machine, outcome);
}

}  // namespace host
