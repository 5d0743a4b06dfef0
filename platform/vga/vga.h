#pragma once
// The emulated VGA: 256 KB of display memory in four planes, the sequencer, graphics controller,
// CRT controller and attribute controller registers, the DAC, and the scan-out of the current
// state to a picture.
// Input status 1 comes from the frame timing (vga_timing.h).
//
// Display memory as the CPU sees it through A000:0000-FFFF:
//   chain-4 on (sequencer 04h bit 3): address A reaches plane A AND 3 at plane offset A AND NOT 3,
//     the IBM VGA's own mapping; Map Mask and Read Map Select are ignored.
//   chain-4 off: a store at A reaches every plane whose Map Mask bit is set, at offset A; a load
//     comes from the plane named by Read Map Select (graphics controller 04h).
// The planes are stored interleaved so that chain-4 addresses are one run of bytes: the byte of
// plane p at offset o lives at ((o AND 3) << 16) + (o AND NOT 3) + p. Chained memory is then
// plain memory to the address map, and the four bytes that one scan-out fetch takes are adjacent.
//
// Text mode keeps its characters and attributes in a store of its own at B800:0000 (a real
// adapter interleaves them into planes 0 and 1 by odd/even addressing); the glyphs come from the
// emulated ROM font, its 8-line glyphs stretched to the character height, in a cell of 8 or 9
// dots.
//
// Stores and loads of the A000 window go through the graphics controller (vga_graphics.cpp): the
// four latches that every load fills, write modes 0-3 with set/reset, data rotate, the logical
// function and the bit mask, and read modes 0 and 1 with colour compare. While it is in its
// power-on state (write mode 0, nothing rotated, replaced or masked, read mode 0) chained memory
// takes plain stores from the address map, and each load there copies its four planes' bytes,
// one aligned word of the interleaved store, into the latches (memory.h's latched pages), so
// mode 13h programs pay next to nothing for it and a latch trick after it still sees them.
// The attribute controller (vga_attribute.h) stands between the planes and the DAC.
//
// The picture is taken whole at each vertical sync, from the start address latched there: what
// a program changes while the rows are being shown appears in the next frame, never in a part of
// the current one (a real adapter would show a torn frame when the shown page is drawn into).
// A program that sets a DAC entry again many times between two syncs (raster bars) is told so at
// its end: the frame shows the entry as it stood at the sync. So is one that loads a font of its
// own into plane 2 in text mode: text shows the ROM font.
// Scan-out (vga_scanout.cpp) reads every register that shapes the picture; the frame timing is
// vga_timing.h. What the model leaves out, a program's run is told at its end (the machine log).

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/address_map.h"
#include "machine/machine_log.h"
#include "machine/memory.h"
#include "machine/zeroed_allocator.h"
#include "vga/picture.h"
#include "vga/vga_attribute.h"
#include "vga/vga_dac.h"
#include "vga/vga_timing.h"

namespace pc {

constexpr std::uint16_t MiscOutputWritePort = 0x3C2;
constexpr std::uint16_t SequencerIndexPort = 0x3C4;
constexpr std::uint16_t SequencerDataPort = 0x3C5;
constexpr std::uint16_t MiscOutputReadPort = 0x3CC;
constexpr std::uint16_t GraphicsIndexPort = 0x3CE;
constexpr std::uint16_t GraphicsDataPort = 0x3CF;
constexpr std::uint16_t CrtcIndexPort = 0x3D4;
constexpr std::uint16_t CrtcDataPort = 0x3D5;
constexpr std::uint16_t InputStatus1Port = 0x3DA;

// Sequencer registers.
constexpr std::uint8_t SeqClockingMode = 0x01;
constexpr std::uint8_t SeqClockingScreenOff = 0x20;
constexpr std::uint8_t SeqMapMask = 0x02;
constexpr std::uint8_t SeqMemoryMode = 0x04;
constexpr std::uint8_t SeqMemoryModeChain4 = 0x08;
// Graphics controller registers.
constexpr std::uint8_t GcSetReset = 0x00;
constexpr std::uint8_t GcEnableSetReset = 0x01;
constexpr std::uint8_t GcColorCompare = 0x02;
constexpr std::uint8_t GcDataRotate = 0x03;
constexpr std::uint8_t GcReadMapSelect = 0x04;
constexpr std::uint8_t GcGraphicsMode = 0x05;
constexpr std::uint8_t GcGraphicsModeReadCompare = 0x08;
constexpr std::uint8_t GcGraphicsModeOddEven = 0x10;
constexpr std::uint8_t GcGraphicsMode256Color = 0x40;
constexpr std::uint8_t GcMiscellaneous = 0x06;
constexpr std::uint8_t GcMiscGraphics = 0x01;  // clear: alphanumeric (text) mode
constexpr std::uint8_t GcColorDontCare = 0x07;
constexpr std::uint8_t GcBitMask = 0x08;
// CRT controller registers.
constexpr std::uint8_t CrtcHorizontalDisplayEnd = 0x01;
constexpr std::uint8_t CrtcOverflow = 0x07;
constexpr std::uint8_t CrtcPresetRowScan = 0x08;
constexpr std::uint8_t CrtcMaximumScanLine = 0x09;
constexpr std::uint8_t CrtcLineCompareBit9 = 0x40;
constexpr std::uint8_t CrtcMaxScanLineMask = 0x1F;  // scan lines per row, minus one
constexpr std::uint8_t CrtcDoubleScan = 0x80;
constexpr std::uint8_t CrtcCursorStart = 0x0A;
constexpr std::uint8_t CrtcCursorEnd = 0x0B;
constexpr std::uint8_t CrtcStartAddressHigh = 0x0C;
constexpr std::uint8_t CrtcStartAddressLow = 0x0D;
constexpr std::uint8_t CrtcCursorLocationHigh = 0x0E;
constexpr std::uint8_t CrtcCursorLocationLow = 0x0F;
constexpr std::uint8_t CrtcOffset = 0x13;
constexpr std::uint8_t CrtcUnderlineLocation = 0x14;
constexpr std::uint8_t CrtcDoublewordMode = 0x40;
constexpr std::uint8_t CrtcVerticalRetraceEnd = 0x11;
constexpr std::uint8_t CrtcWriteProtect = 0x80;  // in 11h: 00h-07h keep their values
constexpr std::uint8_t CrtcModeControl = 0x17;
constexpr std::uint8_t CrtcAddressWrap = 0x20;  // word mode rotates bit 15 (set) or 13 into bit 0
constexpr std::uint8_t CrtcByteMode = 0x40;
constexpr std::uint8_t CrtcLineCompare = 0x18;

constexpr std::uint32_t VgaPlaneBytes = 0x10000;
constexpr std::uint32_t VgaWindowFirst = address_range(Route::vga_window).first;
constexpr std::uint32_t VgaWindowLast = address_range(Route::vga_window).last;
constexpr std::uint32_t TextWindowFirst = address_range(Route::text_screen).first;
constexpr std::uint32_t TextWindowLast = address_range(Route::text_screen).last;
constexpr int TextColumns = 80;
constexpr int TextRows = 25;

// A register file: an index register and the registers it selects.
template <std::size_t Count>
class RegisterFile {
public:
    void select(std::uint8_t index) { index_ = index; }
    std::uint8_t index() const { return index_; }
    std::uint8_t read() const { return index_ < Count ? values_[index_] : 0xFF; }
    // An index past the registers writes a byte that nothing reads (and a read gives FFh): the
    // usual write needs no test.
    void write(std::uint8_t value) { values_[index_] = value; }
    std::uint8_t operator[](std::size_t index) const { return values_[index]; }
    const std::uint8_t* data() const { return values_.data(); }
    std::uint8_t& operator[](std::size_t index) { return values_[index]; }

private:
    std::uint8_t index_ = 0;
    std::array<std::uint8_t, 256> values_{};  // the registers, then what an index past them writes
};

// The registers that a BIOS mode set loads.
struct ModeRegisters {
    std::uint8_t misc_output;
    std::array<std::uint8_t, 5> sequencer;
    std::array<std::uint8_t, 9> graphics;
    std::array<std::uint8_t, 25> crtc;
    std::array<std::uint8_t, AttributeRegisterCount> attribute;
};

// Parts of the VGA a program may use that the model does not, each said once at the end of its
// run (through the machine log).
enum class Unmodelled : std::uint8_t {
    odd_even_window,    // odd/even or chain-2 addressing of the A000 window
    memory_map,         // a graphics controller memory map other than A000 (64 KB or 128 KB)
    external_clock,     // dot clock 2 or 3 of the misc output register
    interlace_or_skew,  // CRTC scan doubling of addresses, display or cursor skew
    raster_colours,     // a DAC entry changed from one scan line to the next
    text_font,          // display memory written in text mode: glyphs of the program's own in plane 2
    count,
};
std::string_view unmodelled_name(Unmodelled what);

class Vga {
public:
    // Parts of the VGA a program uses that the model leaves out are noted in the log, once each.
    Vga(Memory& memory, MachineLog& log);
    Vga(const Vga&) = delete;
    Vga& operator=(const Vga&) = delete;
    // Power-on: display and text memory zero, the registers of mode 03h, the DAC as it starts,
    // frame serial 0. (The machine maps the windows afterwards.)
    void reset();

    // The routes of the address map that the VGA fills: the A000 window (chained or unchained,
    // as the registers say; a mode change fills it again) and the text screen.
    void map_window();
    void map_text_screen();

    // The register ports (the machine's port map names each; input status 1 is the machine's own,
    // from the frame timing).
    void write_misc_output(std::uint8_t value);
    std::uint8_t misc_output() const { return misc_output_; }
    void select_sequencer(std::uint8_t index) { sequencer_.select(index); }
    // The Map Mask, which mode X programs write for every few pixels, inline; the rest out of line.
    void write_sequencer(std::uint8_t value)
    {
        if (!write_map_mask_if_selected(value))
            write_other_sequencer(value);
    }
    // The Map Mask, which mode X programs write for nearly every store, without a call: false,
    // writing nothing, when another sequencer register is selected (write_sequencer takes it).
    // It shapes no picture, so it does not mark one changed.
    bool write_map_mask_if_selected(std::uint8_t value)
    {
        if (sequencer_.index() != SeqMapMask)
            return false;
        sequencer_[SeqMapMask] = value;
        plane_write_mask_ = value & 0x0F;
        plane_store_ = plane_stores_[plane_write_mask_];
        return true;
    }
    std::uint8_t read_sequencer() const { return sequencer_.read(); }
    void select_graphics(std::uint8_t index) { graphics_.select(index); }
    // Through the planar window, the store path works out what the registers make of a store when
    // the next store comes; a window whose stores are plain memory, which takes them without
    // asking, follows at once.
    void write_graphics(std::uint8_t value)
    {
        graphics_.write(value);
        if (window_plain_) [[unlikely]]
            follow_graphics_write();
        else if (store_path_ != StorePath::unsettled)
            unsettle_store_path();
    }
    std::uint8_t read_graphics() const { return graphics_.read(); }
    void select_crtc(std::uint8_t index) { crtc_.select(index); }
    void write_crtc(std::uint8_t value)
    {
        const std::uint8_t index = crtc_.index();
        // 11h bit 7 protects 00h-07h, all but the line compare's bit 8 in the overflow register.
        if (index <= CrtcOverflow && (crtc_[CrtcVerticalRetraceEnd] & CrtcWriteProtect)) {
            write_protected_crtc(value);
            return;
        }
        crtc_.write(value);
        // The registers that shape the frame timing: 00h-07h and 10h-12h.
        if (index <= CrtcOverflow || (index >= 0x10 && index <= 0x12))
            note_timing_write();
    }
    std::uint8_t read_crtc() const { return crtc_.read(); }
    // 3C0h (index and data by the flip-flop), 3C1h; reading 3DAh resets the flip-flop.
    void write_attribute(std::uint8_t value) { attribute_.write(value); }
    std::uint8_t read_attribute_index() const { return attribute_.read_index(); }
    std::uint8_t read_attribute_data() const { return attribute_.read_data(); }
    void reset_attribute_flip_flop() { attribute_.reset_flip_flop(); }

    // What the BIOS mode set loads (the registers, and the clears it asks for). Modes 13h, 03h
    // and the 16-colour 0Dh, 0Eh, 10h and 12h; false for another, which changes nothing.
    bool load_mode_registers(std::uint8_t mode);
    void load_mode_13h_registers() { load_mode_registers(0x13); }
    void load_mode_03h_registers() { load_mode_registers(0x03); }
    void clear_chained_memory();
    void clear_planar_memory();  // all four planes
    void clear_text_memory();
    // The DAC's own ports and the BIOS mode set reach it here; both mark the picture changed
    // (note_register_write, set_registers).
    VgaDac& dac() { return dac_; }
    // A register port was written (the machine's port map says which are the VGA's): what is
    // shown may have changed.
    void note_register_write() { changed_ = true; }

    // The BIOS moves and shapes the text cursor, and chooses blinking or bright backgrounds,
    // without touching the CRTC or attribute index the program sees.
    void set_cursor_location(std::uint16_t cell)
    {
        changed_ = true;
        crtc_[CrtcCursorLocationHigh] = static_cast<std::uint8_t>(cell >> 8);
        crtc_[CrtcCursorLocationLow] = static_cast<std::uint8_t>(cell);
    }
    void set_cursor_shape(std::uint8_t start, std::uint8_t end)
    {
        changed_ = true;
        crtc_[CrtcCursorStart] = start;
        crtc_[CrtcCursorEnd] = end;
    }
    void set_blink_enabled(bool blink)
    {
        changed_ = true;
        attribute_.set_blink(blink);
    }

    // The CRTC start address is read once a frame, when vertical sync begins; the frame's
    // serial moves on there if anything the picture is made of may have changed since (the
    // blinking of a text screen's cursor and characters too).
    void latch_start_address();
    // Two frames with the same serial show the same picture: no register that shapes it (an
    // index register or the Map Mask does not), DAC entry, display memory or text memory was
    // written between their syncs, and the start address stayed. (A write of the value already
    // there still counts as a change.)
    std::uint64_t frame_serial() const { return frame_serial_; }

    // The frame timing. A register write that may change it marks it; the machine then calls
    // retime at that moment (the VGA keeps no clock).
    const VgaTimeline& timeline() const { return timeline_; }
    bool timing_changed() const { return timing_changed_; }
    void retime(Nanoseconds now, std::int64_t frames_synced);

    // Inspection.
    std::uint8_t plane_byte(unsigned plane, std::uint16_t offset) const { return vram_[vram_index(plane & 3, offset)]; }
    const std::array<std::uint8_t, 4>& latches() const { return latches_; }
    const RegisterFile<5>& sequencer() const { return sequencer_; }
    const RegisterFile<9>& graphics() const { return graphics_; }
    const RegisterFile<25>& crtc() const { return crtc_; }
    const AttributeController& attribute() const { return attribute_; }
    const VgaDac& dac() const { return dac_; }
    std::uint16_t start_address() const { return static_cast<std::uint16_t>((crtc_[CrtcStartAddressHigh] << 8) | crtc_[CrtcStartAddressLow]); }
    std::uint16_t latched_start_address() const { return latched_start_; }
    // The scan line after which the display restarts at address 0 (the split screen).
    int line_compare() const;
    bool chained() const { return (sequencer_[SeqMemoryMode] & SeqMemoryModeChain4) != 0; }
    // Alphanumeric mode (graphics controller 06h bit 0 clear), and a graphics mode of 256 colours.
    bool text_mode() const { return (graphics_[GcMiscellaneous] & GcMiscGraphics) == 0; }
    bool shows_256_colors() const { return !text_mode() && (graphics_[GcGraphicsMode] & GcGraphicsMode256Color) != 0; }
    const std::uint8_t* text_memory() const { return text_.data(); }
    // The frame of the last sync, counted from power-on: the text blink runs on it.
    std::int64_t frame() const { return frame_; }
    bool cursor_blink_on() const { return (frame_ / 8) % 2 == 0; }      // the frame rate / 16
    bool character_blink_on() const { return (frame_ / 16) % 2 == 0; }  // the frame rate / 32

    // The picture shown now, from the start address latched at the last sync. Its serial is the
    // frame serial as of now: what was written since that sync moves it on here.
    Picture scan_out() const;
    void scan_out(Picture& picture) const;
    // A picture scanned out with the current registers from another start address, as if the
    // CRTC were showing it: how a front end shows the mode Z page that is not on screen.
    void scan_out_page(std::uint16_t start_address, Picture& picture) const;
    // The frame serial, moved on now if anything the picture is made of was written since the
    // last sync (a scan-out between syncs is then told apart from the one before it).
    std::uint64_t frame_serial_now() const;

    static constexpr std::uint32_t vram_index(unsigned plane, std::uint32_t offset)
    {
        return ((offset & 3) << 16) + (offset & 0xFFFC) + plane;
    }

private:
    // The A000 window whenever a store needs more than a plain byte store: chain-4 off, or the
    // graphics controller doing more than replacing.
    class PlanarWindow final : public MemoryDevice {
    public:
        explicit PlanarWindow(Vga& vga) : vga_(vga) {}
        std::uint8_t read8(std::uint32_t linear) override;
        void write8(std::uint32_t linear, std::uint8_t value) override;
        void fill(std::uint32_t linear, std::uint8_t value, std::uint32_t count) override;
        std::uint8_t peek8(std::uint32_t linear) const override;

    private:
        Vga& vga_;
    };

    // What a store through the planar window does, as the registers stand.
    enum class StorePath : std::uint8_t {
        unchained_replace,  // chain-4 off, the controller replacing bytes: to the Map Mask's planes
        controller,         // anything else: the whole graphics controller
        unsettled,          // a graphics register was written since: work it out first
    };

    void set_registers(const ModeRegisters& mode);
    void note_timing_write() { timing_changed_ = true; }
    void note_unmodelled_state();
    // The graphics controller (vga_graphics.cpp).
    void follow_graphics_state()
    {
        plain_stores_ = (graphics_[GcGraphicsMode] & 0x03) == 0 && graphics_[GcEnableSetReset] == 0 &&
                        graphics_[GcDataRotate] == 0 && graphics_[GcBitMask] == 0xFF;
        set_store_path(plain_stores_ && !chained() ? StorePath::unchained_replace : StorePath::controller);
    }
    void set_store_path(StorePath path);
    // A graphics register written: the store path is worked out again at the next store.
    [[gnu::noinline]] void unsettle_store_path() { set_store_path(StorePath::unsettled); }
    // A graphics register written while the window takes plain stores: it becomes the planar
    // window if the controller now does more than replace bytes.
    [[gnu::noinline]] void follow_graphics_write();
    // Whether the window can be plain memory (latched, memory.h) as the registers stand.
    bool plain_window() const
    {
        return chained() && plain_stores_ && (graphics_[GcGraphicsMode] & GcGraphicsModeReadCompare) == 0;
    }
    // The store path as the registers stand, after a graphics register was written; chained
    // memory with the controller replacing bytes again takes plain stores from here on.
    void settle_store_path();
    // The store of the planar window whatever the path, and the fast one's.
    [[gnu::noinline]] void store_through_controller(std::uint32_t offset, std::uint8_t value);
    void store_unchained(std::uint32_t offset, std::uint8_t value);
    void write_other_sequencer(std::uint8_t value);
    void write_protected_crtc(std::uint8_t value);
    std::uint8_t load(std::uint32_t offset, unsigned plane);
    void store(std::uint32_t offset, std::uint8_t value, unsigned plane_mask);
    void fill_unchained(std::uint32_t offset, std::uint8_t value, std::uint32_t count);
    // Scan-out (vga_scanout.cpp).
    void scan_out_from(std::uint16_t start_address, Picture& picture) const;
    unsigned memory_offset(unsigned counter) const;  // the plane offset of an address count
    void scan_256_line(unsigned counter, int fetches, std::uint8_t* line, std::uint8_t* out, unsigned shift,
                       int width) const;
    void scan_planar_line(unsigned counter, int fetches, const std::array<std::uint8_t, 16>& colours,
                          std::uint8_t* line) const;
    void scan_text_line(unsigned counter, int row_line, int row_lines, int cells, bool eight_dots,
                        const std::array<std::uint8_t, 16>& colours, std::uint8_t* line) const;
    bool take_changes() const;

    Memory& memory_;
    MachineLog& log_;
    PageStore vram_ = PageStore(4 * VgaPlaneBytes);
    PageStore text_ = PageStore(TextWindowLast - TextWindowFirst + 1);
    RegisterFile<5> sequencer_;
    RegisterFile<9> graphics_;
    RegisterFile<25> crtc_;
    AttributeController attribute_;
    VgaDac dac_;
    std::uint8_t misc_output_ = 0x63;
    std::array<std::uint8_t, 4> latches_{};
    std::uint16_t latched_start_ = 0;
    std::int64_t frame_ = 0;
    // Since the serial last moved: a register or the DAC written, or a mode set. Kept by
    // inspection too (frame_serial_now), so mutable.
    mutable bool changed_ = true;
    // The A000 window was written since the last sync (in the mode now set).
    mutable bool window_written_ = false;
    mutable std::uint64_t frame_serial_ = 0;
    VgaTimeline timeline_;
    bool timing_changed_ = false;
    std::uint8_t plane_write_mask_ = 0x0F;  // Map Mask, kept decoded for the store path
    bool plain_stores_ = true;              // the graphics controller replaces bytes: a store is a store
    bool window_plain_ = false;             // how map_window last mapped the window
    StorePath store_path_ = StorePath::unsettled;
    // While the store path is unchained_replace, the plane that a store through the window with
    // each Map Mask reaches alone (its first byte in the interleaved store; null for a mask of
    // none or several planes); all null on the other paths. plane_store_ is the entry of the
    // Map Mask as it stands: the memory bus stores through it (Memory::map_planar).
    std::array<Cell*, 16> plane_stores_{};
    Cell* plane_store_ = nullptr;
    std::bitset<static_cast<std::size_t>(Unmodelled::count)> unmodelled_;
    PlanarWindow planar_{*this};
};

}  // namespace pc
