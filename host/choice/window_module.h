#pragma once
// The window wing as a module of its own (liborbilo_window.so, host/window/ with SDL2 and Xlib),
// loaded when a window opens: a headless or batch run, --help and --version start without the
// window's libraries.

#include "start/front_end.h"

namespace host {

// The name the module's entry has, and what it is: play_in_window (window/window.cpp).
constexpr const char* WindowModuleEntry = "orbilo_play_in_window";
using WindowModulePlay = int (*)(const RunOptions&, const ProgramInfo&, const ProgramMain&);

// Loads the module and plays main in a window there. Throws HostError, naming --headless, when
// the module or the libraries it needs cannot be loaded.
int play_in_window_module(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main);

}  // namespace host
