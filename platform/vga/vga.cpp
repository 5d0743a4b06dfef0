#include "vga/vga.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pc {

namespace {

// The DAC's write index set again to the same entry this often in one frame is a colour changed
// line by line; a palette load or fade sets each entry once a frame.
constexpr unsigned RasterIndexRepeats = 16;

// Register values that the BIOS loads for the modes it sets (IBM VGA mode tables): misc output,
// sequencer, graphics controller, CRTC, attribute controller.
constexpr std::array<std::uint8_t, AttributeRegisterCount> EgaColourAttributes(std::uint8_t mode_control,
                                                                               std::uint8_t color_plane_enable)
{
    return {0x00,
            0x01,
            0x02,
            0x03,
            0x04,
            0x05,
            0x14,
            0x07,
            0x38,
            0x39,
            0x3A,
            0x3B,
            0x3C,
            0x3D,
            0x3E,
            0x3F,
            mode_control,
            0x00,
            color_plane_enable,
            0x00,
            0x00};
}

constexpr ModeRegisters Mode13h = {
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
};

constexpr ModeRegisters Mode03h = {
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
};

// The 16-colour modes: planar memory, one bit of each plane a pixel, write mode 0, every plane.
constexpr std::array<std::uint8_t, 5> PlanarSequencer(std::uint8_t clocking)
{
    return {0x03, clocking, 0x0F, 0x00, 0x06};
}
constexpr std::array<std::uint8_t, 9> PlanarGraphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};

// 320 x 200: the 25 MHz clock halved, each line shown twice.
constexpr ModeRegisters Mode0Dh = {
    0x63,
    PlanarSequencer(0x09),
    PlanarGraphics,
    {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
    EgaColourAttributes(0x01, 0x0F),
};

// 640 x 200, each line shown twice.
constexpr ModeRegisters Mode0Eh = {
    0x63,
    PlanarSequencer(0x01),
    PlanarGraphics,
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
    EgaColourAttributes(0x01, 0x0F),
};

// 640 x 350 on the 350-line timing (70 Hz, 449 lines).
constexpr ModeRegisters Mode10h = {
    0xA3,
    PlanarSequencer(0x01),
    PlanarGraphics,
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x40, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x83, 0x85, 0x5D, 0x28, 0x0F, 0x63, 0xBA, 0xE3, 0xFF},
    EgaColourAttributes(0x01, 0x0F),
};

// 640 x 480 on the 480-line timing: 525 lines, 59.94 Hz.
constexpr ModeRegisters Mode12h = {
    0xE3,
    PlanarSequencer(0x01),
    PlanarGraphics,
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF},
    EgaColourAttributes(0x01, 0x0F),
};

const ModeRegisters* mode_registers(std::uint8_t mode)
{
    switch (mode) {
    case 0x03:
        return &Mode03h;
    case 0x0D:
        return &Mode0Dh;
    case 0x0E:
        return &Mode0Eh;
    case 0x10:
        return &Mode10h;
    case 0x12:
        return &Mode12h;
    case 0x13:
        return &Mode13h;
    default:
        return nullptr;
    }
}

}  // namespace

std::string_view unmodelled_name(Unmodelled what)
{
    switch (what) {
    case Unmodelled::odd_even_window:
        return "odd/even addressing of graphics memory";
    case Unmodelled::memory_map:
        return "graphics memory mapped elsewhere than A000:0000-FFFF";
    case Unmodelled::external_clock:
        return "dot clocks other than 25 and 28 MHz (taken as 25 MHz)";
    case Unmodelled::interlace_or_skew:
        return "CGA/Hercules address compatibility of the CRTC";
    case Unmodelled::text_font:
        return "a text font of the program's own (text shows the ROM font)";
    case Unmodelled::raster_colours:
        return "a DAC colour changed from one scan line to the next (each frame shows the colour it had at its sync)";
    case Unmodelled::count:
        break;
    }
    return "?";
}

Vga::Vga(Memory& memory, MachineLog& log) : memory_(memory), log_(log)
{
    reset();  // its windows are mapped when the machine builds the address map
}

void Vga::reset()
{
    vram_.zero();
    text_.zero();
    sequencer_ = {};
    graphics_ = {};
    crtc_ = {};
    attribute_ = {};
    dac_.reset();
    latches_ = {};
    frame_ = -1;
    frame_serial_ = 0;
    timeline_ = {};
    unmodelled_.reset();
    set_registers(Mode03h);
    timing_changed_ = false;  // mode 03h runs on the timing the timeline starts with
}

void Vga::map_window()
{
    // Chained memory with the graphics controller only replacing bytes and reading in read mode 0
    // is one run of bytes in the interleaved store, whose reads load the latches from the same
    // run (the four planes' bytes at a chained plane offset are one aligned word of it); anything
    // else needs the controller on every access, through the device.
    follow_graphics_state();
    window_plain_ = plain_window();
    if (window_plain_)
        memory_.map_latched(VgaWindowFirst, VgaWindowLast, vram_.cells(), latches_.data(), &planar_);
    else
        memory_.map_planar(VgaWindowFirst, VgaWindowLast, &planar_, &plane_store_);
    // A page mapped anew counts as written; in text mode that is no font of the program's.
    if (text_mode())
        (void)memory_.take_written(VgaWindowFirst, VgaWindowLast);
}

void Vga::map_text_screen() { memory_.map_plain(TextWindowFirst, TextWindowLast, text_.cells()); }

bool Vga::take_changes() const
{
    // Every page is asked, so that each starts the next frame unmarked.
    const bool window_written = memory_.take_written(VgaWindowFirst, VgaWindowLast);
    const bool memory_written = memory_.take_written(VgaWindowLast + 1, TextWindowLast);
    window_written_ = window_written_ || window_written;
    const bool changed = changed_ || window_written || memory_written;
    changed_ = false;
    return changed;
}

std::uint64_t Vga::frame_serial_now() const
{
    if (take_changes())
        ++frame_serial_;
    return frame_serial_;
}

void Vga::latch_start_address()
{
    const std::uint16_t start = start_address();
    const bool cursor_was = cursor_blink_on(), characters_were = character_blink_on();
    ++frame_;
    const bool blinked = text_mode() && (cursor_blink_on() != cursor_was || character_blink_on() != characters_were);
    if (take_changes() || start != latched_start_ || blinked)
        ++frame_serial_;
    latched_start_ = start;
    note_unmodelled_state();
}

void Vga::note_unmodelled_state()
{
    const auto note = [this](Unmodelled what, bool used) {
        const std::size_t bit = static_cast<std::size_t>(what);
        if (!used || unmodelled_.test(bit))
            return;
        unmodelled_.set(bit);
        log_.note("vga: " + std::string(unmodelled_name(what)) + " is not emulated");
    };
    if (!text_mode()) {
        note(Unmodelled::odd_even_window, (sequencer_[SeqMemoryMode] & 0x04) == 0 && !chained());
        note(Unmodelled::memory_map, ((graphics_[GcMiscellaneous] >> 2) & 3) != 1);
    }
    note(Unmodelled::external_clock, ((misc_output_ >> 2) & 3) >= 2);
    note(Unmodelled::interlace_or_skew, (crtc_[CrtcModeControl] & 0x03) != 0x03);
    note(Unmodelled::raster_colours, dac_.take_index_repeats() >= RasterIndexRepeats);
    // In text mode nothing shown comes from the window: a store there loads glyphs.
    note(Unmodelled::text_font, text_mode() && window_written_);
    window_written_ = false;
}

int Vga::line_compare() const
{
    return crtc_[CrtcLineCompare] | (crtc_[CrtcOverflow] & 0x10) << 4 |
           (crtc_[CrtcMaximumScanLine] & CrtcLineCompareBit9) << 3;
}

void Vga::retime(Nanoseconds now, std::int64_t frames_synced)
{
    timing_changed_ = false;
    timeline_.retime(vga_timing_from_registers(misc_output_, sequencer_[SeqClockingMode], crtc_.data()), now,
                     frames_synced);
}

void Vga::set_registers(const ModeRegisters& mode)
{
    changed_ = true;
    // What the mode before wrote to the window is not a font for this one.
    window_written_ = false;
    (void)memory_.take_written(VgaWindowFirst, VgaWindowLast);
    misc_output_ = mode.misc_output;
    for (unsigned i = 0; i < mode.sequencer.size(); ++i)
        sequencer_[i] = mode.sequencer[i];
    for (unsigned i = 0; i < mode.graphics.size(); ++i)
        graphics_[i] = mode.graphics[i];
    for (unsigned i = 0; i < mode.crtc.size(); ++i)
        crtc_[i] = mode.crtc[i];
    attribute_.load(mode.attribute);
    plane_write_mask_ = sequencer_[SeqMapMask] & 0x0F;
    latched_start_ = start_address();
    follow_graphics_state();
    note_timing_write();
}

bool Vga::load_mode_registers(std::uint8_t mode)
{
    const ModeRegisters* registers = mode_registers(mode);
    if (registers == nullptr)
        return false;
    set_registers(*registers);
    map_window();
    return true;
}

void Vga::clear_chained_memory()
{
    changed_ = true;
    // Mode 13h reaches every fourth byte of each plane: exactly the first 64 KB of the store.
    std::fill_n(vram_.begin(), VgaPlaneBytes, std::uint8_t{0});
}

void Vga::clear_planar_memory()
{
    changed_ = true;
    vram_.zero();
}

void Vga::clear_text_memory()
{
    changed_ = true;
    for (std::size_t i = 0; i < text_.size(); i += 2) {
        text_[i] = ' ';
        text_[i + 1] = 0x07;  // light grey on black
    }
}

void Vga::write_misc_output(std::uint8_t value)
{
    misc_output_ = value;
    note_timing_write();
}

void Vga::write_other_sequencer(std::uint8_t value)
{
    const bool was_chained = chained();
    sequencer_.write(value);
    if (sequencer_.index() == SeqClockingMode)
        note_timing_write();
    else if (sequencer_.index() == SeqMemoryMode && chained() != was_chained)
        map_window();
}

void Vga::write_protected_crtc(std::uint8_t value)
{
    if (crtc_.index() == CrtcOverflow)
        crtc_[CrtcOverflow] = static_cast<std::uint8_t>((crtc_[CrtcOverflow] & ~0x10) | (value & 0x10));
}

}  // namespace pc
