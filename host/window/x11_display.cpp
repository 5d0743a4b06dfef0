#include "x11_display.h"

#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <string>

#include "files/signal_cleanup.h"

namespace host {

namespace {

std::atomic<bool> destroyed{false};
XErrorHandler xlib_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        destroyed = true;
        return 0;
    }
    return xlib_handler != nullptr ? xlib_handler(display, error) : 0;
}

// The display's connection is gone (its server ended, or killed this client): Xlib would print
// its own lines and exit without the run's cleanup. There is no unwinding from here, as Xlib
// must not be entered again, so the run ends at once, in one line of its own.
int on_x_connection_lost(Display* display)
{
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    fail_at_once(std::string("lost the connection to the X display") +
                 (name != nullptr && *name != '\0' ? std::string(" ") + name : std::string()) + "; stopped");
}

// The window that a window manager names on the root as its own, if that window says so too.
bool supporting_wm_check(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    const auto child_of = [display, check](Window window) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Window child = None;
        if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            type == XA_WINDOW && format == 32 && count == 1)
            child = *reinterpret_cast<Window*>(data);
        if (data != nullptr)
            XFree(data);
        return child;
    };
    const Window child = child_of(DefaultRootWindow(display));
    // A window manager that has gone leaves a stale property behind: its window is gone too
    // (the BadWindow of that look-up is not ours, so it is taken back below).
    const bool was_destroyed = destroyed.load();
    const bool alive = child != None && child_of(child) == child;
    XSync(display, False);
    destroyed = was_destroyed;
    return alive;
}

}  // namespace

void guard_x_errors()
{
    const XErrorHandler previous = XSetErrorHandler(on_x_error);
    if (previous != on_x_error)
        xlib_handler = previous;
    XSetIOErrorHandler(on_x_connection_lost);
}

bool x_window_destroyed(SDL_Window* window, const SDL_Event* event)
{
    if (event == nullptr || event->type != SDL_SYSWMEVENT || event->syswm.msg == nullptr ||
        event->syswm.msg->subsystem != SDL_SYSWM_X11 || event->syswm.msg->msg.x11.event.type != DestroyNotify)
        return destroyed;
    // SDL makes the window anew when it chooses an OpenGL renderer: only the one shown counts.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        event->syswm.msg->msg.x11.event.xdestroywindow.window == info.info.x11.window)
        destroyed = true;
    return destroyed;
}

void enable_destroy_events() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool window_manager_present(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return true;
    return supporting_wm_check(info.info.x11.display);
}

}  // namespace host
