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
//   Pause, P         stop the emulated clock and start it again; while stopped . steps a frame
//   [ ]  Backspace   halve or double the speed of the emulated clock; back to real time
// Keys typed while the clock stands still reach the emulated keyboard when it runs again, so
// nothing the program sees changes during a pause.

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

#include "start/front_end.h"
#include "files/host_error.h"
#include "png/picture_files.h"
#include "run_controls.h"
#include "window_keys.h"
#include "window_presenter.h"
#include "x11_display.h"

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

// A screenshot that cannot be saved is a message; the run goes on. Returns what became of it,
// for the window's title.
std::string save_screenshot(const std::string& name, const pc::Picture& picture)
{
    if (picture.width == 0)
        return {};
    const std::string path = screenshot_name(name);
    try {
        OutputFile file(path, "screenshot");
        write_picture_png(file, picture);
    } catch (const HostError& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return "no screenshot: " + std::string(error.what());
    }
    std::string where = path;
    if (char* folder = ::getcwd(nullptr, 0)) {
        where = std::string(folder) + (std::string_view(folder) == "/" ? "" : "/") + path;
        std::free(folder);
    }
    std::fprintf(stderr, "%s: screenshot saved to %s (%d x %d)\n", name.c_str(), where.c_str(), picture.width,
                 picture.height);
    return "screenshot saved to " + where;
}

// A program that ends within this much emulated time of reading a key ended on that key.
constexpr pc::Nanoseconds EndedOnAKeyNs = pc::ns_from_ms(1000);

// How much emulated time played in how much real time, from the end of any skip to the end of
// the program (or the window's close), leaving pauses out.
class PlayedTime {
public:
    void follow(const pc::Machine& machine)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!started_ && !machine.virtual_time()) {
            started_ = true;
            real_start_ = paused_since_ = now;
            emulated_start_ns_ = machine.now();
        }
        if (started_ && machine.paused() != paused_) {
            paused_ = !paused_;
            if (paused_)
                paused_since_ = now;
            else
                paused_total_ += now - paused_since_;
        }
    }
    void stop(const pc::Machine& machine)
    {
        if (stopped_ || !started_)
            return;
        follow(machine);
        const auto now = std::chrono::steady_clock::now();
        if (paused_)
            paused_total_ += now - paused_since_;
        real_s_ = std::chrono::duration<double>(now - real_start_ - paused_total_).count();
        emulated_s_ = pc::seconds_from_ns(machine.now() - emulated_start_ns_);
        stopped_ = true;
    }
    double real_seconds() const { return real_s_; }
    double emulated_seconds() const { return emulated_s_; }

private:
    bool started_ = false;
    bool stopped_ = false;
    bool paused_ = false;
    std::chrono::steady_clock::time_point real_start_{};
    std::chrono::steady_clock::time_point paused_since_{};
    std::chrono::steady_clock::duration paused_total_{};
    pc::Nanoseconds emulated_start_ns_ = 0;
    double real_s_ = 0;
    double emulated_s_ = 0;
};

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
    RunSkeleton run(options, program, write_picture_png);
    // Signals are the runner's (signal_cleanup.h): SDL's own handlers would turn them into a close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    guard_x_errors();
    SdlVideo video;
    WindowPresenter window(program.name, options.window);
    enable_destroy_events();
    const Uint32 wake_event = SDL_RegisterEvents(1);
    SDL_StopTextInput();  // keys are taken by position; no input method in between

    pc::MachineConfig config;
    config.real_time = true;
    config.real_time_from_ns = options.window.start_at_ns;
    config.time_of_day_ns = options.time_of_day_ns.value_or(host_time_of_day());
    config.stop_at_ns = options.run_for_ns;
    pc::Machine machine(config);
    machine.set_speed(options.window.speed);
    FrameExchange exchange;
    // Frames skipped on virtual time are not shown: scanning them out would only slow the skip.
    if (options.window.start_at_ns > 0)
        machine.schedule(options.window.start_at_ns, [&machine, &exchange] { machine.add_frame_listener(&exchange); });
    else
        machine.add_frame_listener(&exchange);
    if (options.window.side_view) {
        window.toggle_side_view();
        exchange.want_hidden_page(true);
    }
    run.start(machine);

    RunControls controls(machine, options.window.start_at_ns);
    bool fullscreen_told = false;
    const auto toggle_fullscreen = [&] {
        // With no window manager (a bare X server) nobody answers the request: say so, once.
        if (!window.window_manager_present()) {
            if (!fullscreen_told)
                std::fprintf(stderr, "%s: fullscreen needs a window manager and none runs on this display; the "
                                     "window stays as it is\n",
                             program.name.c_str());
            fullscreen_told = true;
            return;
        }
        window.toggle_fullscreen();
    };
    if (options.window.fullscreen && !window.window_manager_present())
        toggle_fullscreen();

    PresentationStats stats;
    PlayedTime played;
    ProgramOutcome outcome;
    std::exception_ptr fault;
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
            // events (and a notice in the title running out) can change what the window shows.
            bool have = !ended                      ? SDL_PollEvent(&event) == 1
                        : controls.notice_pending() ? SDL_WaitEventTimeout(&event, 250) == 1
                                                    : SDL_WaitEvent(&event) == 1;
            for (; have && !quit; have = SDL_PollEvent(&event) == 1) {
                switch (event.type) {
                case SDL_QUIT:
                    quit = true;
                    break;
                case SDL_WINDOWEVENT:
                    quit = event.window.event == SDL_WINDOWEVENT_CLOSE;
                    redraw = true;
                    break;
                case SDL_SYSWMEVENT:
                    quit = x_window_destroyed(window.sdl_window(), &event);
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
                    const bool plain = (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
                    if ((key == SDL_SCANCODE_RETURN && (mod & KMOD_ALT) != 0) || key == SDL_SCANCODE_F11) {
                        if (first)
                            toggle_fullscreen();
                    } else if (key == SDL_SCANCODE_F12) {
                        if (first)
                            controls.notice(save_screenshot(program.name, shown->picture));
                    } else if (key == SDL_SCANCODE_F9) {
                        if (first) {
                            window.toggle_side_view();
                            exchange.want_hidden_page(window.side_view());
                            redraw = true;
                        }
                    } else if (ended) {
                        quit = !is_modifier(key);
                    } else if (key == SDL_SCANCODE_PAUSE || (key == SDL_SCANCODE_P && plain)) {
                        if (first)
                            controls.toggle_pause();
                    } else if (key == SDL_SCANCODE_PERIOD && plain && machine.paused()) {
                        controls.step();
                    } else if (key == SDL_SCANCODE_LEFTBRACKET && plain) {
                        controls.slower();
                    } else if (key == SDL_SCANCODE_RIGHTBRACKET && plain) {
                        controls.faster();
                    } else if (key == SDL_SCANCODE_BACKSPACE && plain) {
                        controls.real_speed();
                    } else if (const std::optional<pc::KeyStroke> stroke = bios_key_for(key, mod)) {
                        controls.type(*stroke);
                    }
                    break;
                }
                default:
                    break;
                }
            }
            // Destroyed by another client: as good as closed.
            if (quit || x_window_destroyed(window.sdl_window()))
                break;
            if (!ended && thread.finished()) {
                played.stop(machine);
                outcome = thread.outcome();
                fault = thread.fault();
                if (fault || outcome.stopped)
                    break;  // a fault or a time limit: nothing more to show
                // A program that ended on the key the user just typed (ESC in a viewer) was told
                // to go; one that ended by itself leaves its last screen to be read.
                const std::optional<pc::Nanoseconds> key_read = machine.last_key_read_ns();
                if (!program.keep_last_screen && key_read && machine.now() - *key_read <= EndedOnAKeyNs)
                    break;
                ended = true;
                controls.set_ended("ended: press a key to close");
                redraw = true;
            }
            if (!ended)
                played.follow(machine);
            window.set_title(window_title(program.name, controls.title()));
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
        played.stop(machine);
    }
    if (fault)
        std::rethrow_exception(fault);
    run.check_faults(machine);
    if (outcome.stopped)
        report_stop(*outcome.stopped, options, program);
    if (options.window.stats) {
        const double playing_s = played.real_seconds();
        const double measured_hz = playing_s > 0 ? static_cast<double>(host_frames) / playing_s : 0;
        std::fprintf(stderr,
                     "%s: %s; %.1f host frames a second, vsync %s, scaling on the %s; %.2f s of emulated time played "
                     "in %.2f s\n",
                     program.name.c_str(), stats.summary(exchange.published(), window.host_refresh_hz()).c_str(),
                     measured_hz, window.vsync() ? "on" : "off", window.cpu_scaling() ? "CPU" : "GPU",
                     played.emulated_seconds(), playing_s);
    }
    outcome.stopped.reset();  // reported above, ahead of the window's own figures, so not again
    return run.finish(machine, outcome);
}

}  // namespace host
