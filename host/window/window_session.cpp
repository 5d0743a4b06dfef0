#include "window_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "files/signal_cleanup.h"
#include "program_thread.h"
#include "screenshot.h"
#include "window_title.h"
#include "x11_display.h"

namespace host {

namespace {

// A program that ends within this much emulated time of reading a key ended on that key.
constexpr pc::Nanoseconds EndedOnAKeyNs = pc::ns_from_ms(1000);
// How far the window's seek keys move in emulated time.
constexpr pc::Nanoseconds SeekStepNs = pc::ns_from_ms(5000);
// How long a closed window waits for the program to stop: a program stops at its next call to
// the PC (a port, a wait, a key test, memory it draws in), far sooner than this.
constexpr std::chrono::milliseconds StopGrace{3000};

pc::Nanoseconds host_time_of_day()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1'000'000'000;
}

pc::MachineConfig window_machine_config(const RunOptions& options)
{
    pc::MachineConfig config;
    config.real_time = true;
    config.real_time_from_ns = options.window.start_at_ns;
    config.time_of_day_ns = options.time_of_day_ns.value_or(host_time_of_day());
    config.stop_at_ns = options.run_for_ns;
    return config;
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

WindowSession::BeforeSdl::BeforeSdl()
{
    // Signals are the run's (signal_cleanup.h): SDL's own handlers would turn them into a close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    guard_x_errors();
}

WindowSession::WindowSession(const RunOptions& options, const ProgramInfo& program, RunSkeleton& run)
    : options_(options),
      program_(program),
      run_(run),
      window_(program.name, options.window),
      wake_event_((enable_destroy_events(), SDL_RegisterEvents(1))),
      machine_(window_machine_config(options)),
      controls_(machine_, options.window.start_at_ns),
      sound_(machine_, program.name, options.window.mute),
      shown_(&exchange_.latest())
{
    SDL_StopTextInput();  // keys are taken by position; no input method in between
    machine_.set_speed(options.window.speed);
    // Frames skipped on virtual time are not shown: scanning them out would only slow the skip.
    // Nor heard: their sound would come all at once.
    if (options.window.start_at_ns > 0) {
        machine_.schedule(options.window.start_at_ns, [this] {
            machine_.add_frame_listener(&exchange_);
            machine_.add_frame_listener(&sound_);
        });
    } else {
        machine_.add_frame_listener(&exchange_);
        machine_.add_frame_listener(&sound_);
    }
    // The keys of the runs before a seek, at their times.
    for (const TypedKeyEvent& typed : options.window.typed_keys)
        machine_.schedule(typed.time_ns, [this, typed] { machine_.key_event(typed.usage, typed.pressed); });
    if (options.window.side_view) {
        window_.toggle_side_view();
        exchange_.want_hidden_page(true);
    }
    if (options.window.fullscreen && !window_.window_manager_present())
        toggle_fullscreen();
}

WindowSession::~WindowSession() = default;

int WindowSession::play(const ProgramMain& main)
{
    run_.start(machine_);
    {
        ProgramThread thread(machine_, exchange_, main, wake_event_);
        while (!quit_) {
            take_events();
            // Destroyed by another client: as good as closed.
            if (quit_ || x_window_destroyed(window_.sdl_window()))
                break;
            if (!ended_ && thread.finished() && !stays_after(thread))
                break;
            if (!ended_)
                played_.follow(machine_);
            sound_.set_held(ended_ || machine_.paused());
            window_.set_title(window_title(program_.name, controls_.title()));
            present();
        }
        played_.stop(machine_);
        if (!thread.finished()) {
            // The window goes at once, whatever the program does.
            SDL_HideWindow(window_.sdl_window());
            if (!thread.stop_within(StopGrace))
                end_at_once("the program did not stop when its window closed (it loops without a call to the PC); "
                            "ended");
        }
    }
    if (restart_)
        return 0;  // nothing of this run is kept: the restart plays it again
    if (fault_)
        std::rethrow_exception(fault_);
    run_.check_faults(machine_);
    if (outcome_.stopped)
        report_stop(*outcome_.stopped, options_, program_);
    if (options_.window.stats)
        print_stats();
    outcome_.stopped.reset();  // reported above, ahead of the window's own figures, so not again
    return run_.finish(machine_, outcome_);
}

void WindowSession::take_events()
{
    SDL_Event event;
    // While the program plays, presenting paces this loop; once it has ended, only events (and a
    // notice in the title running out) can change what the window shows.
    bool have = !ended_                      ? SDL_PollEvent(&event) == 1
                : controls_.notice_pending() ? SDL_WaitEventTimeout(&event, 250) == 1
                                             : SDL_WaitEvent(&event) == 1;
    for (; have && !quit_; have = SDL_PollEvent(&event) == 1)
        take_event(event);
}

void WindowSession::take_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        quit_ = event.window.event == SDL_WINDOWEVENT_CLOSE;
        // A host key let go in another window is not held here.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            host_key_down_ = false;
            controls_.release_keys();  // their releases go to another window
        }
        redraw_ = true;
        break;
    case SDL_SYSWMEVENT:
        quit_ = x_window_destroyed(window_.sdl_window(), &event);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        window_.targets_lost();
        redraw_ = true;
        break;
    case SDL_KEYDOWN:
        take_key(event.key);
        break;
    case SDL_KEYUP:
        take_key_up(event.key);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.type == SDL_MOUSEMOTION)
            window_.point_at(event.motion.x, event.motion.y);  // the side view names what is under it
        take_mouse(event);
        break;
    default:
        break;
    }
}

void WindowSession::take_key(const SDL_KeyboardEvent& event)
{
    const SDL_Scancode key = event.keysym.scancode;
    const bool first = event.repeat == 0;
    if (key == HostKey) {
        if (first) {
            host_key_down_ = true;
            host_key_used_ = false;
        }
        return;
    }
    if (const WindowKey* control = window_key_for(key, host_key_down_)) {
        host_key_used_ = host_key_used_ || control->with_host_key;
        if (first || control->repeats)
            act(control->control);
        return;
    }
    if (host_key_down_ || is_window_only_key(key)) {
        host_key_used_ = true;
        return;  // with F12 held, a key is the window's, if anyone's
    }
    if (ended_) {
        quit_ = !is_modifier(key);
        return;
    }
    controls_.key(key, true);  // the keyboard repeats a held key's make code, as SDL repeats the event
}

void WindowSession::take_mouse(const SDL_Event& event)
{
    // The pointer over the picture, in the mouse driver's coordinates; outside it, at its edge.
    // The buttons are the events' own: a click can come and go before its events are read.
    int x = 0, y = 0;
    if (event.type == SDL_MOUSEMOTION) {
        x = event.motion.x, y = event.motion.y;
    } else {
        x = event.button.x, y = event.button.y;
        const std::uint8_t bit = event.button.button == SDL_BUTTON_LEFT    ? pc::MouseLeft
                                 : event.button.button == SDL_BUTTON_RIGHT ? pc::MouseRight
                                 : event.button.button == SDL_BUTTON_MIDDLE ? pc::MouseMiddle
                                                                            : 0;
        mouse_buttons_ = static_cast<std::uint8_t>(event.type == SDL_MOUSEBUTTONDOWN ? mouse_buttons_ | bit
                                                                                      : mouse_buttons_ & ~bit);
    }
    if (ended_)
        return;
    const Rect area = window_.picture_area();
    machine_.post_mouse(pc::mouse_position_for_picture(x - area.x, y - area.y, area.width, area.height, mouse_buttons_));
}

void WindowSession::take_key_up(const SDL_KeyboardEvent& event)
{
    if (event.keysym.scancode != HostKey && !is_window_only_key(event.keysym.scancode)) {
        controls_.key(event.keysym.scancode, false);
        return;
    }
    if (event.keysym.scancode != HostKey || !host_key_down_)
        return;
    host_key_down_ = false;
    if (!host_key_used_)
        act(WindowControl::screenshot);
}

void WindowSession::act(WindowControl control)
{
    switch (control) {
    case WindowControl::fullscreen:
        toggle_fullscreen();
        return;
    case WindowControl::screenshot:
        controls_.notice(save_screenshot(program_.name, shown_->picture));
        return;
    case WindowControl::side_view:
        window_.toggle_side_view();
        exchange_.want_hidden_page(window_.side_view());
        redraw_ = true;
        return;
    case WindowControl::seek_back:
        seek(std::max<pc::Nanoseconds>(0, machine_.now() - SeekStepNs));
        return;
    case WindowControl::seek_forward:
        if (!ended_)
            seek(machine_.now() + SeekStepNs);
        return;
    case WindowControl::seek_start:
        seek(0);
        return;
    case WindowControl::mute:
        controls_.notice(sound_.toggle_mute());
        return;
    default:
        break;
    }
    // The rest work the emulated clock, which has nothing more to do once the program has ended.
    if (ended_)
        return;
    switch (control) {
    case WindowControl::pause:
        controls_.toggle_pause();
        break;
    case WindowControl::step:
        controls_.step();
        break;
    case WindowControl::slower:
        controls_.slower();
        break;
    case WindowControl::faster:
        controls_.faster();
        break;
    case WindowControl::real_speed:
        controls_.real_speed();
        break;
    default:
        break;
    }
}

void WindowSession::seek(pc::Nanoseconds time_ns)
{
    RestartRequest restart;
    restart.start_at_ns = time_ns;
    // Typed in the runs before this one, and in this one.
    for (const TypedKeyEvent& typed : options_.window.typed_keys)
        if (typed.time_ns < time_ns)
            restart.typed_keys.push_back(typed);
    for (const TypedKeyEvent& typed : controls_.typed_before(time_ns))
        restart.typed_keys.push_back(typed);
    // The window as it is now, not as it was asked for at the start.
    restart.dropped = {"--speed", "--side-view", "--fullscreen", "--mute"};
    if (const double speed = machine_.speed(); speed != 1.0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", speed);
        restart.added.insert(restart.added.end(), {"--speed", text});
    }
    if (window_.side_view())
        restart.added.emplace_back("--side-view");
    if (sound_.muted())
        restart.added.emplace_back("--mute");
    if ((SDL_GetWindowFlags(window_.sdl_window()) & SDL_WINDOW_FULLSCREEN) != 0)
        restart.added.emplace_back("--fullscreen");
    restart_ = std::move(restart);
    quit_ = true;
}

void WindowSession::toggle_fullscreen()
{
    // With no window manager (a bare X server) nobody answers the request: say so, once.
    if (!window_.window_manager_present()) {
        if (!fullscreen_told_)
            std::fprintf(stderr,
                         "%s: fullscreen needs a window manager and none runs on this display; the window "
                         "stays as it is\n",
                         program_.name.c_str());
        fullscreen_told_ = true;
        return;
    }
    window_.toggle_fullscreen();
}

bool WindowSession::stays_after(const ProgramThread& thread)
{
    played_.stop(machine_);
    outcome_ = thread.outcome();
    fault_ = thread.fault();
    if (fault_ || outcome_.stopped)
        return false;  // a fault or a time limit: nothing more to show
    // A program that ended on the key the user just typed (ESC in a viewer) was told to go; one
    // that ended by itself leaves its last screen to be read.
    const std::optional<pc::Nanoseconds> key_read = machine_.last_key_read_ns();
    if (!program_.keep_last_screen && key_read && machine_.now() - *key_read <= EndedOnAKeyNs)
        return false;
    ended_ = true;
    controls_.set_ended("ended: press a key to close");
    redraw_ = true;
    return true;
}

void WindowSession::present()
{
    if (ended_ && !redraw_)
        return;
    const std::uint64_t before = shown_->serial;
    shown_ = &exchange_.latest();
    window_.show(*shown_, redraw_);
    // After the end only the final picture counts, once.
    if (!ended_) {
        ++host_frames_;
        stats_.host_frame(shown_->serial);
    } else if (shown_->serial != before) {
        stats_.host_frame(shown_->serial);
    }
    redraw_ = false;
}

void WindowSession::print_stats()
{
    const double playing_s = played_.real_seconds();
    const double measured_hz = playing_s > 0 ? static_cast<double>(host_frames_) / playing_s : 0;
    std::fprintf(stderr,
                 "%s: %s; %.1f host frames a second, vsync %s, scaling on the %s; %.2f s of emulated time played "
                 "in %.2f s\n",
                 program_.name.c_str(), stats_.summary(exchange_.published(), window_.host_refresh_hz()).c_str(),
                 measured_hz, window_.vsync() ? "on" : "off", window_.cpu_scaling() ? "CPU" : "GPU",
                 played_.emulated_seconds(), playing_s);
}

}  // namespace host
