// The BIOS's video service (INT 10h), as a VGA's BIOS answers it. Colours go through the DAC's
// ports and pixels through display memory, as the BIOS's own code reaches them, so the adapter's
// state after a call is what it would be on the PC. Cells, the cursor and the page are the data
// area's (bios_screen.h).

#include <array>

#include "bios/bios_font.h"
#include "bios/bios_handlers.h"
#include "bios/bios_screen.h"
#include "machine/machine.h"

namespace pc {

namespace {

constexpr std::uint8_t Mode13h = 0x13;
constexpr std::uint16_t Mode13hWidth = 320;
constexpr std::uint8_t DisplayCombinationSupported = 0x1A;
constexpr std::uint8_t VgaColourDisplay = 0x08;

std::uint8_t current_mode(const Machine& machine) { return machine.ram_byte(BiosVideoModeAddress); }

// The pixel's byte in the mode 13h window, with the 16-bit wrap of the BIOS's own arithmetic.
std::uint32_t pixel_address(const REGS& regs)
{
    return VgaWindowFirst + static_cast<std::uint16_t>(regs.x.dx * Mode13hWidth + regs.x.cx);
}

// An attribute controller register, as the BIOS writes and reads it: the flip-flop set back to
// the index by a read of input status 1, the index with the screen kept on (bit 5), the value.
void write_attribute(Machine& machine, std::uint8_t index, std::uint8_t value)
{
    machine.port_in(InputStatus1Port);
    machine.port_out(AttributePort, static_cast<std::uint8_t>(index | AttrIndexPaletteSource));
    machine.port_out(AttributePort, value);
}

std::uint8_t read_attribute(Machine& machine, std::uint8_t index)
{
    machine.port_in(InputStatus1Port);
    machine.port_out(AttributePort, static_cast<std::uint8_t>(index | AttrIndexPaletteSource));
    return machine.port_in(AttributeReadPort);
}

// The palette functions (AH 10h, AL 00h-09h): the 16 palette registers and the overscan (border)
// register, one at a time from BL and BH, or 17 bytes to or from ES:DX; true when AL is one.
bool palette_function(Machine& machine, Cpu& cpu)
{
    REGS& regs = cpu.regs;
    constexpr std::uint8_t PaletteRegisters = 16;
    const auto table_byte = [&](unsigned i) { return linear_address(cpu.sregs.es, static_cast<std::uint16_t>(regs.x.dx + i)); };
    switch (regs.h.al) {
    case 0x00:
        if (regs.h.bl < PaletteRegisters)
            write_attribute(machine, regs.h.bl, regs.h.bh);
        return true;
    case 0x01:
        write_attribute(machine, AttrOverscan, regs.h.bh);
        return true;
    case 0x02:
        for (std::uint8_t i = 0; i < PaletteRegisters; ++i)
            write_attribute(machine, i, load_byte(machine.memory(), table_byte(i)));
        write_attribute(machine, AttrOverscan, load_byte(machine.memory(), table_byte(PaletteRegisters)));
        return true;
    case 0x07:
        if (regs.h.bl < PaletteRegisters)
            regs.h.bh = read_attribute(machine, regs.h.bl);
        return true;
    case 0x08:
        regs.h.bh = read_attribute(machine, AttrOverscan);
        return true;
    case 0x09:
        for (std::uint8_t i = 0; i < PaletteRegisters; ++i)
            store_byte(machine.memory(), table_byte(i), read_attribute(machine, i));
        store_byte(machine.memory(), table_byte(PaletteRegisters), read_attribute(machine, AttrOverscan));
        return true;
    default:
        return false;
    }
}

// AX=1013h: the DAC's colour pages, as the attribute controller makes them. BL 00h: BH 0 gives
// four pages of 64 registers, 1 sixteen of 16 (mode control bit 7); BL 01h: page BH is shown
// (colour select bits 2-3, or 0-3). Mode 13h uses all 256 registers: the BIOS leaves it be.
void select_colour_page(Machine& machine, const REGS& regs)
{
    if (current_mode(machine) == Mode13h)
        return;
    const std::uint8_t control = read_attribute(machine, AttrModeControl);
    if (regs.h.bl == 0x00) {
        const bool sixteen = (regs.h.bh & 1) != 0;
        write_attribute(machine, AttrModeControl,
                        static_cast<std::uint8_t>(sixteen ? control | AttrModePaletteBits54 : control & ~AttrModePaletteBits54));
    } else if (regs.h.bl == 0x01) {
        const std::uint8_t select = read_attribute(machine, AttrColorSelect);
        const bool sixteen = (control & AttrModePaletteBits54) != 0;
        write_attribute(machine, AttrColorSelect,
                        static_cast<std::uint8_t>(sixteen ? (select & 0xF0) | (regs.h.bh & 0x0F)
                                                          : (select & 0xF3) | (regs.h.bh & 0x03) << 2));
    }
}

// The DAC functions (AH 10h): one register from BX with DH, CH, CL as red, green, blue, or CX
// registers from BX on, three bytes each, to or from the table at ES:DX; the blink bit, the
// colour pages and the pixel mask.
void dac_function(Machine& machine, Cpu& cpu)
{
    REGS& regs = cpu.regs;
    const auto first = static_cast<std::uint8_t>(regs.x.bx);
    if (palette_function(machine, cpu))
        return;
    switch (regs.h.al) {
    case 0x03: {
        // BL 0: bright backgrounds, 1: blinking characters. The data area keeps it where the
        // CGA's mode register had it.
        const std::uint8_t control = machine.ram_byte(BiosModeControlAddress);
        const bool blink = (regs.h.bl & 1) != 0;
        store_byte(machine.memory(), BiosModeControlAddress,
                   static_cast<std::uint8_t>(blink ? control | ModeControlBlink : control & ~ModeControlBlink));
        machine.vga().set_blink_enabled(blink);  // the attribute controller's mode bit 3
        return;
    }
    case 0x10:
        machine.port_out(DacWriteIndexPort, first);
        machine.port_out(DacDataPort, regs.h.dh);
        machine.port_out(DacDataPort, regs.h.ch);
        machine.port_out(DacDataPort, regs.h.cl);
        return;
    case 0x12: {
        machine.port_out(DacWriteIndexPort, first);
        std::uint16_t at = regs.x.dx;
        for (std::uint32_t i = 0; i < 3u * regs.x.cx; ++i, ++at)
            machine.port_out(DacDataPort, load_byte(machine.memory(), linear_address(cpu.sregs.es, at)));
        return;
    }
    case 0x13:
        select_colour_page(machine, regs);
        return;
    case 0x18:
        machine.port_out(DacPixelMaskPort, regs.h.bl);
        return;
    case 0x19:
        regs.h.bl = machine.port_in(DacPixelMaskPort);
        return;
    case 0x1A: {  // BL the paging mode, BH the page shown
        const bool sixteen = (read_attribute(machine, AttrModeControl) & AttrModePaletteBits54) != 0;
        const std::uint8_t select = read_attribute(machine, AttrColorSelect);
        regs.h.bl = sixteen ? 1 : 0;
        regs.h.bh = static_cast<std::uint8_t>(sixteen ? select & 0x0F : (select >> 2) & 0x03);
        return;
    }
    case 0x15:
        machine.port_out(DacReadIndexPort, first);
        regs.h.dh = machine.port_in(DacDataPort);
        regs.h.ch = machine.port_in(DacDataPort);
        regs.h.cl = machine.port_in(DacDataPort);
        return;
    case 0x17: {
        machine.port_out(DacReadIndexPort, first);
        std::uint16_t at = regs.x.dx;
        for (std::uint32_t i = 0; i < 3u * regs.x.cx; ++i, ++at)
            store_byte(machine.memory(), linear_address(cpu.sregs.es, at), machine.port_in(DacDataPort));
        return;
    }
    default:
        function_not_emulated("bios", BiosVideoVector, static_cast<std::uint16_t>(0x1000 | regs.h.al));
        return;
    }
}

// AX=1130h: ES:BP the font that BH names, CX its bytes a character, DL the rows less one.
void font_information(Machine& machine, Cpu& cpu)
{
    REGS& regs = cpu.regs;
    const BiosScreen& screen = machine.console().screen();
    const int height = machine.ram_byte(BiosCharHeightAddress);
    std::uint16_t segment = BiosRomSegment;
    std::uint16_t offset = 0;
    switch (regs.h.bh) {
    case 0x00:  // the vectors that hold font pointers: 1Fh (upper 8 x 8), 43h (the mode's font)
    case 0x01: {
        const std::uint32_t vector = regs.h.bh == 0 ? 0x1F * 4 : 0x43 * 4;
        offset = static_cast<std::uint16_t>(machine.ram_byte(vector) | machine.ram_byte(vector + 1) << 8);
        segment = static_cast<std::uint16_t>(machine.ram_byte(vector + 2) | machine.ram_byte(vector + 3) << 8);
        if (regs.h.bh == 1 && segment == 0 && offset == 0)
            offset = height > 8 ? BiosFont8x16Offset : BiosFontOffset, segment = BiosRomSegment;
        break;
    }
    case 0x02: offset = BiosFont8x14Offset; break;
    case 0x03: offset = BiosFontOffset; break;
    case 0x04: offset = BiosFontUpperOffset; break;
    case 0x06: offset = BiosFont8x16Offset; break;
    default:
        function_not_emulated("bios", BiosVideoVector, 0x1130);
        return;
    }
    cpu.sregs.es = segment;
    cpu.bp = offset;
    regs.x.cx = static_cast<std::uint16_t>(height);
    regs.h.dl = static_cast<std::uint8_t>(screen.rows() - 1);
}

// The BIOS keeps the CGA's colour select register here: bits 0-3 the background and border, bit 4
// the bright foregrounds, bit 5 the palette of the 4-colour modes.
constexpr std::uint32_t BiosCgaPaletteAddress = 0x466;
constexpr std::uint8_t CgaPaletteSelect = 0x20;
constexpr std::uint8_t CgaBrightColours = 0x10;

// AH=0Bh, the CGA's colour select. BH 00h: the border, which in text mode BL names as a text
// colour (shown as its palette register shows it) and elsewhere as a DAC register; in the CGA's
// 4-colour modes it is the background too, and bit 4 brightens the colours. BH 01h: the palette of
// those modes (BL 0: green, red, brown; 1: cyan, magenta, white); the other modes have none to
// choose, and the call changes nothing there, as on a VGA.
void colour_select(Machine& machine, const BiosScreen& screen, REGS& regs)
{
    const std::uint8_t mode = current_mode(machine);
    const bool cga_four_colours = mode == 0x04 || mode == 0x05;
    std::uint8_t select = machine.ram_byte(BiosCgaPaletteAddress);
    if (regs.h.bh == 0x00) {
        const std::uint8_t colour = screen.text() ? read_attribute(machine, regs.h.bl & 0x0F) : regs.h.bl;
        write_attribute(machine, AttrOverscan, colour);
        select = static_cast<std::uint8_t>((select & CgaPaletteSelect) | (regs.h.bl & 0x1F));
        if (cga_four_colours)
            write_attribute(machine, 0, static_cast<std::uint8_t>((regs.h.bl & 0x07) | (regs.h.bl & 0x08) << 1));
    } else if (regs.h.bh == 0x01) {
        select = static_cast<std::uint8_t>((regs.h.bl & 1) ? select | CgaPaletteSelect : select & ~CgaPaletteSelect);
    } else {
        return;
    }
    store_byte(machine.memory(), BiosCgaPaletteAddress, select);
    if (!cga_four_colours)
        return;
    // Palette registers 1-3: colours 2, 4, 6 or 3, 5, 7, with bit 4 the intensity, as the
    // 200-line modes' colours have it.
    const std::uint8_t first = (select & CgaPaletteSelect) ? 3 : 2;
    const std::uint8_t bright = (select & CgaBrightColours) ? 0x10 : 0x00;
    for (std::uint8_t i = 0; i < 3; ++i)
        write_attribute(machine, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>((first + 2 * i) | bright));
}

// The modes this BIOS sets, one bit each from mode 00h, for the static functionality table.
constexpr std::array<std::uint8_t, 3> SupportedModeBits = {0x08, 0x60, 0x0D};  // 03h; 0Dh, 0Eh; 10h, 12h, 13h

// AX=1B00h: the 64 bytes of the video state at ES:DI, AL 1Bh.
void functionality_state(Machine& machine, Cpu& cpu)
{
    REGS& regs = cpu.regs;
    const BiosScreen& screen = machine.console().screen();
    const std::uint8_t mode = current_mode(machine);
    std::array<std::uint8_t, 64> state{};
    const auto put_word = [&state](std::size_t at, std::uint16_t value) {
        state[at] = static_cast<std::uint8_t>(value);
        state[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put_word(0x00, BiosStaticFunctionalityOffset);
    put_word(0x02, BiosRomSegment);
    // Offsets 04h-21h are the data area's 0449h-0466h as they stand: mode, columns, page size and
    // start, the cursors, the shape, the page, the CRTC's port, the mode and colour registers.
    for (std::size_t i = 0; i < 0x1E; ++i)
        state[0x04 + i] = machine.ram_byte(static_cast<std::uint32_t>(BiosVideoModeAddress + i));
    state[0x22] = static_cast<std::uint8_t>(screen.rows());
    put_word(0x23, machine.ram_byte(BiosCharHeightAddress));
    state[0x25] = VgaColourDisplay;
    state[0x26] = 0x00;  // no second display
    struct ModeFacts {
        std::uint16_t colours;
        std::uint8_t pages;
        std::uint8_t lines;  // 0: 200, 1: 350, 2: 400, 3: 480
    };
    const ModeFacts facts = mode == Mode13h   ? ModeFacts{256, 1, 0}
                            : mode == 0x0D    ? ModeFacts{16, 8, 0}
                            : mode == 0x0E    ? ModeFacts{16, 4, 0}
                            : mode == 0x10    ? ModeFacts{16, 2, 1}
                            : mode == 0x12    ? ModeFacts{16, 1, 3}
                                              : ModeFacts{16, 8, 2};
    put_word(0x27, facts.colours);
    state[0x29] = facts.pages;
    state[0x2A] = facts.lines;
    // Flags: all modes on the display, cursor emulation, and blinking or bright backgrounds.
    state[0x2D] = static_cast<std::uint8_t>(0x11 | (machine.ram_byte(BiosModeControlAddress) & ModeControlBlink));
    state[0x31] = 0x03;  // 256 KB of display memory
    for (std::size_t i = 0; i < state.size(); ++i)
        store_byte(machine.memory(), linear_address(cpu.sregs.es, static_cast<std::uint16_t>(regs.x.di + i)), state[i]);
    regs.h.al = 0x1B;
}

}  // namespace

std::array<std::uint8_t, 16> video_static_functionality()
{
    // The modes; 400 scan lines in text modes; 8 character blocks, 2 active; all modes on the
    // display, cursor emulation, palette registers and DAC loading; blinking control and the
    // display combination. Fonts, grey summing, colour paging, the video state save and the save
    // pointer table are not here, and their flags are clear.
    return {SupportedModeBits[0], SupportedModeBits[1], SupportedModeBits[2], 0, 0, 0, 0, 0x04, 8, 2, 0x71, 0x0C, 0, 0, 0, 0};
}

void bios_video_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    REGS& regs = cpu.regs;
    cpu.flags |= InterruptFlag;
    BiosScreen& screen = machine.console().screen();
    const std::uint8_t mode = current_mode(machine);
    const CellPosition position{regs.h.dh, regs.h.dl};
    const bool cell_function = (regs.h.ah >= 0x06 && regs.h.ah <= 0x0A) || regs.h.ah == 0x0E || regs.h.ah == 0x13;
    if (cell_function && !screen.text() && !screen.draws_glyphs())
        machine.bios().not_emulated(BiosUnknownScreenCharacters, "the screen is left as it is");
    switch (regs.h.ah) {
    case 0x00:
        machine.bios().set_video_mode(regs.h.al);
        machine.mouse().video_mode_set();  // the mouse driver hooks the mode set, as drivers did
        return;
    case 0x01:
        screen.set_cursor_shape(regs.h.ch, regs.h.cl);
        return;
    case 0x02:
        screen.set_cursor(regs.h.bh, position);
        return;
    case 0x03: {
        const CellPosition at = screen.cursor(regs.h.bh);
        regs.h.dh = static_cast<std::uint8_t>(at.row);
        regs.h.dl = static_cast<std::uint8_t>(at.column);
        regs.x.cx = screen.cursor_shape();
        return;
    }
    case 0x04:  // the light pen: a VGA has no input for one, so it is never down
        regs.h.ah = 0x00;
        return;
    case 0x05:
        screen.select_page(regs.h.al);
        return;
    case 0x06:
    case 0x07:
        screen.scroll(screen.active_page(), CellWindow{regs.h.ch, regs.h.cl, regs.h.dh, regs.h.dl}, regs.h.al, regs.h.bh,
                      regs.h.ah == 0x06);
        return;
    case 0x08: {
        const std::uint16_t cell = screen.read_cell(regs.h.bh, screen.cursor(regs.h.bh));
        regs.x.ax = screen.text() ? cell : static_cast<std::uint16_t>(cell & 0xFF);
        return;
    }
    case 0x09:
    case 0x0A: {
        // CX copies from the cursor on, the cursor staying where it is; in the graphics modes
        // both take their colour from BL.
        const CellPosition at = screen.cursor(regs.h.bh);
        for (std::uint16_t i = 0; i < regs.x.cx; ++i) {
            const CellPosition cell{at.row + (at.column + i) / screen.columns(), (at.column + i) % screen.columns()};
            if (regs.h.ah == 0x09 || !screen.text())
                screen.write_cell(regs.h.bh, cell, regs.h.al, regs.h.bl);
            else
                screen.write_character(regs.h.bh, cell, regs.h.al);
        }
        return;
    }
    case 0x0B:
        colour_select(machine, screen, regs);
        return;
    case 0x0C:
        if (mode == Mode13h)
            store_byte(machine.memory(), pixel_address(regs), regs.h.al);
        else if (planar_video_mode(mode))
            screen.write_planar_pixel(regs.h.bh, regs.x.cx, regs.x.dx, regs.h.al);
        return;
    case 0x0D:
        if (mode == Mode13h)
            regs.h.al = load_byte(machine.memory(), pixel_address(regs));
        else if (planar_video_mode(mode))
            regs.h.al = screen.read_planar_pixel(regs.h.bh, regs.x.cx, regs.x.dx);
        return;
    case 0x0E:
        machine.console().teletype(static_cast<char>(regs.h.al), regs.h.bl);
        return;
    case 0x0F:
        regs.h.al = mode;
        regs.h.ah = static_cast<std::uint8_t>(screen.columns());
        regs.h.bh = static_cast<std::uint8_t>(screen.active_page());
        return;
    case 0x10:
        dac_function(machine, cpu);
        return;
    case 0x11:
        if (regs.h.al == 0x30) {
            font_information(machine, cpu);
            return;
        }
        function_not_emulated("bios", BiosVideoVector, static_cast<std::uint16_t>(0x1100 | regs.h.al));
        return;
    case 0x12:
        if (regs.h.bl == 0x10) {  // EGA/VGA information: colour, 256 KB, no feature bits
            regs.h.bh = 0x00;
            regs.h.bl = 0x03;
            regs.h.ch = 0x00;
            regs.h.cl = 0x09;
            return;
        }
        function_not_emulated("bios", BiosVideoVector, static_cast<std::uint16_t>(0x1200 | regs.h.bl));
        return;
    case 0x13: {
        // The string at ES:BP, CX characters (AL bit 1: character and attribute pairs), at DH,
        // DL of page BH in attribute BL, as the teletype writes it; AL bit 0: the cursor follows.
        const bool pairs = (regs.h.al & 0x02) != 0;
        const CellPosition saved = screen.cursor(regs.h.bh);
        screen.set_cursor(regs.h.bh, position);
        std::uint16_t at = cpu.bp;
        for (std::uint16_t i = 0; i < regs.x.cx; ++i) {
            const std::uint8_t code = load_byte(machine.memory(), linear_address(cpu.sregs.es, at++));
            const std::uint8_t attribute = pairs ? load_byte(machine.memory(), linear_address(cpu.sregs.es, at++)) : regs.h.bl;
            const CellPosition cell = screen.cursor(regs.h.bh);
            if (code == '\r' || code == '\n' || code == '\a' || code == '\b') {
                machine.console().teletype(static_cast<char>(code), attribute);
                continue;
            }
            screen.write_cell(regs.h.bh, cell, code, attribute);
            CellPosition next{cell.row, cell.column + 1};
            if (next.column >= screen.columns())
                next = {next.row + 1, 0};
            if (next.row >= screen.rows()) {
                screen.scroll(regs.h.bh, {0, 0, screen.rows() - 1, screen.columns() - 1}, 1, DefaultAttribute, true);
                next.row = screen.rows() - 1;
            }
            screen.set_cursor(regs.h.bh, next);
        }
        if ((regs.h.al & 0x01) == 0)
            screen.set_cursor(regs.h.bh, saved);
        return;
    }
    case 0x1B:
        if (regs.x.bx == 0x0000) {
            functionality_state(machine, cpu);
            return;
        }
        function_not_emulated("bios", BiosVideoVector, 0x1B00);
        return;
    case 0x1A:
        if (regs.h.al <= 0x01) {  // get, or set (which changes nothing), the display combination
            if (regs.h.al == 0x00) {
                regs.h.bl = VgaColourDisplay;
                regs.h.bh = 0x00;  // no second display
            }
            regs.h.al = DisplayCombinationSupported;
            return;
        }
        function_not_emulated("bios", BiosVideoVector, static_cast<std::uint16_t>(0x1A00 | regs.h.al));
        return;
    default:
        function_not_emulated("bios", BiosVideoVector, regs.h.ah);
        return;
    }
}

}  // namespace pc
