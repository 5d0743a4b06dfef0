#pragma once
// Saving a scanned-out picture: 256-colour pictures as indexed PNG files, text as RGB.

#include <string>

#include "picture.h"

namespace host {

void write_picture_png(const std::string& path, const pc::Picture& picture);
// Fails early, with the reason, when a file could not be created at path.
void check_writable(const std::string& path, const std::string& what);

}  // namespace host
