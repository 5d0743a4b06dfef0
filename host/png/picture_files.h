#pragma once
// Saving a scanned-out picture: 256-colour pictures as indexed PNG files, text as RGB.

#include <string>

#include "files/output_file.h"
#include "vga/picture.h"

namespace host {

// Writes the whole file and commits it.
void write_picture_png(OutputFile& file, const pc::Picture& picture);

}  // namespace host
