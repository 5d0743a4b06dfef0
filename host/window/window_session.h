#pragma once
// One run of a program in the window: the machine on real time, the program on its thread, and
// the loop on this thread that owns SDL. It turns host keys into the window's controls
// (window_keys.h) or the emulated keyboard's scan codes, the mouse into the mouse driver's, follows the window's close, and shows the latest complete
// frame at each vsync of the host's display.

#include <cstdint>
#include <exception>
#include <optional>

#include <SDL_events.h>

#include "frame_exchange.h"
#include "machine/machine.h"
#include "options/options.h"
#include "played_time.h"
#include "run/run_skeleton.h"
#include "window/restart.h"
#include "clock_controls.h"
#include "window_keys.h"
#include "window_presenter.h"
#include "window_sound.h"

namespace host {

class ProgramThread;

class WindowSession {
public:
    // Opens the window (HostError when none can be opened) and makes the machine; the run's
    // outputs are the caller's and were opened before.
    WindowSession(const RunOptions& options, const ProgramInfo& program, RunSkeleton& run);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Plays the program until it ends and, when it leaves its last screen to be read, until a key
    // or the close; returns the exit status. A seek ends the play at once, its outputs unwritten:
    // restart() then says how to play again.
    int play(const ProgramMain& main);
    const std::optional<RestartRequest>& restart() const { return restart_; }

private:
    // Each turn of the loop: the events, then the end of the program, then the picture.
    void take_events();
    void take_event(const SDL_Event& event);
    void take_key(const SDL_KeyboardEvent& key);
    void take_key_up(const SDL_KeyboardEvent& key);
    void take_mouse(const SDL_Event& event);
    void act(WindowControl control);
    void toggle_fullscreen();
    void seek(pc::Nanoseconds time_ns);
    // Once the program has finished: whether the window stays, to show its last screen.
    bool stays_after(const ProgramThread& thread);
    void present();
    void print_stats();

    const RunOptions& options_;
    const ProgramInfo& program_;
    RunSkeleton& run_;
    // What must be set before SDL opens the display.
    struct BeforeSdl {
        BeforeSdl();
    } before_sdl_;
    SdlVideo video_;
    WindowPresenter window_;
    Uint32 wake_event_;
    pc::Machine machine_;
    FrameExchange exchange_;
    ClockControls controls_;
    WindowSound sound_;  // after the machine: its reader of the speaker goes first

    bool ended_ = false;  // the program has finished and the window shows its last screen
    bool quit_ = false;   // the window goes: closed, destroyed, or a key after the end
    bool redraw_ = false;
    bool host_key_down_ = false;
    std::uint8_t mouse_buttons_ = 0;  // the mouse driver's bits, as the window's events left them
    bool host_key_used_ = false;  // a control was typed with F12 held: its release is no screenshot
    bool fullscreen_told_ = false;
    const ExchangedFrame* shown_;
    PresentationStats stats_;
    PlayedTime played_;
    std::uint64_t host_frames_ = 0;
    ProgramOutcome outcome_;
    std::exception_ptr fault_;
    std::optional<RestartRequest> restart_;
};

}  // namespace host
