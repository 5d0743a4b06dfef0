// The emulated memory against plain host work of the same size, and the scan-out's own speed
// (the paths that use it are measured whole in user_paths_bench.cpp).

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "orbilo/libs.h"
#include "machine/machine.h"
#include "ratios.h"

namespace {

// The same pixel pattern for all: a walk over the screen that touches every row.
constexpr int PixelsPerIteration = 4096;
void next_pixel(std::int16_t& x, std::int16_t& y)
{
    x = static_cast<std::int16_t>(x + 7 >= 320 ? x + 7 - 320 : x + 7);
    y = static_cast<std::int16_t>(y + 3 >= 200 ? y + 3 - 200 : y + 3);
}

void BM_WritePixel_Emulated(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    SGM(0x13);
    std::int16_t x = 0, y = 0;
    for (auto _ : state) {
        for (int i = 0; i < PixelsPerIteration; ++i) {
            Write_Pixel(x, y, static_cast<std::int16_t>(i), 0);
            next_pixel(x, y);
        }
    }
    state.SetItemsProcessed(state.iterations() * PixelsPerIteration);
}
BENCHMARK(BM_WritePixel_Emulated);

// Write_Pixel's twin over a plain 64 KB array: the same inline routine, offset and store.
unsigned char plain_screen[65536];
inline void Write_Pixel_Plain(std::int16_t x, std::int16_t y, std::int16_t color, signed char tst)
{
    if (tst) {
        x = static_cast<std::int16_t>(x + 160);
        y = static_cast<std::int16_t>(y + 100);
    }
    const std::uint16_t row = static_cast<std::uint16_t>(y);
    plain_screen[static_cast<std::uint16_t>((row << 8) + (row << 6) + static_cast<std::uint16_t>(x))] =
        static_cast<unsigned char>(color);
}

void BM_WritePixel_PlainArray(benchmark::State& state)
{
    std::int16_t x = 0, y = 0;
    for (auto _ : state) {
        for (int i = 0; i < PixelsPerIteration; ++i) {
            Write_Pixel_Plain(x, y, static_cast<std::int16_t>(i), 0);
            next_pixel(x, y);
        }
        benchmark::DoNotOptimize(plain_screen);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PixelsPerIteration);
}
BENCHMARK(BM_WritePixel_PlainArray);

// A mode 13h read also loads the four latches from the planes at its plane offset, as the
// adapter does: Read_Pixel against the same read of the plain array.
void BM_ReadPixel_Emulated(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    SGM(0x13);
    std::int16_t x = 0, y = 0;
    unsigned sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < PixelsPerIteration; ++i) {
            sum += static_cast<unsigned>(Read_Pixel(x, y, 0));
            next_pixel(x, y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * PixelsPerIteration);
}
BENCHMARK(BM_ReadPixel_Emulated);

void BM_ReadPixel_PlainArray(benchmark::State& state)
{
    std::int16_t x = 0, y = 0;
    unsigned sum = 0;
    for (auto _ : state) {
        benchmark::ClobberMemory();
        for (int i = 0; i < PixelsPerIteration; ++i) {
            sum += plain_screen[static_cast<std::uint16_t>(y * 320 + x)];
            next_pixel(x, y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * PixelsPerIteration);
}
BENCHMARK(BM_ReadPixel_PlainArray);

// A whole frame each iteration, from display memory to colours, as a window or a video needs it:
// the picture of DAC registers, then their colours.
void BM_ScanOut13h_Indexed_Then_Rgb32(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    SGM(0x13);
    for (int i = 0; i < 64000; ++i)
        video_buffer[i] = static_cast<unsigned char>(i * 7);
    pc::Picture picture;
    std::vector<std::uint32_t> rgb(320 * 200);
    for (auto _ : state) {
        machine.vga().scan_out(picture);
        picture.to_rgb32(rgb.data());
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScanOut13h_Indexed_Then_Rgb32);

// The paths the 16-colour and tweaked modes take, which the demo never does: a mode 12h frame
// scanned out (four plane bits a pixel through the attribute palette), and a pixel drawn the way
// a paint program drew it (write mode 2 under the bit mask, one read for the latches).
void BM_ScanOut12h_Indexed(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    REGS regs;
    regs.x.ax = 0x0012;
    int86(0x10, &regs, &regs);
    for (unsigned plane = 0; plane < 4; ++plane) {
        outp(0x3C4, 0x02), outp(0x3C5, static_cast<std::uint8_t>(1u << plane));
        for (unsigned offset = 0; offset < 38400; ++offset)
            pc::bound_memory().write8(0xA0000 + offset, static_cast<std::uint8_t>(offset * (plane + 3)));
    }
    pc::Picture picture;
    for (auto _ : state) {
        machine.vga().scan_out(picture);
        benchmark::DoNotOptimize(picture.indexes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScanOut12h_Indexed);

void BM_WriteMode2Pixel(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    REGS regs;
    regs.x.ax = 0x0012;
    int86(0x10, &regs, &regs);
    outp(0x3CE, 0x05), outp(0x3CF, 0x02);
    unsigned x = 0;
    for (auto _ : state) {
        outp(0x3CE, 0x08), outp(0x3CF, static_cast<std::uint8_t>(0x80 >> (x & 7)));
        const std::uint32_t at = 0xA0000 + (x >> 3) % 38400;
        benchmark::DoNotOptimize(pc::bound_memory().read8(at));
        pc::bound_memory().write8(at, static_cast<std::uint8_t>(x));
        ++x;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteMode2Pixel);

const bench::RegisterRatio write_pixel("Write_Pixel: emulated / plain array", "BM_WritePixel_Emulated",
                                       "BM_WritePixel_PlainArray", 2.0);
const bench::RegisterRatio read_pixel("Read_Pixel (latches loaded): emulated / plain array", "BM_ReadPixel_Emulated",
                                      "BM_ReadPixel_PlainArray", 2.0);

}  // namespace
