#include "dos/mouse_driver.h"

#include <algorithm>

#include "bios/bios.h"
#include "bios/bios_handlers.h"
#include "orbilo/far_ptr.h"
#include "vga/vga.h"

namespace pc {

namespace {

constexpr std::uint8_t Mode13h = 0x13;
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

// The planes of a 16-colour mode as the driver reached them: the program's graphics controller
// and Map Mask saved, write mode 0 with no rotation, set/reset or bit mask, each plane read and
// written in turn, and everything put back as the program had it (but the latches, which the
// reads load, as the driver's own reads did).
class PlaneAccess {
public:
    PlaneAccess(Memory& memory, Vga& vga) : memory_(memory), vga_(vga)
    {
        sequencer_index_ = vga.sequencer().index();
        map_mask_ = vga.sequencer()[SeqMapMask];
        graphics_index_ = vga.graphics().index();
        for (std::uint8_t i = 0; i < graphics_.size(); ++i)
            graphics_[i] = vga.graphics()[i];
        set_graphics(GcEnableSetReset, 0);
        set_graphics(GcDataRotate, 0);
        set_graphics(GcGraphicsMode, static_cast<std::uint8_t>(graphics_[GcGraphicsMode] & ~0x0B));
        set_graphics(GcBitMask, 0xFF);
    }
    ~PlaneAccess()
    {
        for (std::uint8_t i = 0; i < graphics_.size(); ++i)
            set_graphics(i, graphics_[i]);
        vga_.select_graphics(graphics_index_);
        vga_.select_sequencer(SeqMapMask);
        vga_.write_sequencer(map_mask_);
        vga_.select_sequencer(sequencer_index_);
    }
    PlaneAccess(const PlaneAccess&) = delete;
    PlaneAccess& operator=(const PlaneAccess&) = delete;

    std::array<std::uint8_t, 4> read(std::uint32_t offset)
    {
        std::array<std::uint8_t, 4> planes{};
        for (std::uint8_t plane = 0; plane < 4; ++plane) {
            set_graphics(GcReadMapSelect, plane);
            planes[plane] = load_byte(memory_, VgaWindowFirst + offset);
        }
        return planes;
    }
    void write(std::uint32_t offset, const std::array<std::uint8_t, 4>& planes)
    {
        vga_.select_sequencer(SeqMapMask);
        for (std::uint8_t plane = 0; plane < 4; ++plane) {
            vga_.write_sequencer(static_cast<std::uint8_t>(1u << plane));
            store_byte(memory_, VgaWindowFirst + offset, planes[plane]);
        }
    }

private:
    void set_graphics(std::uint8_t index, std::uint8_t value)
    {
        vga_.select_graphics(index);
        vga_.write_graphics(value);
    }

    Memory& memory_;
    Vga& vga_;
    std::uint8_t sequencer_index_ = 0, map_mask_ = 0, graphics_index_ = 0;
    std::array<std::uint8_t, 9> graphics_{};
};

}  // namespace

MouseGeometry mouse_geometry(std::uint8_t mode)
{
    switch (mode) {
    case 0x00:
    case 0x01:
        return {640, 200, 16, 8, 360, 400};  // 40 x 25 cells
    case 0x02:
    case 0x03:
    case 0x07:
        return {640, 200, 8, 8, 720, 400};
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13:
        return {640, 200, 2, 1, 320, 200};  // x twice the pixel
    case 0x0F:
    case 0x10:
        return {640, 350, 1, 1, 640, 350};
    case 0x11:
    case 0x12:
        return {640, 480, 1, 1, 640, 480};
    default:
        return {640, 200, 1, 1, 640, 200};  // 06h, 0Eh, and modes the driver does not know
    }
}

MouseInput mouse_position_for_picture(int x, int y, int width, int height, std::uint8_t buttons)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1), width, height, buttons};
}

void MouseDriver::reset()
{
    drawn_.reset();
    buttons_ = 0;
    pending_events_ = 0;
    enabled_ = true;
    sensitivity_x_ = sensitivity_y_ = sensitivity_speed_ = 50;
    interrupt_rate_ = 0;
    reset_driver();
}

void MouseDriver::reset_ranges()
{
    geometry_ = mouse_geometry(screen_.mode());
    min_x_ = 0, max_x_ = geometry_.width - 1;
    min_y_ = 0, max_y_ = geometry_.height - 1;
}

void MouseDriver::reset_driver()
{
    // Function 00h: the cursor hidden in the middle of the mode's screen, its full ranges, the
    // arrow, the software text cursor on page 0, no handlers, every count cleared. The buttons
    // stay as the mouse holds them; the sensitivity stays as set.
    erase();
    show_count_ = -1;
    reset_ranges();
    x_ = geometry_.width / 2;
    y_ = geometry_.height / 2;
    clamp();
    mickeys_x_ = mickeys_y_ = 0;
    handler_mickeys_x_ = handler_mickeys_y_ = 0;
    mickeys_per_8_x_ = 8, mickeys_per_8_y_ = 16;
    double_speed_threshold_ = 64;
    presses_ = {};
    releases_ = {};
    event_mask_ = 0;
    handler_ = nullptr;
    alternates_ = {};
    exclusion_.reset();
    hot_x_ = hot_y_ = 0;
    graphics_masks_ = arrow_masks();
    text_screen_mask_ = 0x77FF;
    text_cursor_mask_ = 0x7700;
    hardware_text_cursor_ = false;
    crt_page_ = 0;
}

void MouseDriver::video_mode_set()
{
    // The mode set cleared the screen, cursor and all: the full ranges of the new mode's screen,
    // the pointer kept where it was inside them, the cursor drawn anew.
    erase();
    reset_ranges();
    exclusion_.reset();
    clamp();
    draw();
}

void MouseDriver::clamp()
{
    // Positions are whole cells of the mode: characters in text modes, pixels in graphics.
    x_ = std::clamp(x_, min_x_, max_x_);
    y_ = std::clamp(y_, min_y_, max_y_);
    x_ -= x_ % geometry_.cell_width;
    y_ -= y_ % geometry_.cell_height;
}

std::uint8_t MouseDriver::shift_keys() const
{
    // The keyboard BIOS's flags, as the call masks' bits 5-7 name the keys.
    const std::uint8_t flags = memory_.peek8(BiosShiftFlagsAddress);
    std::uint8_t keys = 0;
    if (flags & (ShiftLeft | ShiftRight))
        keys |= 0x20;
    if (flags & ShiftCtrl)
        keys |= 0x40;
    if (flags & ShiftAlt)
        keys |= 0x80;
    return keys;
}

bool MouseDriver::take_input(const MouseInput& input)
{
    if (!enabled_)
        return false;  // the driver has let go of the mouse's interrupt
    // The point of the picture on the screen of the mode now shown.
    const int across = static_cast<int>(static_cast<long long>(input.x) * geometry_.width / std::max(input.width, 1));
    const int down = static_cast<int>(static_cast<long long>(input.y) * geometry_.height / std::max(input.height, 1));
    int x = std::clamp(across, min_x_, max_x_);
    int y = std::clamp(down, min_y_, max_y_);
    x -= x % geometry_.cell_width;
    y -= y % geometry_.cell_height;
    std::uint16_t events = events_of_buttons(buttons_, input.buttons);
    if (x != x_ || y != y_) {
        // An absolute pointer: the motion is the distance moved, in mickeys at the set ratio.
        const int dx = (x - x_) * mickeys_per_8_x_ / 8;
        const int dy = (y - y_) * mickeys_per_8_y_ / 8;
        // The driver's counters are 16-bit words, and wrap as they did.
        const auto add = [](int& count, int by) { count = static_cast<std::int16_t>(static_cast<std::uint16_t>(count + by)); };
        add(mickeys_x_, dx), add(mickeys_y_, dy);
        add(handler_mickeys_x_, dx), add(handler_mickeys_y_, dy);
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
    // An alternate handler whose keys are all held takes the events in place of function 0Ch's.
    InterruptHandler handler = handler_;
    std::uint16_t mask = event_mask_;
    const std::uint8_t keys = shift_keys();
    for (const AlternateHandler& alternate : alternates_)
        if (alternate.handler != nullptr && (alternate.mask & 0xE0 & keys) == (alternate.mask & 0xE0)) {
            handler = alternate.handler;
            mask = alternate.mask & 0x1F;
            break;
        }
    const auto events = static_cast<std::uint16_t>(pending_events_ & mask);
    pending_events_ = 0;
    if (events == 0 || handler == nullptr)
        return;
    const REGS saved = cpu.regs;
    cpu.regs.x.ax = events;
    cpu.regs.x.bx = buttons_;
    cpu.regs.x.cx = static_cast<std::uint16_t>(x_);
    cpu.regs.x.dx = static_cast<std::uint16_t>(y_);
    cpu.regs.x.si = static_cast<std::uint16_t>(handler_mickeys_x_);
    cpu.regs.x.di = static_cast<std::uint16_t>(handler_mickeys_y_);
    handler();
    cpu.regs = saved;
}

void MouseDriver::show()
{
    exclusion_.reset();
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

void MouseDriver::set_text_cursor(bool hardware, std::uint16_t screen_mask, std::uint16_t cursor_mask)
{
    erase();
    hardware_text_cursor_ = hardware;
    if (hardware) {
        hardware_first_line_ = static_cast<std::uint8_t>(screen_mask & 0x1F);
        hardware_last_line_ = static_cast<std::uint8_t>(cursor_mask & 0x1F);
    } else {
        text_screen_mask_ = screen_mask;
        text_cursor_mask_ = cursor_mask;
    }
    draw();
}

void MouseDriver::set_exclusion(int left, int top, int right, int bottom)
{
    exclusion_ = Exclusion{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (drawn_) {
        erase();
        draw();  // hides it at once when it is over the rectangle
    }
}

void MouseDriver::check_exclusion()
{
    if (!exclusion_ || show_count_ != 0)
        return;
    // The cursor's extent on the driver's screen: its cell in text mode, the 16 x 16 image about
    // the hot spot in graphics.
    int left = x_, top = y_, right = x_ + geometry_.cell_width - 1, bottom = y_ + geometry_.cell_height - 1;
    if (!screen_.text()) {
        const int scale = std::max(1, geometry_.width / geometry_.pixels_across);
        left = x_ - hot_x_ * scale, top = y_ - hot_y_;
        right = left + 16 * scale - 1, bottom = top + 15;
    }
    const Exclusion& area = *exclusion_;
    if (right < area.left || left > area.right || bottom < area.top || top > area.bottom)
        return;
    exclusion_.reset();
    --show_count_;  // as function 02h: function 01h shows it again
}

bool MouseDriver::set_alternate_handler(std::uint16_t mask, InterruptHandler handler)
{
    if ((mask & 0xE0) == 0)
        return false;
    for (AlternateHandler& alternate : alternates_)
        if (alternate.handler == nullptr || (alternate.mask & 0xE0) == (mask & 0xE0)) {
            alternate = {mask, handler};
            return true;
        }
    return false;
}

std::uint16_t MouseDriver::alternate_handler(std::uint16_t mask, InterruptHandler& handler) const
{
    for (const AlternateHandler& alternate : alternates_)
        if (alternate.handler != nullptr && (alternate.mask & mask & 0xE0) == (mask & 0xE0) && (mask & 0xE0) != 0) {
            handler = alternate.handler;
            return alternate.mask;
        }
    handler = nullptr;
    return 0;
}

void MouseDriver::set_enabled(bool enabled)
{
    if (!enabled)
        erase();
    enabled_ = enabled;
    if (enabled && !drawn_)
        draw();
}

namespace {

// Where each setting lives in the saved state's words.
enum StateWord : std::size_t {
    StateX, StateY, StateMinX, StateMaxX, StateMinY, StateMaxY, StateShowCount, StateMickeysX, StateMickeysY,
    StateEventMask, StateHandlerSegment, StateHandlerOffset, StateHotX, StateHotY, StateTextScreenMask,
    StateTextCursorMask, StateHardwareCursor, StateFirstLine, StateLastLine, StateThreshold, StateSensitivityX,
    StateSensitivityY, StateSensitivitySpeed, StateInterruptRate, StateCrtPage, StateAlternates,  // 3 x mask, segment, offset
    StateMasks = StateAlternates + 9,                                                            // 32 words
    StateEnd = StateMasks + 32,
};

}  // namespace

std::array<std::uint16_t, MouseDriver::StateWords> MouseDriver::save_state(Bios& bios) const
{
    static_assert(StateEnd <= MouseDriver::StateWords);
    std::array<std::uint16_t, StateWords> words{};
    const auto put = [&words](std::size_t at, int value) { words[at] = static_cast<std::uint16_t>(value); };
    const auto put_handler = [&](std::size_t at, InterruptHandler handler) {
        const FarAddress address = handler != nullptr ? bios.address_of(handler) : FarAddress{};
        put(at, address.segment), put(at + 1, address.offset);
    };
    put(StateX, x_), put(StateY, y_), put(StateMinX, min_x_), put(StateMaxX, max_x_), put(StateMinY, min_y_);
    put(StateMaxY, max_y_), put(StateShowCount, show_count_), put(StateMickeysX, mickeys_per_8_x_);
    put(StateMickeysY, mickeys_per_8_y_), put(StateEventMask, event_mask_);
    put_handler(StateHandlerSegment, handler_);
    put(StateHotX, hot_x_), put(StateHotY, hot_y_), put(StateTextScreenMask, text_screen_mask_);
    put(StateTextCursorMask, text_cursor_mask_), put(StateHardwareCursor, hardware_text_cursor_ ? 1 : 0);
    put(StateFirstLine, hardware_first_line_), put(StateLastLine, hardware_last_line_);
    put(StateThreshold, double_speed_threshold_), put(StateSensitivityX, sensitivity_x_);
    put(StateSensitivityY, sensitivity_y_), put(StateSensitivitySpeed, sensitivity_speed_);
    put(StateInterruptRate, interrupt_rate_), put(StateCrtPage, crt_page_);
    for (std::size_t i = 0; i < alternates_.size(); ++i) {
        put(StateAlternates + 3 * i, alternates_[i].mask);
        put_handler(StateAlternates + 3 * i + 1, alternates_[i].handler);
    }
    for (std::size_t i = 0; i < graphics_masks_.size(); ++i)
        put(StateMasks + i, graphics_masks_[i]);
    return words;
}

void MouseDriver::restore_state(const std::array<std::uint16_t, StateWords>& words, const Bios& bios)
{
    // A buffer the program kept may have been overwritten: every value is taken within its bounds.
    erase();
    const auto signed_word = [&words](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(words[at])); };
    const auto handler_at = [&](std::size_t at) { return bios.handler_at(words[at], words[at + 1]); };
    min_x_ = signed_word(StateMinX), max_x_ = signed_word(StateMaxX);
    min_y_ = signed_word(StateMinY), max_y_ = signed_word(StateMaxY);
    if (min_x_ > max_x_)
        std::swap(min_x_, max_x_);
    if (min_y_ > max_y_)
        std::swap(min_y_, max_y_);
    x_ = signed_word(StateX), y_ = signed_word(StateY);
    clamp();
    show_count_ = std::min(signed_word(StateShowCount), 0);
    mickeys_per_8_x_ = std::max<int>(1, words[StateMickeysX]);
    mickeys_per_8_y_ = std::max<int>(1, words[StateMickeysY]);
    event_mask_ = words[StateEventMask];
    handler_ = handler_at(StateHandlerSegment);
    hot_x_ = std::clamp(signed_word(StateHotX), -128, 127);
    hot_y_ = std::clamp(signed_word(StateHotY), -128, 127);
    text_screen_mask_ = words[StateTextScreenMask];
    text_cursor_mask_ = words[StateTextCursorMask];
    hardware_text_cursor_ = words[StateHardwareCursor] != 0;
    hardware_first_line_ = static_cast<std::uint8_t>(words[StateFirstLine] & 0x1F);
    hardware_last_line_ = static_cast<std::uint8_t>(words[StateLastLine] & 0x1F);
    double_speed_threshold_ = words[StateThreshold];
    sensitivity_x_ = std::min<std::uint16_t>(words[StateSensitivityX], 100);
    sensitivity_y_ = std::min<std::uint16_t>(words[StateSensitivityY], 100);
    sensitivity_speed_ = std::min<std::uint16_t>(words[StateSensitivitySpeed], 100);
    interrupt_rate_ = words[StateInterruptRate];
    crt_page_ = words[StateCrtPage] % TextPages;
    for (std::size_t i = 0; i < alternates_.size(); ++i)
        alternates_[i] = {words[StateAlternates + 3 * i], handler_at(StateAlternates + 3 * i + 1)};
    for (std::size_t i = 0; i < graphics_masks_.size(); ++i)
        graphics_masks_[i] = words[StateMasks + i];
    draw();
}

void MouseDriver::show_hardware_cursor(bool shown)
{
    if (shown) {
        const int page_cells = TextPageBytes / 2;
        vga_.set_cursor_location(static_cast<std::uint16_t>(crt_page_ * page_cells + (y_ / geometry_.cell_height) * screen_.columns() +
                                                            x_ / geometry_.cell_width));
        vga_.set_cursor_shape(hardware_first_line_, hardware_last_line_);
        return;
    }
    // The BIOS's cursor back, where and as the data area has it.
    screen_.set_cursor(screen_.cursor());
    const std::uint16_t shape = screen_.cursor_shape();
    screen_.set_cursor_shape(static_cast<std::uint8_t>(shape >> 8), static_cast<std::uint8_t>(shape));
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
    check_exclusion();
    if (show_count_ != 0 || !enabled_)
        return;
    const std::uint8_t mode = screen_.mode();
    Drawn drawn;
    drawn.mode = mode;
    if (screen_.text() && hardware_text_cursor_) {
        show_hardware_cursor(true);
    } else if (mode == Mode13h) {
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
    } else if (planar_video_mode(mode)) {
        draw_planar(drawn);
    } else if (screen_.text()) {
        drawn.left = x_ / geometry_.cell_width;
        drawn.top = y_ / geometry_.cell_height;
        const std::uint32_t at = text_cell_address(crt_page_, {drawn.top, drawn.left});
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

void MouseDriver::draw_planar(Drawn& drawn)
{
    // The 16 pixels of each row span three bytes of each plane at most: those bytes are kept
    // whole, plane by plane, and the cursor's pixels ANDed and XORed in colour 0Fh.
    PlaneAccess planes(memory_, vga_);
    const int scale = std::max(1, geometry_.width / geometry_.pixels_across);
    const int left = x_ / scale - hot_x_;
    const int top = y_ - hot_y_;
    const int bytes_per_row = geometry_.pixels_across / 8;
    drawn.left = left >= 0 ? left / 8 : (left - 7) / 8;  // the first byte column
    drawn.top = top;
    for (int row = 0; row < 16; ++row) {
        const int y = top + row;
        if (y < 0 || y >= geometry_.pixels_down)
            continue;
        for (int span = 0; span < PlanarSpan; ++span) {
            const int column = drawn.left + span;
            if (column < 0 || column >= bytes_per_row)
                continue;
            const auto offset = static_cast<std::uint32_t>(y * bytes_per_row + column);
            std::array<std::uint8_t, 4> bytes = planes.read(offset);
            const int i = row * PlanarSpan + span;
            for (int plane = 0; plane < 4; ++plane)
                drawn.beneath[4 * i + plane] = bytes[plane];
            drawn.covered[i] = true;
            for (int bit = 0; bit < 8; ++bit) {
                const int in_cursor = column * 8 + bit - left;
                if (in_cursor < 0 || in_cursor >= 16)
                    continue;
                const auto pixel_bit = static_cast<std::uint8_t>(0x80 >> bit);
                const auto mask_bit = static_cast<std::uint16_t>(0x8000 >> in_cursor);
                const bool keep = (graphics_masks_[row] & mask_bit) != 0;
                const bool ink = (graphics_masks_[16 + row] & mask_bit) != 0;
                for (int plane = 0; plane < 4; ++plane) {
                    bool on = keep && (bytes[plane] & pixel_bit) != 0;
                    on = on != (ink && ((CursorInk >> plane) & 1) != 0);
                    bytes[plane] = static_cast<std::uint8_t>(on ? bytes[plane] | pixel_bit : bytes[plane] & ~pixel_bit);
                }
            }
            planes.write(offset, bytes);
        }
    }
}

void MouseDriver::erase()
{
    if (!drawn_)
        return;
    const Drawn drawn = *drawn_;
    drawn_.reset();
    if (drawn.mode != screen_.mode())
        return;  // a mode set cleared the screen: nothing of the cursor is left to take away
    if (screen_.text() && hardware_text_cursor_) {
        show_hardware_cursor(false);
        return;
    }
    if (planar_video_mode(drawn.mode)) {
        PlaneAccess planes(memory_, vga_);
        const int bytes_per_row = geometry_.pixels_across / 8;
        for (int i = 0; i < 16 * PlanarSpan; ++i)
            if (drawn.covered[i]) {
                const int row = drawn.top + i / PlanarSpan, column = drawn.left + i % PlanarSpan;
                planes.write(static_cast<std::uint32_t>(row * bytes_per_row + column),
                             {drawn.beneath[4 * i], drawn.beneath[4 * i + 1], drawn.beneath[4 * i + 2], drawn.beneath[4 * i + 3]});
            }
        return;
    }
    if (drawn.mode == Mode13h) {
        for (int i = 0; i < 16 * 16; ++i)
            if (drawn.covered[i])
                store_byte(memory_, VgaWindowFirst +
                                   static_cast<std::uint32_t>((drawn.top + i / 16) * Width13h + drawn.left + i % 16),
                               drawn.beneath[i]);
        return;
    }
    const std::uint32_t at = text_cell_address(crt_page_, {drawn.top, drawn.left});
    store_byte(memory_, at, drawn.beneath[0]);
    store_byte(memory_, at + 1, drawn.beneath[1]);
}

bool MouseDriver::service(Cpu& cpu, Bios& bios)
{
    REGS& regs = cpu.regs;
    const auto buffer = [&cpu](std::size_t byte) {
        return linear_address(cpu.sregs.es, static_cast<std::uint16_t>(cpu.regs.x.dx + byte));
    };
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
        set_text_cursor(regs.x.bx != 0, regs.x.cx, regs.x.dx);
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
    case 0x0010:
        set_exclusion(static_cast<std::int16_t>(regs.x.cx), static_cast<std::int16_t>(regs.x.dx),
                      static_cast<std::int16_t>(regs.x.si), static_cast<std::int16_t>(regs.x.di));
        return true;
    case 0x0013:
        double_speed_threshold_ = regs.x.dx;
        return true;
    case 0x0014: {
        // The handler swapped for ES:DX and mask CX; the old one comes back in ES:DX and CX.
        const FarAddress old = handler_ != nullptr ? bios.address_of(handler_) : FarAddress{};
        const std::uint16_t old_mask = event_mask_;
        set_handler(regs.x.cx, bios.handler_at(cpu.sregs.es, regs.x.dx));
        regs.x.cx = old_mask;
        cpu.sregs.es = old.segment;
        regs.x.dx = old.offset;
        return true;
    }
    case 0x0015:
        regs.x.bx = static_cast<std::uint16_t>(2 * StateWords);
        return true;
    case 0x0016: {
        const std::array<std::uint16_t, StateWords> words = save_state(bios);
        for (std::size_t i = 0; i < StateWords; ++i) {
            store_byte(memory_, buffer(2 * i), static_cast<std::uint8_t>(words[i]));
            store_byte(memory_, buffer(2 * i + 1), static_cast<std::uint8_t>(words[i] >> 8));
        }
        return true;
    }
    case 0x0017: {
        std::array<std::uint16_t, StateWords> words{};
        for (std::size_t i = 0; i < StateWords; ++i)
            words[i] = static_cast<std::uint16_t>(load_byte(memory_, buffer(2 * i)) | load_byte(memory_, buffer(2 * i + 1)) << 8);
        restore_state(words, bios);
        return true;
    }
    case 0x0018:
        regs.x.ax = set_alternate_handler(regs.x.cx, bios.handler_at(cpu.sregs.es, regs.x.dx)) ? 0x0018 : 0xFFFF;
        return true;
    case 0x0019: {
        InterruptHandler handler = nullptr;
        regs.x.cx = alternate_handler(regs.x.cx, handler);
        const FarAddress address = handler != nullptr ? bios.address_of(handler) : FarAddress{};
        regs.x.bx = address.segment;
        regs.x.dx = address.offset;
        return true;
    }
    case 0x001A:
        sensitivity_x_ = std::min<std::uint16_t>(regs.x.bx, 100);
        sensitivity_y_ = std::min<std::uint16_t>(regs.x.cx, 100);
        sensitivity_speed_ = std::min<std::uint16_t>(regs.x.dx, 100);
        return true;
    case 0x001B:
        regs.x.bx = sensitivity_x_;
        regs.x.cx = sensitivity_y_;
        regs.x.dx = sensitivity_speed_;
        return true;
    case 0x001C:
        interrupt_rate_ = regs.x.bx;  // an InPort's rate: the serial mouse reports as it moves
        return true;
    case 0x001D:
        erase();
        crt_page_ = regs.x.bx % TextPages;
        draw();
        return true;
    case 0x001E:
        regs.x.bx = static_cast<std::uint16_t>(crt_page_);
        return true;
    case 0x001F:
        // ES:BX the INT 33h vector before the driver: DOS had none there.
        set_enabled(false);
        regs.x.ax = 0x001F;
        regs.x.bx = 0;
        cpu.sregs.es = 0;
        return true;
    case 0x0020:
        set_enabled(true);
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
