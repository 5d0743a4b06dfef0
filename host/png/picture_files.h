#pragma once
// Saving a scanned-out picture: 256-colour pictures as indexed PNG files, text as RGB.

#include <cstdint>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "png/png_writer.h"
#include "vga/picture.h"

namespace host {

// Writes the whole file and commits it.
void write_picture_png(OutputFile& file, const pc::Picture& picture);
// The whole file in memory; failures throw HostError "CONTEXT: REASON".
std::vector<std::uint8_t> picture_png_bytes(const std::string& context, const pc::Picture& picture, PngEffort effort);

}  // namespace host
