// The I/O map of the emulated PC: every port it answers, in port order, with what it is and who
// answers it. A port not listed reads FFh and drops writes, as an empty ISA bus does.

#include <array>

#include "machine/machine.h"

namespace pc {

namespace {

constexpr std::uint16_t PortIndexSize = 0x400;  // the PC decodes ten address lines for I/O

template <std::size_t Count>
constexpr std::array<std::uint8_t, PortIndexSize> port_index(const auto (&map)[Count])
{
    static_assert(Count < 0xFF, "the index keeps a row number in a byte");
    std::array<std::uint8_t, PortIndexSize> index{};
    for (std::size_t row = 0; row < Count; ++row) {
        // Evaluated by the compiler: a map out of port order stops the build here.
        if (map[row].port >= PortIndexSize || (row > 0 && map[row].port <= map[row - 1].port))
            throw "the I/O map must list each port once, in port order, below 400h";
        index[map[row].port] = static_cast<std::uint8_t>(row + 1);
    }
    return index;
}

}  // namespace

const Machine::PortRoute* Machine::port_route(std::uint16_t port)
{
    using M = Machine;
    using V = std::uint8_t;
    static constexpr PortRoute map[] = {
        {PicCommandPort, "interrupt controller: EOI and commands (write), request or in-service register (read)",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.pic_.read_command(); }); },
         [](M& m, V v) { m.write_interrupt_controller(v, false); }, false},
        {PicDataPort, "interrupt controller: mask register",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.pic_.read_data(); }); },
         [](M& m, V v) { m.write_interrupt_controller(v, true); }, false},
        {PitCounter0Port, "PIT counter 0: reload value (write), count or latched count (read), low byte then high",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.pit_.read_counter0(n.now()); }); },
         [](M& m, V v) { m.pit_.write_counter0(v, m.now()); }, true},
        {PitCounter2Port, "PIT counter 2: the speaker's tone (count or latched count, in the control byte's order)",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.speaker_.read_counter(n.now()); }); },
         [](M& m, V v) { m.speaker_.write_counter(v, m.now()); }, false},
        {PitControlPort, "PIT mode/command: counter 0's to the timer, counter 2's and read-back to the speaker",
         nullptr,
         [](M& m, V v) {
             m.pit_.write_control(v, m.now());
             m.speaker_.write_timer_control(v, m.now());
         },
         false},
        {KeyboardDataPort, "keyboard controller: scan code",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.keyboard_controller_.read_data(); }); },
         nullptr, false},
        {SystemControlPort, "system control port B: key acknowledge; the speaker's gate and data, refresh, counter 2's output",
         [](M& m) {
             return m.read_interrupt_port([](M& n) {
                 constexpr std::uint8_t SpeakerBits = PortBGate2Bit | PortBSpeakerDataBit | PortBRefreshBit | PortBOut2Bit;
                 return static_cast<std::uint8_t>((n.keyboard_controller_.read_system_control() & ~SpeakerBits) |
                                                  n.speaker_.port_b_bits(n.now()));
             });
         },
         [](M& m, V v) {
             m.keyboard_controller_.write_system_control(v);
             m.speaker_.write_port_b(v, m.now());
         },
         false},
        {KeyboardStatusPort, "keyboard controller: status, bit 0 a scan code waits",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.keyboard_controller_.read_status(); }); }, nullptr,
         false},
        {AttributePort, "VGA attribute controller: index, then data, by the flip-flop (write); index (read)",
         [](M& m) { return m.vga_.read_attribute_index(); }, [](M& m, V v) { m.vga_.write_attribute(v); }, true},
        {AttributeReadPort, "VGA attribute controller data (read)", [](M& m) { return m.vga_.read_attribute_data(); },
         nullptr, true},
        {MiscOutputWritePort, "VGA miscellaneous output (write)", nullptr,
         [](M& m, V v) { m.vga_.write_misc_output(v); }, true},
        {SequencerIndexPort, "VGA sequencer index", [](M& m) { return m.vga_.sequencer().index(); },
         [](M& m, V v) { m.vga_.select_sequencer(v); }, true},
        {SequencerDataPort, "VGA sequencer data", [](M& m) { return m.vga_.read_sequencer(); },
         [](M& m, V v) { m.vga_.write_sequencer(v); }, true},
        {DacPixelMaskPort, "DAC pixel mask", [](M& m) { return m.vga_.dac().pixel_mask(); },
         [](M& m, V v) { m.vga_.dac().write_pixel_mask(v); }, true},
        {DacReadIndexPort, "DAC state (read), read index (write)", [](M& m) { return m.vga_.dac().read_state(); },
         [](M& m, V v) { m.vga_.dac().write_read_index(v); }, true},
        {DacWriteIndexPort, "DAC write index", [](M& m) { return m.vga_.dac().read_write_index(); },
         [](M& m, V v) { m.vga_.dac().write_write_index(v); }, true},
        {DacDataPort, "DAC data: red, green, blue in turn", [](M& m) { return m.vga_.dac().read_data(); },
         [](M& m, V v) { m.vga_.dac().write_data(v); }, true},
        {MiscOutputReadPort, "VGA miscellaneous output (read)", [](M& m) { return m.vga_.misc_output(); }, nullptr,
         true},
        {GraphicsIndexPort, "VGA graphics controller index", [](M& m) { return m.vga_.graphics().index(); },
         [](M& m, V v) { m.vga_.select_graphics(v); }, true},
        {GraphicsDataPort, "VGA graphics controller data", [](M& m) { return m.vga_.read_graphics(); },
         [](M& m, V v) { m.vga_.write_graphics(v); }, true},
        {CrtcIndexPort, "VGA CRT controller index", [](M& m) { return m.vga_.crtc().index(); },
         [](M& m, V v) { m.vga_.select_crtc(v); }, true},
        {CrtcDataPort, "VGA CRT controller data", [](M& m) { return m.vga_.read_crtc(); },
         [](M& m, V v) { m.vga_.write_crtc(v); }, true},
        {InputStatus1Port,
         "VGA input status 1: retrace and display enable, from the frame timing; resets the attribute flip-flop",
         [](M& m) {
             m.vga_.reset_attribute_flip_flop();
             return m.poll_input_status();
         },
         nullptr, true},
    };
    static constexpr std::array<std::uint8_t, PortIndexSize> index = port_index(map);
    if (port >= PortIndexSize || index[port] == 0)
        return nullptr;
    return &map[index[port] - 1];
}

std::uint8_t Machine::read_interrupt_port(std::uint8_t (*read)(Machine&))
{
    sync();
    const std::uint8_t value = read(*this);
    clock_->charge(PollCostNs);
    return value;
}

void Machine::write_interrupt_controller(std::uint8_t value, bool data)
{
    if (data)
        pic_.write_data(value);
    else
        pic_.write_command(value);
    follow_timer_hooks();  // a new vector base may put the timer on another vector
    take_interrupts();     // an EOI or a cleared mask bit lets a waiting request in
}

std::uint8_t Machine::port_in(std::uint16_t port)
{
    note_call();
    const PortRoute* route = port_route(port);
    const std::uint8_t value = route != nullptr && route->read != nullptr ? route->read(*this) : 0xFF;
    if (logging_ports_)
        port_log_.push_back({port, value, false});
    return value;
}

void Machine::port_out(std::uint16_t port, std::uint8_t value)
{
    note_call();
    if (logging_ports_)
        port_log_.push_back({port, value, true});
    const PortRoute* route = port_route(port);
    if (route == nullptr || route->write == nullptr)
        return;
    if (route->vga_register) {
        sync();
        vga_.note_register_write();
    }
    route->write(*this, value);
    follow_vga_timing();
}

}  // namespace pc
