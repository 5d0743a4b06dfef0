#pragma once
// PNG files of the emulated picture, written with libpng.
//
// A 256-colour picture is written as an 8-bit indexed PNG whose palette is the DAC's (6-bit
// levels scaled to 8 bits), so the file keeps every pixel's palette index. A text screen is
// written as 8-bit RGB. Every file carries a pHYs chunk with the pixel aspect, so that viewers
// show the picture at the shape a VGA monitor gave it.
//
// The picture is encoded in memory and then written to an output file (output_file.h), so a
// failed write (a full disk) never leaves a file that looks whole. Failures throw HostError
// with "PART: cannot write PATH: REASON" ("png" when given a path).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/host_error.h"
#include "files/output_file.h"
#include "vga/vga_dac.h"

namespace host {

// Width to height of one pixel: 5:6 for 320 x 200 shown at 4:3.
struct PixelAspect {
    int x = 1;
    int y = 1;
};

// How hard the encoder works. A single picture is made as small as the usual settings give; a
// frame of a sequence, one of thousands, is deflated at a low level, which loses nothing and
// takes a fraction of the time (see the recording benchmarks).
enum class PngEffort { smallest, fast };

// The whole file in memory. Failures throw HostError "CONTEXT: REASON".
std::vector<std::uint8_t> png_indexed_bytes(const std::string& context, int width, int height,
                                            const std::uint8_t* indexes, const pc::DacPalette& palette,
                                            PixelAspect aspect, PngEffort effort);
std::vector<std::uint8_t> png_rgb_bytes(const std::string& context, int width, int height, const std::uint32_t* rgb,
                                        PixelAspect aspect, PngEffort effort);

// Each writes the whole file and commits it.
void write_png_indexed(OutputFile& file, int width, int height, const std::uint8_t* indexes,
                       const pc::DacPalette& palette, PixelAspect aspect);
void write_png_indexed(const std::string& path, int width, int height, const std::uint8_t* indexes,
                       const pc::DacPalette& palette, PixelAspect aspect);

// 0x00RRGGBB pixels as the red, green and blue bytes of an RGB file's rows, for either encoder.
inline std::vector<std::uint8_t> rgb_bytes(const std::uint32_t* rgb, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i * 3] = static_cast<std::uint8_t>(rgb[i] >> 16);
        bytes[i * 3 + 1] = static_cast<std::uint8_t>(rgb[i] >> 8);
        bytes[i * 3 + 2] = static_cast<std::uint8_t>(rgb[i]);
    }
    return bytes;
}

// rgb holds width x height pixels as 0x00RRGGBB.
void write_png_rgb(OutputFile& file, int width, int height, const std::uint32_t* rgb, PixelAspect aspect);
void write_png_rgb(const std::string& path, int width, int height, const std::uint32_t* rgb, PixelAspect aspect);

}  // namespace host
