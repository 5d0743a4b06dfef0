#pragma once
// The window's screenshot: the emulated picture as a PNG file in the current folder, under a
// name no file has yet.

#include <string>

#include "vga/picture.h"

namespace host {

// A screenshot that cannot be saved is a message on standard error; the run goes on. Returns
// what became of it, for the window's title (empty: there was no picture yet).
std::string save_screenshot(const std::string& program_name, const pc::Picture& picture);

}  // namespace host
