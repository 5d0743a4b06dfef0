#pragma once
// The mouse driver a DOS user loaded (INT 33h), on a two-button serial mouse at COM1 (IRQ 4).
//
// Coordinates are the driver's virtual screen, which the mode sets (mouse_geometry): 640 x 200
// in the text modes (8 x 8 cells, 16 x 8 in 40 columns) and the 200-line graphics modes (x twice
// the pixel in the 320-wide ones), 640 x 350 in modes 0Fh/10h, 640 x 480 in 11h/12h; positions
// are whole cells. The front end hands the pointer over as a point of the picture it shows
// (mouse_position_for_picture), which the driver maps onto the screen of the mode of the moment;
// each change is an interrupt whose handler (the driver's, on vector 0Ch) moves the cursor,
// counts presses and releases and calls the program's event handler (function 0Ch, or an
// alternate one of function 18h for the Shift, Ctrl and Alt keys held) with AX the events, BX the
// buttons, CX and DX the position and SI and DI the motion in mickeys. A mode set (INT 10h 00h)
// and function 00h give the mode's full ranges.
//
// The cursor is drawn into display memory as the driver drew it, the background kept beneath:
// in mode 13h a 16 x 16 screen mask ANDed and cursor mask XORed in white (0Fh) about a hot
// spot, an arrow unless function 09h gives another; in text mode the cell's character and
// attribute ANDed with the screen mask and XORed with the cursor mask (77FFh and 7700h at first:
// the attribute inverted). So, as with the real driver, a program hides it before drawing under
// it. It shows while the show counter is 0 (function 00h leaves it at -1: hidden). The text
// mode's hardware cursor (function 0Ah BX=1) is the CRTC's own cursor, moved to the mouse's cell
// in the scan lines given; hidden, the CRTC shows the BIOS's cursor again.
//
// Functions: 00h/21h reset, 01h show, 02h hide, 03h position and buttons, 04h set position,
// 05h/06h press/release counts, 07h/08h ranges, 09h graphics cursor, 0Ah text cursor, 0Bh motion
// counters, 0Ch event handler, 0Fh mickeys per 8 pixels, 10h conditional off, 13h double-speed
// threshold, 14h swap handlers, 15h-17h state size, save and restore, 18h/19h alternate
// handlers, 1Ah/1Bh sensitivity, 1Ch interrupt rate, 1Dh/1Eh CRT page, 1Fh/20h disable and
// enable, 24h version. Others are said once.

#include <array>
#include <cstdint>
#include <optional>

#include "bios/bios_screen.h"
#include "machine/interrupt_vectors.h"
#include "machine/memory.h"

namespace pc {

constexpr unsigned MouseIrq = 4;
constexpr int MouseVirtualWidth = 640;
constexpr int MouseVirtualHeight = 200;

// What a video mode makes of the driver's screen: its size, the cell positions snap to, and the
// mode's own pixels (what a picture of it shows).
struct MouseGeometry {
    int width = MouseVirtualWidth;
    int height = MouseVirtualHeight;
    int cell_width = 1;
    int cell_height = 1;
    int pixels_across = MouseVirtualWidth;
    int pixels_down = MouseVirtualHeight;
};
MouseGeometry mouse_geometry(std::uint8_t mode);

// Bits of the buttons word and of the event mask.
constexpr std::uint8_t MouseLeft = 0x01;
constexpr std::uint8_t MouseRight = 0x02;
constexpr std::uint8_t MouseMiddle = 0x04;
constexpr std::uint16_t MouseEventMoved = 0x01;  // then press, release for left, right, middle

// What the host's pointer does: where it is, as a point of a picture width x height pixels,
// and which buttons are down.
struct MouseInput {
    int x = 0;
    int y = 0;
    int width = MouseVirtualWidth;
    int height = MouseVirtualHeight;
    std::uint8_t buttons = 0;
    bool operator==(const MouseInput&) const = default;
};

// A point of a picture width x height pixels, clamped to it.
MouseInput mouse_position_for_picture(int x, int y, int width, int height, std::uint8_t buttons);

class Bios;
class Vga;

class MouseDriver {
public:
    MouseDriver(Memory& memory, Vga& vga) : memory_(memory), vga_(vga), screen_(memory, vga) {}

    // Power-on: the driver loaded, the cursor hidden, no handler.
    void reset();

    // The host's pointer; true when it makes events for the interrupt.
    bool take_input(const MouseInput& input);
    // The interrupt's work: the cursor follows, the program's handler is called.
    void serve_interrupt(Cpu& cpu);
    // INT 33h with the CPU's registers; bios knows the handlers' addresses. False for a
    // function the driver lacks.
    bool service(Cpu& cpu, Bios& bios);
    // INT 10h function 00h has set a mode: its screen, full ranges, the cursor redrawn there.
    void video_mode_set();

    // Inspection.
    int x() const { return x_; }
    int y() const { return y_; }
    std::uint8_t buttons() const { return buttons_; }
    bool cursor_shown() const { return drawn_.has_value(); }
    const MouseGeometry& geometry() const { return geometry_; }

    // Each function, reached from service.
    void reset_driver();
    void show();
    void hide();
    void set_position(int x, int y);
    void set_range(bool vertical, int low, int high);
    void set_graphics_cursor(int hot_x, int hot_y, const std::array<std::uint16_t, 32>& masks);
    // Function 0Ah: BX 0 the software cursor's masks, 1 the hardware cursor's scan lines.
    void set_text_cursor(bool hardware, std::uint16_t screen_mask, std::uint16_t cursor_mask);
    void set_handler(std::uint16_t mask, InterruptHandler handler)
    {
        event_mask_ = mask;
        handler_ = handler;
    }
    // Function 10h: the cursor is hidden (as by function 02h) while it is over the rectangle.
    void set_exclusion(int left, int top, int right, int bottom);
    // Function 18h: a handler for events with Shift (20h), Ctrl (40h), Alt (80h) held; false
    // when the mask names no key or the three places are taken.
    bool set_alternate_handler(std::uint16_t mask, InterruptHandler handler);
    // Function 19h: the alternate handler whose mask has mask's keys, and its mask (0: none).
    std::uint16_t alternate_handler(std::uint16_t mask, InterruptHandler& handler) const;
    // Functions 16h/17h: everything a program sets, as the words a buffer keeps.
    static constexpr std::size_t StateWords = 72;
    std::array<std::uint16_t, StateWords> save_state(Bios& bios) const;
    void restore_state(const std::array<std::uint16_t, StateWords>& words, const Bios& bios);
    // Functions 1Fh/20h: a disabled driver hears no mouse and shows no cursor.
    void set_enabled(bool enabled);
    // Function 05h/06h: count and last position of presses (or releases) of button, then 0.
    struct ButtonRecord {
        std::uint16_t count = 0;
        int x = 0;
        int y = 0;
    };
    ButtonRecord take_button_record(unsigned button, bool releases);
    // Function 0Bh: mickeys moved since the last call.
    void take_motion(std::int16_t& horizontal, std::int16_t& vertical);

private:
    void draw();
    void erase();
    void redraw()
    {
        if (drawn_) {
            erase();
            draw();
        }
    }
    void clamp();
    void check_exclusion();
    void show_hardware_cursor(bool shown);
    std::uint8_t shift_keys() const;
    void reset_ranges();

    Memory& memory_;
    Vga& vga_;
    BiosScreen screen_;
    int x_ = MouseVirtualWidth / 2;
    int y_ = MouseVirtualHeight / 2;
    std::uint8_t buttons_ = 0;
    int show_count_ = -1;
    int min_x_ = 0, max_x_ = MouseVirtualWidth - 1;
    int min_y_ = 0, max_y_ = MouseVirtualHeight - 1;
    int mickeys_x_ = 0, mickeys_y_ = 0;                 // since function 0Bh last read them
    int mickeys_per_8_x_ = 8, mickeys_per_8_y_ = 16;    // function 0Fh
    int handler_mickeys_x_ = 0, handler_mickeys_y_ = 0;  // running counts for the handler
    std::array<ButtonRecord, 3> presses_{};
    std::array<ButtonRecord, 3> releases_{};
    std::uint16_t pending_events_ = 0;
    std::uint16_t event_mask_ = 0;
    InterruptHandler handler_ = nullptr;
    int hot_x_ = 0, hot_y_ = 0;
    std::array<std::uint16_t, 32> graphics_masks_{};
    std::uint16_t text_screen_mask_ = 0x77FF;
    std::uint16_t text_cursor_mask_ = 0x7700;
    bool hardware_text_cursor_ = false;
    std::uint8_t hardware_first_line_ = 6, hardware_last_line_ = 7;
    MouseGeometry geometry_{};
    struct Exclusion {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    std::optional<Exclusion> exclusion_;
    struct AlternateHandler {
        std::uint16_t mask = 0;
        InterruptHandler handler = nullptr;
    };
    std::array<AlternateHandler, 3> alternates_{};
    std::uint16_t double_speed_threshold_ = 64;  // mickeys a second
    std::uint16_t sensitivity_x_ = 50, sensitivity_y_ = 50, sensitivity_speed_ = 50;
    std::uint16_t interrupt_rate_ = 0;  // function 1Ch's BX: an InPort's; a serial mouse keeps its own
    int crt_page_ = 0;
    bool enabled_ = true;
    // What the drawn cursor covers: the mode it was drawn in, where, and the bytes beneath (in
    // the 16-colour modes the four planes' bytes of PlanarSpan byte columns a row).
    static constexpr int PlanarSpan = 3;
    struct Drawn {
        std::uint8_t mode = 0;
        int left = 0, top = 0;
        std::array<std::uint8_t, 16 * 16> beneath{};
        std::array<bool, 16 * 16> covered{};
    };
    std::optional<Drawn> drawn_;
    void draw_planar(Drawn& drawn);
};

}  // namespace pc
