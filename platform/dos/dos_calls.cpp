// The DOS-style calls for software interrupts, interrupt handlers, the speaker, and the far
// block moves that may overlap. (Ports and formatted output are in
// dos.cpp; neither file calls the other.)

#include <algorithm>
#include <vector>

#include "orbilo/dos.h"
#include "machine/machine.h"

namespace {

pc::Machine& machine() { return pc::bound_machine(); }

std::uint8_t vector_number(int number) { return static_cast<std::uint8_t>(number); }

// count bytes from a far pointer on, the offset wrapping within its segment.
std::vector<std::uint8_t> far_bytes(far_ptr<void> from, std::uint32_t count)
{
    pc::Memory& memory = machine().memory();  // the program's reads: they count as activity
    std::vector<std::uint8_t> bytes(count);
    std::uint16_t offset = from.offset();
    for (std::uint32_t i = 0; i < count; ++i, ++offset)
        bytes[i] = memory.read8(pc::linear_address(from.segment(), offset));
    return bytes;
}

}  // namespace

int int86(int number, const REGS* in, REGS* out)
{
    machine().interrupt(number, *in, *out);
    return out->x.ax;
}

int int86x(int number, const REGS* in, REGS* out, SREGS* segments)
{
    machine().interrupt(number, *in, *out, segments);
    return out->x.ax;
}

int intdos(const REGS* in, REGS* out) { return int86(pc::DosFunctionVector, in, out); }
int intdosx(const REGS* in, REGS* out, SREGS* segments) { return int86x(pc::DosFunctionVector, in, out, segments); }
void segread(SREGS* segments) { *segments = pc::Machine::program_segments(); }

interrupt_handler getvect(int number) { return machine().vector(vector_number(number)); }
void setvect(int number, interrupt_handler handler) { machine().set_vector(vector_number(number), handler); }
void disable() { machine().disable_interrupts(); }
void enable() { machine().enable_interrupts(); }

int dos_random(int n) { return static_cast<int>(std::int64_t{dos_rand()} * n / (DOS_RAND_MAX + 1)); }
void dos_randomize() { dos_srand(static_cast<std::uint16_t>(machine().tick_count())); }

// As the C library of the time did it: counter 2 in mode 3 at 1,193,182 / frequency, then the
// gate and the speaker's data bit set in port 61h, keeping its other bits.
void sound(unsigned frequency)
{
    if (frequency == 0) {
        // The old library divided by it and the program died of a divide error; silence is what
        // such a call can have meant.
        nosound();
        return;
    }
    // Below 19 Hz the count no longer fits 16 bits: the lowest tone the counter makes is played.
    const auto count = static_cast<std::uint16_t>(std::min<std::uint64_t>(pc::PitInputHz / frequency, 0xFFFF));
    outp(pc::PitControlPort, 0xB6);  // counter 2, low then high byte, mode 3, binary
    outp(pc::PitCounter2Port, static_cast<std::uint8_t>(count));
    outp(pc::PitCounter2Port, static_cast<std::uint8_t>(count >> 8));
    outp(pc::SystemControlPort, inp(pc::SystemControlPort) | pc::PortBGate2Bit | pc::PortBSpeakerDataBit);
}

void nosound()
{
    outp(pc::SystemControlPort,
         static_cast<std::uint8_t>(inp(pc::SystemControlPort) & ~(pc::PortBGate2Bit | pc::PortBSpeakerDataBit)));
}

void _fmemmove(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count)
{
    const std::vector<std::uint8_t> bytes = far_bytes(source, count);
    pc::Memory& memory = machine().memory();
    std::uint16_t offset = destination.offset();
    for (std::uint32_t i = 0; i < count; ++i, ++offset)
        memory.write8(pc::linear_address(destination.segment(), offset), bytes[i]);
}

int _fmemcmp(far_ptr<void> first, far_ptr<void> second, std::uint32_t count)
{
    const std::vector<std::uint8_t> a = far_bytes(first, count);
    const std::vector<std::uint8_t> b = far_bytes(second, count);
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
    if (differ.first == a.end())
        return 0;
    return *differ.first < *differ.second ? -1 : 1;
}
