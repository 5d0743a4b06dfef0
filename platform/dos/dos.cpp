#include "orbilo/dos.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "dos/formatted_text.h"
#include "machine/machine.h"

namespace {

pc::Machine& machine() { return pc::bound_machine(); }

// Splits a block at the segment's end: the offset wraps to 0 and the run goes on from there.
template <typename Run>
void for_each_run(far_ptr<void> start, std::uint32_t count, Run run)
{
    std::uint16_t offset = start.offset();
    while (count > 0) {
        const std::uint32_t in_segment = std::min<std::uint32_t>(count, 0x10000u - offset);
        run(pc::linear_address(start.segment(), offset), in_segment);
        offset = static_cast<std::uint16_t>(offset + in_segment);
        count -= in_segment;
    }
}

// Splits a block move at whichever segment's end comes first, again and again: both offsets wrap
// to 0, at different points. The pieces are moved one after another, lowest addresses first.
template <typename Piece>
void for_each_piece(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count, Piece piece)
{
    std::uint16_t to = destination.offset();
    std::uint16_t from = source.offset();
    while (count > 0) {
        const std::uint32_t run = std::min<std::uint32_t>({count, 0x10000u - from, 0x10000u - to});
        piece(pc::linear_address(destination.segment(), to), pc::linear_address(source.segment(), from), run);
        to = static_cast<std::uint16_t>(to + run);
        from = static_cast<std::uint16_t>(from + run);
        count -= run;
    }
}

}  // namespace

std::uint8_t inp(std::uint16_t port) { return machine().port_in(port); }
void outp(std::uint16_t port, std::uint8_t value) { machine().port_out(port, value); }
std::uint16_t inpw(std::uint16_t port)
{
    const std::uint8_t low = inp(port);
    return static_cast<std::uint16_t>(low | (inp(static_cast<std::uint16_t>(port + 1)) << 8));
}
void outpw(std::uint16_t port, std::uint16_t value) { machine().port_out_word(port, value); }

far_ptr<void> farmalloc(std::uint32_t bytes) { return machine().heap().allocate(bytes); }
void farfree(far_ptr<void> block) { machine().heap().release(block); }

void _fmemset(far_ptr<void> destination, int value, std::uint32_t count)
{
    pc::Memory& memory = machine().memory();
    for_each_run(destination, count, [&](std::uint32_t linear, std::uint32_t run) {
        memory.fill(linear, static_cast<std::uint8_t>(value), run);
    });
}

void pc::copy_wrapping(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count)
{
    pc::Memory& memory = machine().memory();
    for_each_piece(destination, source, count, [&](std::uint32_t to, std::uint32_t from, std::uint32_t piece) {
        memory.copy(to, from, piece);
    });
}

void _fmemcpy_skip0(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count)
{
    pc::MemoryBus& memory = pc::bound_memory();
    for_each_piece(destination, source, count, [&](std::uint32_t to, std::uint32_t from, std::uint32_t piece) {
        memory.copy_skipping_zeros(to, from, piece);
    });
}

void _fmemcpy(far_ptr<void> destination, const void* source, std::uint32_t count)
{
    pc::Memory& memory = machine().memory();
    const auto* from = static_cast<const std::uint8_t*>(source);
    for_each_run(destination, count, [&](std::uint32_t linear, std::uint32_t run) {
        memory.write_from(linear, from, run);
        from += run;
    });
}

void rep_stosw(far_ptr<void> destination, std::uint16_t value, std::uint32_t count)
{
    const auto low = static_cast<std::uint8_t>(value);
    const auto high = static_cast<std::uint8_t>(value >> 8);
    if (low == high) {
        _fmemset(destination, low, count * 2);
        return;
    }
    pc::Memory& memory = machine().memory();
    std::uint16_t offset = destination.offset();
    for (std::uint32_t i = 0; i < count; ++i) {
        memory.write8(pc::linear_address(destination.segment(), offset), low);
        memory.write8(pc::linear_address(destination.segment(), static_cast<std::uint16_t>(offset + 1)), high);
        offset = static_cast<std::uint16_t>(offset + 2);
    }
}

void rep_movsw(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count)
{
    _fmemcpy(destination, source, count * 2);
}

void delay(std::uint32_t ms) { machine().delay_ms(ms); }

void loop_turn_now() { machine().loop_turn(); }

int dos_printf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = dos_vprintf(format, args);
    va_end(args);
    return length;
}

int dos_vprintf(const char* format, std::va_list args)
{
    std::string text;
    const int length = pc::format_text(text, format, args);
    if (length >= 0)
        machine().write_console(text);
    return length;
}
