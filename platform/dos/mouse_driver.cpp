#include "dos/mouse_driver.h"

#include <algorithm>

#include "bios/bios.h"
#include "orbilo/far_ptr.h"
#include "vga/vga.h"

namespace pc {

namespace {

constexpr std::uint8_t Mode13h = 0x13;
constexpr std::uint8_t Mode03h = 0x03;
constexpr int Width13h = 320;
constexpr int Height13h = 200;
constexpr std::uint8_t CursorInk = 0x0F;  // white in the default palette

// The arrow: '.' shows the picture, 'X' black, '#' white.
constexpr const char* Arrow[16] = {
    "X...............", "XX..............", "X#X.............", "X##X............",
    "X###X...........", "X####X..........", "X#####X.........", "X######X........",
    "X#######X.......", "X########X......", "X#####XXXXX.....", "X##X##X.........",
    "X#X.X##X........", "XX..X##X........", "X....X##X.......", ".....XXXX.......",
};

std::array<std::uint16_t, 32> arrow_masks()
{
    std::array<std::uint16_t, 32> masks{};
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) {
            const auto bit = static_cast<std::uint16_t>(0x8000 >> column);
            if (Arrow[row][column] == '.')
                masks[row] = static_cast<std::uint16_t>(masks[row] | bit);
            if (Arrow[row][column] == '#')
                masks[16 + row] = static_cast<std::uint16_t>(masks[16 + row] | bit);
        }
    return masks;
}

std::uint16_t events_of_buttons(std::uint8_t before, std::uint8_t after)
{
    std::uint16_t events = 0;
    for (unsigned button = 0; button < 3; ++button) {
        const auto bit = static_cast<std::uint8_t>(1u << button);
        if ((after & bit) && !(before & bit))
            events = static_cast<std::uint16_t>(events | 0x02 << (2 * button));
        if (!(after & bit) && (before & bit))
            events = static_cast<std::uint16_t>(events | 0x04 << (2 * button));
    }
    return events;
}

}  // namespace

MouseInput mouse_position_for_picture(int x, int y, int width, int height, std::uint8_t buttons)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return {x * MouseVirtualWidth / width, y * MouseVirtualHeight / height, buttons};
}

void MouseDriver::reset()
{
    drawn_.reset();
    buttons_ = 0;
    pending_events_ = 0;
    reset_driver();
}

void MouseDriver::reset_driver()
{
    // Function 00h: the cursor hidden in the middle of the screen, the full ranges, the arrow,
    // no handler, every count cleared. The buttons stay as the mouse holds them.
    erase();
    show_count_ = -1;
    x_ = MouseVirtualWidth / 2;
    y_ = MouseVirtualHeight / 2;
    min_x_ = 0, max_x_ = MouseVirtualWidth - 1;
    min_y_ = 0, max_y_ = MouseVirtualHeight - 1;
    mickeys_x_ = mickeys_y_ = 0;
    handler_mickeys_x_ = handler_mickeys_y_ = 0;
    mickeys_per_8_x_ = 8, mickeys_per_8_y_ = 16;
    presses_ = {};
    releases_ = {};
    event_mask_ = 0;
    handler_ = nullptr;
    hot_x_ = hot_y_ = 0;
    graphics_masks_ = arrow_masks();
    text_screen_mask_ = 0x77FF;
    text_cursor_mask_ = 0x7700;
}

void MouseDriver::clamp()
{
    x_ = std::clamp(x_, min_x_, max_x_);
    y_ = std::clamp(y_, min_y_, max_y_);
}

bool MouseDriver::take_input(const MouseInput& input)
{
    const int x = std::clamp(input.x, min_x_, max_x_);
    const int y = std::clamp(input.y, min_y_, max_y_);
    std::uint16_t events = events_of_buttons(buttons_, input.buttons);
    if (x != x_ || y != y_) {
        // An absolute pointer: the motion is the distance moved, in mickeys at the set ratio.
        const int dx = (x - x_) * mickeys_per_8_x_ / 8;
        const int dy = (y - y_) * mickeys_per_8_y_ / 8;
        mickeys_x_ += dx, mickeys_y_ += dy;
        handler_mickeys_x_ += dx, handler_mickeys_y_ += dy;
        x_ = x, y_ = y;
        events |= MouseEventMoved;
    }
    for (unsigned button = 0; button < 3; ++button) {
        if (events & (0x02 << (2 * button)))
            presses_[button] = {static_cast<std::uint16_t>(presses_[button].count + 1), x_, y_};
        if (events & (0x04 << (2 * button)))
            releases_[button] = {static_cast<std::uint16_t>(releases_[button].count + 1), x_, y_};
    }
    buttons_ = input.buttons;
    pending_events_ |= events;
    return events != 0;
}

void MouseDriver::serve_interrupt(Cpu& cpu)
{
    redraw();
    const auto events = static_cast<std::uint16_t>(pending_events_ & event_mask_);
    pending_events_ = 0;
    if (events == 0 || handler_ == nullptr)
        return;
    const REGS saved = cpu.regs;
    cpu.regs.x.ax = events;
    cpu.regs.x.bx = buttons_;
    cpu.regs.x.cx = static_cast<std::uint16_t>(x_);
    cpu.regs.x.dx = static_cast<std::uint16_t>(y_);
    cpu.regs.x.si = static_cast<std::uint16_t>(handler_mickeys_x_);
    cpu.regs.x.di = static_cast<std::uint16_t>(handler_mickeys_y_);
    handler_();
    cpu.regs = saved;
}

void MouseDriver::show()
{
    if (show_count_ < 0 && ++show_count_ == 0)
        draw();
}

void MouseDriver::hide()
{
    if (show_count_ == 0)
        erase();
    --show_count_;
}

void MouseDriver::set_position(int x, int y)
{
    x_ = x, y_ = y;
    clamp();
    redraw();
}

void MouseDriver::set_range(bool vertical, int low, int high)
{
    if (low > high)
        std::swap(low, high);
    if (vertical)
        min_y_ = low, max_y_ = high;
    else
        min_x_ = low, max_x_ = high;
    clamp();
    redraw();
}

void MouseDriver::set_graphics_cursor(int hot_x, int hot_y, const std::array<std::uint16_t, 32>& masks)
{
    hot_x_ = hot_x, hot_y_ = hot_y;
    graphics_masks_ = masks;
    redraw();
}

void MouseDriver::set_text_cursor(std::uint16_t screen_mask, std::uint16_t cursor_mask)
{
    text_screen_mask_ = screen_mask;
    text_cursor_mask_ = cursor_mask;
    redraw();
}

MouseDriver::ButtonRecord MouseDriver::take_button_record(unsigned button, bool releases)
{
    std::array<ButtonRecord, 3>& records = releases ? releases_ : presses_;
    if (button >= records.size())
        return {};
    const ButtonRecord record = records[button];
    records[button].count = 0;
    return record;
}

void MouseDriver::take_motion(std::int16_t& horizontal, std::int16_t& vertical)
{
    horizontal = static_cast<std::int16_t>(mickeys_x_);
    vertical = static_cast<std::int16_t>(mickeys_y_);
    mickeys_x_ = mickeys_y_ = 0;
}

void MouseDriver::draw()
{
    if (show_count_ != 0)
        return;
    const std::uint8_t mode = screen_.mode();
    Drawn drawn;
    drawn.mode = mode;
    if (mode == Mode13h) {
        drawn.left = x_ / 2 - hot_x_;
        drawn.top = y_ - hot_y_;
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column) {
                const int px = drawn.left + column;
                const int py = drawn.top + row;
                if (px < 0 || px >= Width13h || py < 0 || py >= Height13h)
                    continue;
                const std::uint32_t at = VgaWindowFirst + static_cast<std::uint32_t>(py * Width13h + px);
                const std::uint8_t beneath = load_byte(memory_, at);
                const auto bit = static_cast<std::uint16_t>(0x8000 >> column);
                std::uint8_t shown = (graphics_masks_[row] & bit) ? beneath : 0;
                if (graphics_masks_[16 + row] & bit)
                    shown ^= CursorInk;
                drawn.beneath[row * 16 + column] = beneath;
                drawn.covered[row * 16 + column] = true;
                store_byte(memory_, at, shown);
            }
    } else if (mode == Mode03h) {
        drawn.left = x_ / 8;
        drawn.top = y_ / 8;
        const std::uint32_t at = text_cell_address(screen_.active_page(), {drawn.top, drawn.left});
        const auto cell = static_cast<std::uint16_t>(load_byte(memory_, at) | load_byte(memory_, at + 1) << 8);
        const auto shown = static_cast<std::uint16_t>((cell & text_screen_mask_) ^ text_cursor_mask_);
        drawn.beneath[0] = static_cast<std::uint8_t>(cell);
        drawn.beneath[1] = static_cast<std::uint8_t>(cell >> 8);
        store_byte(memory_, at, static_cast<std::uint8_t>(shown));
        store_byte(memory_, at + 1, static_cast<std::uint8_t>(shown >> 8));
    } else {
        return;  // the driver draws in the modes it knows
    }
    drawn_ = drawn;
}

void MouseDriver::erase()
{
    if (!drawn_)
        return;
    const Drawn drawn = *drawn_;
    drawn_.reset();
    if (drawn.mode != screen_.mode())
        return;  // a mode set cleared the screen: nothing of the cursor is left to take away
    if (drawn.mode == Mode13h) {
        for (int i = 0; i < 16 * 16; ++i)
            if (drawn.covered[i])
                store_byte(memory_, VgaWindowFirst +
                                   static_cast<std::uint32_t>((drawn.top + i / 16) * Width13h + drawn.left + i % 16),
                               drawn.beneath[i]);
        return;
    }
    const std::uint32_t at = text_cell_address(screen_.active_page(), {drawn.top, drawn.left});
    store_byte(memory_, at, drawn.beneath[0]);
    store_byte(memory_, at + 1, drawn.beneath[1]);
}

bool MouseDriver::service(Cpu& cpu, const Bios& bios)
{
    REGS& regs = cpu.regs;
    switch (regs.x.ax) {
    case 0x0000:
    case 0x0021:
        reset_driver();
        regs.x.ax = 0xFFFF;  // a driver is present
        regs.x.bx = 2;       // two buttons
        return true;
    case 0x0001:
        show();
        return true;
    case 0x0002:
        hide();
        return true;
    case 0x0003:
        regs.x.bx = buttons_;
        regs.x.cx = static_cast<std::uint16_t>(x_);
        regs.x.dx = static_cast<std::uint16_t>(y_);
        return true;
    case 0x0004:
        set_position(static_cast<std::int16_t>(regs.x.cx), static_cast<std::int16_t>(regs.x.dx));
        return true;
    case 0x0005:
    case 0x0006: {
        const ButtonRecord record = take_button_record(regs.x.bx, regs.x.ax == 0x0006);
        regs.x.ax = buttons_;
        regs.x.bx = record.count;
        regs.x.cx = static_cast<std::uint16_t>(record.x);
        regs.x.dx = static_cast<std::uint16_t>(record.y);
        return true;
    }
    case 0x0007:
    case 0x0008:
        set_range(regs.x.ax == 0x0008, static_cast<std::int16_t>(regs.x.cx), static_cast<std::int16_t>(regs.x.dx));
        return true;
    case 0x0009: {
        std::array<std::uint16_t, 32> masks{};
        std::uint16_t at = regs.x.dx;
        for (std::uint16_t& mask : masks) {
            mask = static_cast<std::uint16_t>(
                load_byte(memory_, linear_address(cpu.sregs.es, at)) |
                load_byte(memory_, linear_address(cpu.sregs.es, static_cast<std::uint16_t>(at + 1))) << 8);
            at = static_cast<std::uint16_t>(at + 2);
        }
        set_graphics_cursor(static_cast<std::int16_t>(regs.x.bx), static_cast<std::int16_t>(regs.x.cx), masks);
        return true;
    }
    case 0x000A:
        if (regs.x.bx != 0)
            return false;  // the hardware text cursor
        set_text_cursor(regs.x.cx, regs.x.dx);
        return true;
    case 0x000B: {
        std::int16_t horizontal = 0, vertical = 0;
        take_motion(horizontal, vertical);
        regs.x.cx = static_cast<std::uint16_t>(horizontal);
        regs.x.dx = static_cast<std::uint16_t>(vertical);
        return true;
    }
    case 0x000C:
        set_handler(regs.x.cx, bios.handler_at(cpu.sregs.es, regs.x.dx));
        return true;
    case 0x000F:
        if (regs.x.cx > 0 && regs.x.dx > 0)
            mickeys_per_8_x_ = regs.x.cx, mickeys_per_8_y_ = regs.x.dx;
        return true;
    case 0x0024:
        regs.x.bx = 0x0626;  // version 6.26
        regs.h.ch = 2;       // a serial mouse
        regs.h.cl = MouseIrq;
        return true;
    default:
        return false;
    }
}

}  // namespace pc
