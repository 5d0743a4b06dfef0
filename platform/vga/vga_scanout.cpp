// Scan-out: the current registers and display memory turned into the picture a monitor shows.
// It reads state only.

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "bios/bios_font.h"
#include "vga/palette_lookup.h"
#include "vga/vga.h"
#include "vga/vga_timing.h"

namespace pc {

namespace {

constexpr int TextCellWidth = 9;
constexpr int TextCellHeight = 16;
// The attribute controller's text mode palette: attribute colour to DAC register.
constexpr std::uint8_t TextColourToDac[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

Picture Vga::scan_out() const
{
    Picture picture;
    scan_out(picture);
    return picture;
}

void Vga::scan_out(Picture& picture) const
{
    if (text_mode())
        scan_out_text(picture);
    else if (shows_256_colors())
        scan_out_256(latched_start_, picture);
    else
        scan_out_blank(picture);
    picture.serial = frame_serial_now();
}

void Vga::scan_out_page(std::uint16_t start_address, Picture& picture) const
{
    if (shows_256_colors())
        scan_out_256(start_address, picture);
    else
        scan_out_blank(picture);
    picture.serial = frame_serial_now();
}

void Vga::scan_out_blank(Picture& picture) const
{
    picture.kind = PictureKind::blank;
    picture.width = 640;
    picture.height = 400;
    picture.aspect_x = picture.aspect_y = 1;
    picture.frame_hz = VgaFrameHz;
    picture.indexes.assign(640 * 400, 0);
    picture.palette = {};
    picture.border = 0;
    picture.text_cells.clear();
}

void Vga::scan_out_256(std::uint16_t start_address, Picture& picture) const
{
    int lines_per_row = (crtc_[CrtcMaximumScanLine] & CrtcMaxScanLineMask) + 1;
    if (crtc_[CrtcMaximumScanLine] & CrtcDoubleScan)
        lines_per_row *= 2;
    const int rows = static_cast<int>(VgaShownLines / lines_per_row);
    const int fetches = crtc_[CrtcHorizontalDisplayEnd] + 1;  // one fetch: a byte of each plane, 4 pixels
    // The address counter steps once a fetch; doubleword mode multiplies it by 4, byte mode by 1,
    // word mode by 2 (the word mode bit rotation is not modelled).
    const unsigned step = (crtc_[CrtcUnderlineLocation] & CrtcDoublewordMode) ? 4
                          : (crtc_[CrtcModeControl] & CrtcByteMode)        ? 1
                                                                           : 2;
    const unsigned pitch = crtc_[CrtcOffset] * 2u;

    picture.kind = rows == 200 ? PictureKind::mode_13h : PictureKind::mode_z;
    picture.width = fetches * 4;
    picture.height = rows;
    // The picture fills a 4:3 screen: a pixel is (4 / width) : (3 / height) wide to high.
    const int common = std::gcd(4 * rows, 3 * picture.width);
    picture.aspect_x = 4 * rows / common;
    picture.aspect_y = 3 * picture.width / common;
    picture.frame_hz = VgaFrameHz;
    picture.palette = dac_.colors();
    picture.border = 0;
    picture.text_cells.clear();
    picture.indexes.resize(static_cast<std::size_t>(picture.width) * rows);

    const std::uint8_t mask = dac_.pixel_mask();
    std::uint8_t* out = picture.indexes.data();
    for (int r = 0; r < rows; ++r) {
        const unsigned counter = start_address + r * pitch;
        const unsigned first = (counter * step) & 0xFFFF;
        if (step == 4 && first + picture.width <= VgaPlaneBytes) {
            // Doubleword fetches at offsets 4k read bytes 4k..4k+3 of the store: one run.
            std::memcpy(out, vram_.data() + first, picture.width);
        } else {
            for (int fetch = 0; fetch < fetches; ++fetch) {
                const std::uint32_t offset = ((counter + fetch) * step) & 0xFFFF;
                std::memcpy(out + fetch * 4, vram_.data() + vram_index(0, offset), 4);
            }
        }
        if (mask != 0xFF)
            for (int i = 0; i < picture.width; ++i)
                out[i] &= mask;
        out += picture.width;
    }
}

void Vga::scan_out_text(Picture& picture) const
{
    picture.kind = PictureKind::text;
    picture.width = TextColumns * TextCellWidth;
    picture.height = TextRows * TextCellHeight;
    picture.aspect_x = 20;  // 720 x 400 on a 4:3 screen
    picture.aspect_y = 27;
    picture.frame_hz = VgaFrameHz;
    picture.palette = dac_.colors();
    picture.border = 0;
    const std::size_t first = (latched_start_ * 2u) % text_.size();
    picture.text_cells.resize(TextColumns * TextRows * 2);
    for (std::size_t i = 0; i < picture.text_cells.size(); ++i)
        picture.text_cells[i] = text_[(first + i) % text_.size()];
    picture.indexes.resize(static_cast<std::size_t>(picture.width) * picture.height);

    const unsigned cursor = (crtc_[CrtcCursorLocationHigh] << 8) | crtc_[CrtcCursorLocationLow];
    const std::size_t text_cells = text_.size() / 2;
    const bool cursor_on = (crtc_[CrtcCursorStart] & 0x20) == 0;
    const int cursor_first = crtc_[CrtcCursorStart] & 0x1F;
    const int cursor_last = crtc_[CrtcCursorEnd] & 0x1F;

    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row * TextColumns + column);
            const std::uint8_t code = picture.text_cells[cell * 2];
            const std::uint8_t attribute = picture.text_cells[cell * 2 + 1];
            const std::uint8_t ink = TextColourToDac[attribute & 0x0F];
            const std::uint8_t paper = TextColourToDac[(attribute >> 4) & 0x07];  // bit 7 blinks: shown steady
            const std::uint8_t* glyph = code < 128 ? &bios_font_8x8[code * GlyphBytes] : bios_font_no_glyph.data();
            // The CRTC compares the cursor location with the memory address it fetches, not the
            // place on screen.
            const bool cursor_here = cursor_on && (latched_start_ + cell) % text_cells == cursor;
            for (int line = 0; line < TextCellHeight; ++line) {
                std::uint8_t bits = glyph[line / 2];  // the 8-line glyphs, each line doubled
                if (cursor_here && line >= cursor_first && line <= cursor_last)
                    bits = 0xFF;
                std::uint8_t* pixel =
                    &picture.indexes[static_cast<std::size_t>(row * TextCellHeight + line) * picture.width +
                                     column * TextCellWidth];
                for (int x = 0; x < 8; ++x)
                    pixel[x] = (bits & (0x80 >> x)) ? ink : paper;
                pixel[8] = paper;
            }
        }
    }
}

}  // namespace pc
