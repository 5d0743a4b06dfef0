#pragma once
// The mouse driver a DOS user loaded (INT 33h), on a two-button serial mouse at COM1 (IRQ 4).
//
// Coordinates are the driver's virtual screen: 640 x 200 in modes 13h and 03h, so x is twice
// the pixel in mode 13h and 8 a column in text mode, y the pixel or 8 a row. The front end hands
// the pointer over in those coordinates (mouse_position_for_picture maps a point of the picture
// to them); each change is an interrupt whose handler (the driver's, on vector 0Ch) moves the
// cursor, counts presses and releases and calls the program's event handler (function 0Ch) with
// AX the events, BX the buttons, CX and DX the position and SI and DI the motion in mickeys.
//
// The cursor is drawn into display memory as the driver drew it, the background kept beneath:
// in mode 13h a 16 x 16 screen mask ANDed and cursor mask XORed in white (0Fh) about a hot
// spot, an arrow unless function 09h gives another; in text mode the cell's character and
// attribute ANDed with the screen mask and XORed with the cursor mask (77FFh and 7700h at first:
// the attribute inverted). So, as with the real driver, a program hides it before drawing under
// it. It shows while the show counter is 0 (function 00h leaves it at -1: hidden).
//
// Functions: 00h/21h reset, 01h show, 02h hide, 03h position and buttons, 04h set position,
// 05h/06h press/release counts, 07h/08h ranges, 09h graphics cursor, 0Ah text cursor, 0Bh motion
// counters, 0Ch event handler, 0Fh mickeys per 8 pixels, 24h version. Others are said once.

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

// Bits of the buttons word and of the event mask.
constexpr std::uint8_t MouseLeft = 0x01;
constexpr std::uint8_t MouseRight = 0x02;
constexpr std::uint8_t MouseMiddle = 0x04;
constexpr std::uint16_t MouseEventMoved = 0x01;  // then press, release for left, right, middle

// What the host's pointer does: where it is (virtual coordinates) and which buttons are down.
struct MouseInput {
    int x = 0;
    int y = 0;
    std::uint8_t buttons = 0;
    bool operator==(const MouseInput&) const = default;
};

// The virtual coordinates of a point of a picture width x height pixels (clamped to it).
MouseInput mouse_position_for_picture(int x, int y, int width, int height, std::uint8_t buttons);

class Bios;
class Vga;

class MouseDriver {
public:
    MouseDriver(Memory& memory, Vga& vga) : memory_(memory), screen_(memory, vga) {}

    // Power-on: the driver loaded, the cursor hidden, no handler.
    void reset();

    // The host's pointer; true when it makes events for the interrupt.
    bool take_input(const MouseInput& input);
    // The interrupt's work: the cursor follows, the program's handler is called.
    void serve_interrupt(Cpu& cpu);
    // INT 33h with the CPU's registers; bios knows the handlers' addresses. False for a
    // function the driver lacks.
    bool service(Cpu& cpu, const Bios& bios);

    // Inspection.
    int x() const { return x_; }
    int y() const { return y_; }
    std::uint8_t buttons() const { return buttons_; }
    bool cursor_shown() const { return drawn_.has_value(); }

    // Each function, reached from service.
    void reset_driver();
    void show();
    void hide();
    void set_position(int x, int y);
    void set_range(bool vertical, int low, int high);
    void set_graphics_cursor(int hot_x, int hot_y, const std::array<std::uint16_t, 32>& masks);
    void set_text_cursor(std::uint16_t screen_mask, std::uint16_t cursor_mask);
    void set_handler(std::uint16_t mask, InterruptHandler handler)
    {
        event_mask_ = mask;
        handler_ = handler;
    }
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

    Memory& memory_;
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
    // What the drawn cursor covers: the mode it was drawn in, where, and the bytes beneath.
    struct Drawn {
        std::uint8_t mode = 0;
        int left = 0, top = 0;
        std::array<std::uint8_t, 16 * 16> beneath{};
        std::array<bool, 16 * 16> covered{};
    };
    std::optional<Drawn> drawn_;
};

}  // namespace pc
