// The I/O map of the emulated PC: every port it answers, in port order, with what it is and who
// answers it. A port not listed reads FFh and drops writes, as an empty ISA bus does.
//
// A write goes straight to its port's handler through a table of all 400h ports that the
// compiler works out from the map; each handler takes its device's turn itself (a VGA register's
// is vga_register_turn). A read looks its row up through an index of the same size.

#include <array>

#include "machine/machine.h"

namespace pc {

namespace {

using M = Machine;
using P = std::uint16_t;
using V = std::uint8_t;

// Ports with no writer (in the map: read-only ones; outside it: every one) drop the write, as an
// empty ISA bus does.
void drop_write(M&, P, V) {}

}  // namespace

const Machine::PortTables& Machine::port_tables()
{
    static constexpr PortRoute map[] = {
        {PicCommandPort, "interrupt controller: EOI and commands (write), request or in-service register (read)",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.pic_.read_command(); }); },
         [](M& m, P, V v) { m.write_interrupt_controller(v, false); }},
        {PicDataPort, "interrupt controller: mask register",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.pic_.read_data(); }); },
         [](M& m, P, V v) { m.write_interrupt_controller(v, true); }},
        {PitCounter0Port, "PIT counter 0, the timer interrupt's: count (write), count, latched count or status (read)",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.pit_.read_counter(Pit::TimerCounter, n.now()); }); },
         [](M& m, P, V v) { m.write_timer(v, false); }},
        {PitCounter1Port, "PIT counter 1, the refresh request's: count (write), count, latched count or status (read)",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.pit_.read_counter(Pit::RefreshCounter, n.now()); }); },
         [](M& m, P, V v) { m.pit_.write_counter(Pit::RefreshCounter, v, m.now()); }},
        {PitCounter2Port, "PIT counter 2, the speaker's: count (write), count, latched count or status (read)",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.pit_.read_counter(Pit::SpeakerCounter, n.now()); }); },
         [](M& m, P, V v) {
             m.pit_.write_counter(Pit::SpeakerCounter, v, m.now());
             m.speaker_.follow_counter(m.now());
         }},
        {PitControlPort, "PIT control: a counter's mode, its counter latch, or the read-back command", nullptr,
         [](M& m, P, V v) { m.write_timer(v, true); }},
        {KeyboardDataPort, "keyboard controller: scan code",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.keyboard_controller_.read_data(); }); },
         drop_write},
        {SystemControlPort,
         "system control port B: key acknowledge; the speaker's gate and data, refresh, counter 2's output",
         [](M& m) {
             return m.read_interrupt_port([](M& n) {
                 constexpr std::uint8_t TimerBits = PortBGate2Bit | PortBSpeakerDataBit | PortBRefreshBit | PortBOut2Bit;
                 return static_cast<std::uint8_t>((n.keyboard_controller_.read_system_control() & ~TimerBits) |
                                                  n.pit_.port_b_bits(n.now()) | n.speaker_.port_b_bits());
             });
         },
         [](M& m, P, V v) {
             m.keyboard_controller_.write_system_control(v);
             m.pit_.set_speaker_gate((v & PortBGate2Bit) != 0, m.now());
             m.speaker_.write_port_b(v, m.now());
         }},
        {KeyboardStatusPort, "keyboard controller: status, bit 0 a scan code waits",
         [](M& m) { return m.read_interrupt_port([](M& n) { return n.keyboard_controller_.read_status(); }); },
         drop_write},
        {AttributePort, "VGA attribute controller: index, then data, by the flip-flop (write); index (read)",
         [](M& m) { return m.vga_.read_attribute_index(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.write_attribute(v); }>},
        {AttributeReadPort, "VGA attribute controller data (read)", [](M& m) { return m.vga_.read_attribute_data(); },
         drop_write},
        {MiscOutputWritePort, "VGA miscellaneous output (write)", nullptr,
         M::vga_timing_port<[](M& m, V v) { m.vga_.write_misc_output(v); }>},
        {SequencerIndexPort, "VGA sequencer index", [](M& m) { return m.vga_.sequencer().index(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.select_sequencer(v); }, false>},
        {SequencerDataPort, "VGA sequencer data", [](M& m) { return m.vga_.read_sequencer(); },
         M::vga_register_port<
             [](M& m, V v) {
                 if (!m.vga_.write_map_mask_if_selected(v))
                     write_other_sequencer_register(m, v);
             },
             false>},
        {DacPixelMaskPort, "DAC pixel mask", [](M& m) { return m.vga_.dac().pixel_mask(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.dac().write_pixel_mask(v); }>},
        {DacReadIndexPort, "DAC state (read), read index (write)", [](M& m) { return m.vga_.dac().read_state(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.dac().write_read_index(v); }>},
        {DacWriteIndexPort, "DAC write index", [](M& m) { return m.vga_.dac().read_write_index(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.dac().write_write_index(v); }>},
        {DacDataPort, "DAC data: red, green, blue in turn", [](M& m) { return m.vga_.dac().read_data(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.dac().write_data(v); }>},
        {MiscOutputReadPort, "VGA miscellaneous output (read)", [](M& m) { return m.vga_.misc_output(); }, drop_write},
        {GraphicsIndexPort, "VGA graphics controller index", [](M& m) { return m.vga_.graphics().index(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.select_graphics(v); }, false>},
        {GraphicsDataPort, "VGA graphics controller data", [](M& m) { return m.vga_.read_graphics(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.write_graphics(v); }>},
        {CrtcIndexPort, "VGA CRT controller index", [](M& m) { return m.vga_.crtc().index(); },
         M::vga_register_port<[](M& m, V v) { m.vga_.select_crtc(v); }, false>},
        {CrtcDataPort, "VGA CRT controller data", [](M& m) { return m.vga_.read_crtc(); },
         M::vga_timing_port<[](M& m, V v) { m.vga_.write_crtc(v); }>},
        {InputStatus1Port,
         "VGA input status 1: retrace and display enable, from the frame timing; resets the attribute flip-flop",
         [](M& m) {
             m.vga_.reset_attribute_flip_flop();
             return m.poll_input_status();
         },
         drop_write},
    };
    static constexpr PortTables tables = [] {
        PortTables built{};
        built.writes.fill(drop_write);
        for (std::size_t row = 0; row < std::size(map); ++row) {
            // Evaluated by the compiler: a map out of port order stops the build here.
            if (map[row].port >= PortCount || (row > 0 && map[row].port <= map[row - 1].port))
                throw "the I/O map must list each port once, in port order, below 400h";
            built.rows[map[row].port] = &map[row];
            built.writes[map[row].port] = map[row].write;
        }
        return built;
    }();
    return tables;
}

const Machine::PortRoute* Machine::port_route(std::uint16_t port)
{
    return port < PortCount ? port_tables().rows[port] : nullptr;
}

std::uint8_t Machine::read_interrupt_port(std::uint8_t (*read)(Machine&))
{
    sync();
    const std::uint8_t value = read(*this);
    note_interrupts_may_wait();  // a scan code read lets the next one in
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
    note_interrupts_may_wait();
}

void Machine::write_other_sequencer_register(Machine& machine, std::uint8_t value)
{
    machine.vga_.note_register_write();
    machine.vga_.write_sequencer(value);
    machine.follow_vga_timing();  // the clocking mode
}

void Machine::write_timer(std::uint8_t value, bool control)
{
    if (control) {
        if ((pit_.write_control(value, now()) & 1u << Pit::SpeakerCounter) != 0)
            speaker_.follow_counter(now());
    } else {
        vga_register_turn();
        pit_.write_counter(Pit::TimerCounter, value, now());
    }
    note_due(bios_timer_.next_interrupt());  // at the new rate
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

void Machine::write_logged(Machine& machine, std::uint16_t port, std::uint8_t value)
{
    machine.port_log_.push_back({port, value, true});
    port_tables().writes[port](machine, port, value);
}

void Machine::port_out_bytes(std::uint16_t port, std::uint16_t value)
{
    port_out(port, static_cast<std::uint8_t>(value));
    port_out(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void Machine::write_beyond_io_map(std::uint16_t port, std::uint8_t value)
{
    if (logging_ports_)
        port_log_.push_back({port, value, true});
}

}  // namespace pc
