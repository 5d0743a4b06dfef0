// A full-screen layer draw and a transparent sprite draw through the emulated memory, against
// host copies of the same bytes in the same pieces.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "orbilo/libs.h"
#include "machine/machine.h"
#include "ratios.h"

namespace {

// A round 16 x 16 creature: zeros in the corners, ink in a disc, the way sprite frames look.
std::uint8_t ball_pixel(int c, int r)
{
    const int dx = 2 * c - 15;
    const int dy = 2 * r - 15;
    return dx * dx + dy * dy <= 15 * 15 ? static_cast<std::uint8_t>(32 + (c + r) % 16) : 0;
}

std::uint8_t layer_pixel(int c, int r) { return static_cast<std::uint8_t>(c * 5 + r * 3 + 1); }

// The 320 x 200 double buffer filled from a 640 x 50 layer (the widest a layer can be at that
// height) in four bands, starting at column 500 so that every row wraps.
constexpr std::int16_t LayerWidth = 640;
constexpr std::int16_t LayerRows = 50;
constexpr std::int16_t SourceX = 500;

void BM_Layer_Draw_Opaque_Full_Screen(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    far_ptr<unsigned char> dest = (far_ptr<unsigned char>)farmalloc(64000);
    layer strip{};
    Layer_Create(&strip, LayerWidth, LayerRows);
    for (int r = 0; r < LayerRows; r++)
        for (int c = 0; c < LayerWidth; c++)
            strip.buffer[r * LayerWidth + c] = layer_pixel(c, r);
    for (auto _ : state) {
        for (std::int16_t band = 0; band < 4; band++)
            Layer_Draw(&strip, SourceX, 0, dest, static_cast<std::int16_t>(band * LayerRows), LayerRows, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_Layer_Draw_Opaque_Full_Screen);

void BM_Host_Copy_Layer_Rows(benchmark::State& state)
{
    std::vector<std::uint8_t> strip(LayerWidth * LayerRows + 2);
    for (int r = 0; r < LayerRows; r++)
        for (int c = 0; c < LayerWidth; c++)
            strip[r * LayerWidth + c] = layer_pixel(c, r);
    std::vector<std::uint8_t> dest(64000);
    // The lengths are known only at run time, as they are to Layer_Draw (the scroll position
    // moves from frame to frame): no copy of fixed size for the compiler to unroll.
    int source_x = SourceX;
    benchmark::DoNotOptimize(source_x);
    const int left = LayerWidth - source_x;
    for (auto _ : state) {
        for (int band = 0; band < 4; band++)
            for (int r = 0; r < LayerRows; r++) {
                std::uint8_t* to = dest.data() + (band * LayerRows + r) * 320;
                const std::uint8_t* from = strip.data() + r * LayerWidth;
                std::memcpy(to, from + source_x, left);
                std::memcpy(to + left, from, 320 - left);
            }
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_Host_Copy_Layer_Rows);

void BM_Sprite_Draw_Transparent_16x16(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    far_ptr<unsigned char> dest = (far_ptr<unsigned char>)farmalloc(64000);
    sprite ball{};
    Sprite_Init(&ball, 150, 90, 16, 16, 0, 0, 0, 0, 0, 0);
    ball.frames[0] = (far_ptr<unsigned char>)farmalloc(16 * 16 + 1);
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++)
            ball.frames[0][r * 16 + c] = ball_pixel(c, r);
    for (auto _ : state) {
        Sprite_Draw(&ball, dest, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Sprite_Draw_Transparent_16x16);

void BM_Host_Transparent_Copy_16x16(benchmark::State& state)
{
    std::vector<std::uint8_t> frame(16 * 16 + 1);
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++)
            frame[r * 16 + c] = ball_pixel(c, r);
    std::vector<std::uint8_t> dest(64000);
    int width = 16;  // a sprite's size is a run-time value of its record
    benchmark::DoNotOptimize(width);
    for (auto _ : state) {
        std::uint8_t* to = dest.data() + 90 * 320 + 150;
        const std::uint8_t* from = frame.data();
        for (int r = 0; r < 16; r++) {
            for (int c = 0; c < width; c++)
                if (from[c])
                    to[c] = from[c];
            to += 320;
            from += width;
        }
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Host_Transparent_Copy_16x16);

const bench::RegisterRatio layer_ratio("Layer_Draw 320x200 opaque / host memcpy", "BM_Layer_Draw_Opaque_Full_Screen",
                                       "BM_Host_Copy_Layer_Rows", 2.0);
const bench::RegisterRatio sprite_ratio("Sprite_Draw 16x16 transparent / host loop",
                                        "BM_Sprite_Draw_Transparent_16x16", "BM_Host_Transparent_Copy_16x16", 3.0);

}  // namespace
