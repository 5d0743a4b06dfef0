#pragma once
// What the window needs of X11 beyond SDL: surviving the window's destruction by another client,
// and knowing whether a window manager runs (fullscreen needs one). Nothing here on Wayland.

#include <SDL.h>

namespace host {

// Before SDL opens the display: a protocol error about a window or drawable that no longer
// exists (another client destroyed ours, as xdotool windowclose does) marks the window as
// closed instead of ending the process with Xlib's dump. Other errors still go to Xlib's own
// handler. A connection that is lost (the server ends, or kills this client) ends the run at once
// with a line of its own and the cleanup of a signal (signal_cleanup.h), exit status 1.
void guard_x_errors();
// Whether the window was destroyed from outside, by an error seen or by its DestroyNotify (SDL
// passes that on as a system event once enable_destroy_events has run).
bool x_window_destroyed(SDL_Window* window, const SDL_Event* event = nullptr);
void enable_destroy_events();
// Whether a window manager runs on the window's display: false only on X11 with none, where
// fullscreen requests go unanswered.
bool window_manager_present(SDL_Window* window);

}  // namespace host
