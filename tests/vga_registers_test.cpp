// The VGA's registers at work: the graphics controller's write and read modes through the latches,
// the attribute controller, the timing and the picture that the CRTC's registers give.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "orbilo/dos.h"
#include "orbilo/far_ptr.h"
#include "vga/vga_timing.h"

namespace {

using VgaRegisters = MachineTest;

void graphics(std::uint8_t index, std::uint8_t value) { outp(0x3CE, index), outp(0x3CF, value); }
void sequencer(std::uint8_t index, std::uint8_t value) { outp(0x3C4, index), outp(0x3C5, value); }
void crtc(std::uint8_t index, std::uint8_t value) { outp(0x3D4, index), outp(0x3D5, value); }
void attribute(std::uint8_t index, std::uint8_t value)
{
    (void)inp(0x3DA);  // the flip-flop to "index"
    outp(0x3C0, index);
    outp(0x3C0, value);
    outp(0x3C0, 0x20);  // the screen shown again
}
std::uint8_t cpu_read(std::uint16_t offset) { return *MK_FP<unsigned char>(0xA000, offset); }
void cpu_write(std::uint16_t offset, std::uint8_t value) { *MK_FP<unsigned char>(0xA000, offset) = value; }

// Puts the four bytes in the planes at offset, plainly, and loads the latches from there.
void load_latches(std::uint16_t offset, const std::array<std::uint8_t, 4>& bytes)
{
    graphics(0x05, 0x00), graphics(0x01, 0x00), graphics(0x03, 0x00), graphics(0x08, 0xFF);
    for (unsigned plane = 0; plane < 4; ++plane) {
        sequencer(0x02, static_cast<std::uint8_t>(1u << plane));
        cpu_write(offset, bytes[plane]);
    }
    (void)cpu_read(offset);
}

TEST_F(VgaRegisters, WriteModesCombineTheCpuByteSetResetAndLatchesUnderTheMasks)
{
    struct Case {
        const char* what;
        std::uint8_t mode, set_reset, enable, rotate_function, bit_mask, map_mask, cpu;
        std::array<std::uint8_t, 4> latches, planes;
    };
    const std::array<std::uint8_t, 4> latches = {0x0F, 0xF0, 0x55, 0xAA};
    const Case cases[] = {
        {"mode 0: the CPU byte to every plane", 0, 0, 0, 0x00, 0xFF, 0xF, 0x3C, latches, {0x3C, 0x3C, 0x3C, 0x3C}},
        {"mode 0: Map Mask keeps planes 1 and 3", 0, 0, 0, 0x00, 0xFF, 0x5, 0x3C, latches, {0x3C, 0xF0, 0x3C, 0xAA}},
        {"mode 0: bit mask keeps the latch's bits", 0, 0, 0, 0x00, 0xF0, 0xF, 0x3C, latches, {0x3F, 0x30, 0x35, 0x3A}},
        {"mode 0: rotated right by 4", 0, 0, 0, 0x04, 0xFF, 0xF, 0x12, latches, {0x21, 0x21, 0x21, 0x21}},
        {"mode 0: AND with the latches", 0, 0, 0, 0x08, 0xFF, 0xF, 0x3C, latches, {0x0C, 0x30, 0x14, 0x28}},
        {"mode 0: OR with the latches", 0, 0, 0, 0x10, 0xFF, 0xF, 0x3C, latches, {0x3F, 0xFC, 0x7D, 0xBE}},
        {"mode 0: XOR with the latches", 0, 0, 0, 0x18, 0xFF, 0xF, 0x3C, latches, {0x33, 0xCC, 0x69, 0x96}},
        {"mode 0: set/reset on planes 0 and 2", 0, 0x5, 0x5, 0x00, 0xFF, 0xF, 0x3C, latches, {0xFF, 0x3C, 0xFF, 0x3C}},
        {"mode 0: set/reset, XOR, masked", 0, 0xF, 0xF, 0x18, 0x0F, 0xF, 0x00, latches, {0x00, 0xFF, 0x5A, 0xA5}},
        {"mode 1: the latches as they are", 1, 0xF, 0xF, 0x18, 0x00, 0xF, 0x99, latches, latches},
        {"mode 2: the CPU byte's bits as colour", 2, 0, 0, 0x00, 0xFF, 0xF, 0x09, latches, {0xFF, 0x00, 0x00, 0xFF}},
        {"mode 2: under the bit mask", 2, 0, 0, 0x00, 0x81, 0xF, 0x06, latches, {0x0E, 0xF1, 0xD5, 0x2A}},
        {"mode 3: set/reset under the rotated CPU byte",
         3,
         0x6,
         0,
         0x00,
         0xFF,
         0xF,
         0xF0,
         latches,
         {0x0F, 0xF0, 0xF5, 0x0A}},
        {"mode 3: the bit mask ANDs in", 3, 0xF, 0, 0x01, 0x0F, 0xF, 0x1E, latches, {0x0F, 0xFF, 0x5F, 0xAF}},
    };
    set_mode(0x12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_latches(100, c.latches);
        EXPECT_EQ(machine.vga().latches(), c.latches);
        graphics(0x00, c.set_reset), graphics(0x01, c.enable), graphics(0x03, c.rotate_function);
        graphics(0x08, c.bit_mask), graphics(0x05, c.mode);
        sequencer(0x02, c.map_mask);
        cpu_write(100, c.cpu);
        for (unsigned plane = 0; plane < 4; ++plane)
            EXPECT_EQ(machine.vga().plane_byte(plane, 100), c.planes[plane]) << "plane " << plane;
    }
}

TEST_F(VgaRegisters, ReadModesGiveAPlaneOrTheColourCompare)
{
    set_mode(0x12);
    // Pixel colours of eight pixels: 0, 1, 2, ..., 7 from the left.
    load_latches(7, {0x55, 0x33, 0x0F, 0x00});
    struct Case {
        const char* what;
        std::uint8_t mode, select, compare, care, expected;
    };
    const Case cases[] = {
        {"read mode 0, plane 1", 0x00, 1, 0, 0x0F, 0x33},
        {"read mode 0, plane 2", 0x00, 2, 0, 0x0F, 0x0F},
        {"read mode 1: the pixels of colour 5", 0x08, 0, 0x5, 0x0F, 0x04},
        {"read mode 1: colour 0", 0x08, 0, 0x0, 0x0F, 0x80},
        {"read mode 1: plane 3 ignored, colour 9 matches 1", 0x08, 0, 0x9, 0x07, 0x40},
        {"read mode 1: nothing cared for matches all", 0x08, 0, 0x3, 0x00, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graphics(0x05, c.mode), graphics(0x04, c.select), graphics(0x02, c.compare), graphics(0x07, c.care);
        EXPECT_EQ(cpu_read(7), c.expected);
    }
}

TEST_F(VgaRegisters, WriteModeOneCopiesFourPixelsAByteInModeX)
{
    set_mode(0x13);
    sequencer(0x04, 0x06);  // chain-4 off
    sequencer(0x02, 0x0F);
    for (unsigned plane = 0; plane < 4; ++plane) {
        sequencer(0x02, static_cast<std::uint8_t>(1u << plane));
        for (std::uint16_t offset = 0; offset < 80; ++offset)
            cpu_write(offset, static_cast<std::uint8_t>(offset * 4 + plane));
    }
    sequencer(0x02, 0x0F);
    graphics(0x05, 0x41);  // write mode 1
    for (std::uint16_t offset = 0; offset < 80; ++offset)
        cpu_write(static_cast<std::uint16_t>(0x4000 + offset), cpu_read(offset));
    graphics(0x05, 0x40);
    for (unsigned plane = 0; plane < 4; ++plane)
        for (std::uint16_t offset = 0; offset < 80; ++offset)
            ASSERT_EQ(machine.vga().plane_byte(plane, static_cast<std::uint16_t>(0x4000 + offset)),
                      static_cast<std::uint8_t>(offset * 4 + plane));
}

TEST_F(VgaRegisters, ModeXStoresFollowEveryMapMaskAndGraphicsControllerWrite)
{
    // Stores with one plane enabled are the fast ones: each Map Mask and each graphics register
    // written between them must still tell where a store goes and what it writes.
    set_mode(0x13);
    sequencer(0x04, 0x06);  // chain-4 off
    struct Step {
        const char* what;
        std::uint8_t write_mode, bit_mask, map_mask;
        std::uint16_t offset;
        std::uint8_t cpu;
        std::array<std::uint8_t, 4> planes;  // at offset, after the store
    };
    const Step steps[] = {
        {"plane 0", 0, 0xFF, 0x01, 9, 0x11, {0x11, 0, 0, 0}},
        {"plane 2", 0, 0xFF, 0x04, 9, 0x33, {0x11, 0, 0x33, 0}},
        {"planes 1 and 3", 0, 0xFF, 0x0A, 9, 0x22, {0x11, 0x22, 0x33, 0x22}},
        {"no plane", 0, 0xFF, 0x00, 9, 0x99, {0x11, 0x22, 0x33, 0x22}},
        {"write mode 1, plane 3: its latch", 1, 0xFF, 0x08, 10, 0x99, {0, 0, 0, 0x22}},
        {"bit mask, plane 1", 0, 0x0F, 0x02, 10, 0xFF, {0, 0x2F, 0, 0x22}},
        {"plane 0 again", 0, 0xFF, 0x01, 10, 0x44, {0x44, 0x2F, 0, 0x22}},
    };
    std::uint8_t write_mode = 0, bit_mask = 0xFF;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.write_mode == 1)
            (void)cpu_read(9);  // the latches: 11h, 22h, 33h, 22h
        if (step.write_mode != write_mode)
            graphics(0x05, static_cast<std::uint8_t>(0x40 | step.write_mode)), write_mode = step.write_mode;
        if (step.bit_mask != bit_mask)
            graphics(0x08, step.bit_mask), bit_mask = step.bit_mask;
        outpw(0x3C4, static_cast<std::uint16_t>(step.map_mask << 8 | 0x02));
        cpu_write(step.offset, step.cpu);
        for (unsigned plane = 0; plane < 4; ++plane)
            EXPECT_EQ(machine.vga().plane_byte(plane, step.offset), step.planes[plane]) << "plane " << plane;
    }
}

TEST_F(VgaRegisters, ChainedMemoryGoesThroughTheControllerWhenItDoesMoreThanReplace)
{
    set_mode(0x13);
    cpu_write(5, 0x0F);
    graphics(0x03, 0x18);  // XOR with the latches
    (void)cpu_read(5);
    cpu_write(5, 0xFF);
    EXPECT_EQ(window(5), 0xF0);
    graphics(0x03, 0x00);
    cpu_write(6, 0x42);  // plain again: a plain store
    EXPECT_EQ(window(6), 0x42);
    EXPECT_EQ(machine.vga().plane_byte(2, 4), 0x42);
}

TEST_F(VgaRegisters, ReadsInModeThirteenLoadTheLatchesThatWriteModeOneWritesBack)
{
    // The controller as mode 13h leaves it: stores are plain bytes, yet every read loads the four
    // planes' bytes at its plane offset, and a store made after it leaves the latches alone.
    set_mode(0x13);
    const std::array<std::uint8_t, 4> pixels = {0x11, 0x22, 0x33, 0x44};
    for (std::uint16_t i = 0; i < 4; ++i)
        cpu_write(static_cast<std::uint16_t>(0x120 + i), pixels[i]);
    EXPECT_EQ(cpu_read(0x122), 0x33);
    EXPECT_EQ(machine.vga().latches(), pixels);
    cpu_write(0x121, 0x99);
    EXPECT_EQ(machine.vga().latches(), pixels);
    graphics(0x05, 0x41);  // write mode 1: each store writes its plane's latch
    for (std::uint16_t i = 0; i < 4; ++i)
        cpu_write(static_cast<std::uint16_t>(0x200 + i), 0);
    graphics(0x05, 0x40);
    for (std::uint16_t i = 0; i < 4; ++i)
        EXPECT_EQ(window(static_cast<std::uint16_t>(0x200 + i)), pixels[i]) << "pixel " << i;
    EXPECT_EQ(window(0x121), 0x99);
    // A run copied out of the window reads each byte: the latches hold the last one's planes.
    _fmemcpy(MK_FP<unsigned char>(0x5000, 0), MK_FP<unsigned char>(0xA000, 0x11C), 8);
    EXPECT_EQ(machine.ram_byte(0x50005), 0x99);
    EXPECT_EQ(machine.vga().latches(), (std::array<std::uint8_t, 4>{0x11, 0x99, 0x33, 0x44}));
}

TEST_F(VgaRegisters, AttributeControllerTakesIndexThenDataUntilInputStatusIsRead)
{
    set_mode(0x12);
    (void)inp(0x3DA);
    outp(0x3C0, 0x01);
    outp(0x3C0, 0x3A);  // palette 1
    outp(0x3C0, 0x31);  // an index again: 11h, the screen shown
    EXPECT_EQ(inp(0x3C0), 0x31);
    outp(0x3C0, 0x09);  // overscan
    EXPECT_EQ(inp(0x3C1), 0x09);
    // A read of 3DAh halfway puts the flip-flop back at index.
    outp(0x3C0, 0x12);
    (void)inp(0x3DA);
    outp(0x3C0, 0x32);
    outp(0x3C0, 0x07);  // colour plane enable
    outp(0x3C0, 0x20);
    EXPECT_EQ(machine.vga().attribute()[0x01], 0x3A);
    EXPECT_EQ(machine.vga().attribute()[0x11], 0x09);
    EXPECT_EQ(machine.vga().attribute()[0x12], 0x07);
    EXPECT_EQ(machine.vga().attribute()[0x10], 0x01) << "mode 12h's mode control, untouched";

    // Pixel colour 9 goes through the plane enable (colour 1) and the palette to DAC 3Ah.
    graphics(0x00, 0x09), graphics(0x01, 0x0F);
    cpu_write(0, 0xFF);
    pc::Picture picture = machine.scan_out();
    EXPECT_EQ(picture.indexes[0], 0x3A);
    EXPECT_EQ(picture.border, 0x09);
    // The palette handed to the CPU (index bit 5 clear) shows the border alone.
    (void)inp(0x3DA);
    outp(0x3C0, 0x00);
    picture = machine.scan_out();
    EXPECT_EQ(picture.indexes[0], 0x09);
    EXPECT_EQ(picture.indexes[639 * 479], 0x09);
}

// The timing each register set gives, and the picture's geometry: what the monitor showed.
TEST_F(VgaRegisters, TimingAndGeometryFollowTheRegisters)
{
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> crtc;  // after 11h is unprotected
        std::uint8_t misc;                                        // 0: as the mode set left it
        int width, height, aspect_x, aspect_y;
        double hz;
        const char* name;
    };
    // The 480-line timing of mode 12h, for the tweaked 256-colour modes.
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> lines_480 = {
        {0x06, 0x0B}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0x8C}, {0x12, 0xDF}, {0x15, 0xE7}, {0x16, 0x04}};
    auto with = [&](std::vector<std::pair<std::uint8_t, std::uint8_t>> more) {
        std::vector<std::pair<std::uint8_t, std::uint8_t>> all = lines_480;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    auto x360 = [](std::vector<std::pair<std::uint8_t, std::uint8_t>> more) {
        std::vector<std::pair<std::uint8_t, std::uint8_t>> all = {
            {0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x8E}, {0x04, 0x5E}, {0x05, 0x8A}, {0x13, 0x2D}};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const double hz_449 = 25'175'000.0 / (800 * 449);
    const double hz_525 = 25'175'000.0 / (800 * 525);
    const double hz_360 = 28'321'875.0 / (112 * 8 * 525);
    const Case cases[] = {
        {"mode 13h", 0x13, {}, 0, 320, 200, 5, 6, hz_449, "13h"},
        {"mode 03h", 0x03, {}, 0, 720, 400, 20, 27, hz_449, "text"},
        {"mode 12h", 0x12, {}, 0, 640, 480, 1, 1, hz_525, "16c:640x480@59.94"},
        {"mode 10h", 0x10, {}, 0, 640, 350, 35, 48, hz_449, "16c:640x350@70.09"},
        {"mode 0Dh", 0x0D, {}, 0, 320, 200, 5, 6, hz_449, "16c:320x200@70.09"},
        {"320 x 400", 0x13, {{0x09, 0x40}, {0x14, 0x00}, {0x17, 0xE3}}, 0, 320, 400, 5, 3, hz_449, "Z"},
        {"320 x 240 (mode X)", 0x13, with({{0x09, 0x41}, {0x14, 0x00}, {0x17, 0xE3}}), 0xE3, 320, 240, 1, 1, hz_525,
         "Z:320x240@59.94"},
        {"320 x 480", 0x13, with({{0x09, 0x40}, {0x14, 0x00}, {0x17, 0xE3}}), 0xE3, 320, 480, 2, 1, hz_525,
         "Z:320x480@59.94"},
        {"360 x 240", 0x13, x360(with({{0x09, 0x41}, {0x14, 0x00}, {0x17, 0xE3}})), 0xE7, 360, 240, 8, 9, hz_360,
         "Z:360x240@60.21"},
        {"360 x 480", 0x13, x360(with({{0x09, 0x40}, {0x14, 0x00}, {0x17, 0xE3}})), 0xE7, 360, 480, 16, 9, hz_360,
         "Z:360x480@60.21"},
        {"256 x 256",
         0x13,
         {{0x00, 0x5F},
          {0x01, 0x3F},
          {0x02, 0x40},
          {0x03, 0x82},
          {0x04, 0x4A},
          {0x05, 0x9A},
          {0x06, 0x23},
          {0x07, 0xB2},
          {0x09, 0x61},
          {0x10, 0x0A},
          {0x11, 0xAC},
          {0x12, 0xFF},
          {0x13, 0x20}},
         0xE3,
         256,
         256,
         4,
         3,
         25'175'000.0 / (800 * 549),
         "13h:256x256@57.32"},
        {"400 x 300",
         0x13,
         {{0x00, 0x71},
          {0x01, 0x63},
          {0x02, 0x64},
          {0x03, 0x92},
          {0x04, 0x65},
          {0x05, 0x82},
          {0x06, 0x6F},
          {0x07, 0xF0},
          {0x09, 0x61},
          {0x10, 0x59},
          {0x11, 0x8B},
          {0x12, 0x57},
          {0x13, 0x32},
          {0x14, 0x00},
          {0x17, 0xE3}},
         0xE7,
         400,
         300,
         1,
         1,
         28'321'875.0 / (118 * 8 * 625),
         "Z:400x300@48.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_mode(c.mode);
        if (c.mode == 0x13 && !c.crtc.empty() && c.name[0] == 'Z')
            sequencer(0x04, 0x06);
        if (c.misc != 0)
            outp(0x3C2, c.misc);
        crtc(0x11, 0x0E);  // unprotected
        for (const auto& [index, value] : c.crtc)
            crtc(index, value);
        const pc::Picture picture = machine.scan_out();
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.aspect_x, c.aspect_x);
        EXPECT_EQ(picture.aspect_y, c.aspect_y);
        EXPECT_NEAR(picture.frame_hz, c.hz, 0.001);
        EXPECT_EQ(pc::picture_geometry_name(picture), c.name);
        EXPECT_NEAR(machine.vga().timeline().timing().frame_hz(), c.hz, 0.001);

        // A retrace-paced loop sees the retrace at the frame rate.
        const auto wait_retrace = [] {
            while (inp(0x3DA) & 0x08) {}
            while (!(inp(0x3DA) & 0x08)) {}
        };
        wait_retrace();
        const pc::Nanoseconds first = machine.now();
        for (int i = 0; i < 10; ++i)
            wait_retrace();
        const double measured_hz = 10.0 / pc::seconds_from_ns(machine.now() - first);
        EXPECT_NEAR(measured_hz / c.hz, 1.0, 0.001);
    }
}

TEST_F(VgaRegisters, WriteProtectKeepsTheHorizontalTimingButNotLineCompareBit8)
{
    set_mode(0x13);  // 11h = 8Eh: protected
    crtc(0x00, 0x20);
    crtc(0x07, 0x00);
    EXPECT_EQ(machine.vga().crtc()[0x00], 0x5F);
    EXPECT_EQ(machine.vga().crtc()[0x07], 0x0F) << "1Fh less bit 4";
    EXPECT_NEAR(machine.vga().timeline().timing().frame_hz(), 70.086, 0.001);
}

// A retrace start past the vertical total never comes on a card (the line counter never gets
// there); the model gives it the last line, so a program waiting for the retrace goes on.
TEST_F(VgaRegisters, ARetraceBeyondTheTotalStillComesOnceAFrame)
{
    set_mode(0x13);
    crtc(0x11, 0x0E);
    crtc(0x10, 0xFF);
    crtc(0x07, 0x1F | 0x80);  // retrace start 2FFh: past 449 lines
    const pc::VgaTiming& timing = machine.vga().timeline().timing();
    EXPECT_EQ(timing.sync_first_line, timing.lines - 1);
    const std::int64_t synced = machine.frames_synced();
    for (int i = 0; i < 3; ++i) {
        while (inp(0x3DA) & 0x08) {
        }
        while (!(inp(0x3DA) & 0x08)) {
        }
    }
    EXPECT_GE(machine.frames_synced() - synced, 2);
    EXPECT_NEAR(timing.frame_hz(), 70.086, 0.001);
}

// What the model leaves out is said once, at the next sync after the program uses it; what it
// does emulate says nothing, a palette set each frame included.
TEST(VgaNotes, WhatIsNotEmulatedIsSaidOnceAndOnlyWhenUsed)
{
    pc::Machine* running = nullptr;
    const auto next_frame = [&] { running->wait_until(running->vga().timeline().sync_start_of_frame(running->frames_synced())); };
    const auto set_colour = [](std::uint8_t index, std::uint8_t level) {
        outp(0x3C8, index);
        for (int component = 0; component < 3; ++component)
            outp(0x3C9, level);
    };
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* said;  // nullptr: nothing
    };
    const std::vector<Case> cases = {
        {"odd/even addressing of the window", [] { sequencer(0x04, 0x02); },
         "vga: odd/even addressing of graphics memory is not emulated"},
        {"the 128 KB memory map", [] { graphics(0x06, 0x01); },
         "vga: graphics memory mapped elsewhere than A000:0000-FFFF is not emulated"},
        {"an external dot clock", [] { outp(0x3C2, 0x6B); },
         "vga: dot clocks other than 25 and 28 MHz (taken as 25 MHz) is not emulated"},
        {"CGA address compatibility", [] { crtc(0x17, 0xA2); },
         "vga: CGA/Hercules address compatibility of the CRTC is not emulated"},
        {"raster bars: colour 0 set again on each of 100 lines",
         [&] {
             for (int line = 0; line < 100; ++line)
                 set_colour(0, static_cast<std::uint8_t>(line & 63));
         },
         "vga: a DAC colour changed from one scan line to the next (each frame shows the colour it had at its sync) is not emulated"},
        {"a font loaded into plane 2 in text mode",
         [] {
             MachineTest::set_mode(0x03);
             sequencer(0x02, 0x04), sequencer(0x04, 0x07);
             graphics(0x04, 0x02), graphics(0x05, 0x00), graphics(0x06, 0x04);
             for (std::uint16_t row = 0; row < 16; ++row)
                 cpu_write(static_cast<std::uint16_t>('A' * 32 + row), 0xFF);
             sequencer(0x02, 0x03), sequencer(0x04, 0x03);
             graphics(0x04, 0x00), graphics(0x05, 0x10), graphics(0x06, 0x0E);
         },
         "vga: a text font of the program's own (text shows the ROM font) is not emulated"},
        {"a picture drawn, then text mode set", [] {
             MachineTest::set_mode(0x13);
             for (std::uint16_t offset = 0; offset < 64000; offset += 7)
                 cpu_write(offset, 4);
             MachineTest::set_mode(0x03);
         }, nullptr},
        {"a whole palette a frame, and the same entry set a few times", [&] {
             for (int frame = 0; frame < 40; ++frame) {
                 for (int entry = 0; entry < 256; ++entry)
                     set_colour(static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(frame));
                 for (int again = 0; again < 8; ++again)
                     set_colour(7, 0);
                 next_frame();
             }
         }, nullptr},
        {"the 28 MHz clock, a split, panning and the 360-dot mode", [] {
             outp(0x3C2, 0xE7);
             crtc(0x18, 0x40);
             attribute(0x13, 0x02);
         }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Machine machine;
        pc::MachineBinding binding(machine);
        running = &machine;
        MachineTest::set_mode(0x13);
        c.action();
        next_frame();
        next_frame();
        c.action();
        next_frame();
        std::vector<pc::MachineLog::Notice> said;
        if (c.said != nullptr)
            said.push_back({c.said, 1});
        EXPECT_EQ(machine.log().notices(), said);
    }
}

// Mode X at 320 x 240, page at 8000h, split at line 200 of 480 showing address 0 beneath, panned
// by a pixel above the split only.
TEST_F(VgaRegisters, SplitScreenRestartsAtAddressZeroAndPanningStopsThere)
{
    set_mode(0x13);
    sequencer(0x04, 0x06);
    crtc(0x14, 0x00), crtc(0x17, 0xE3);
    outp(0x3C2, 0xE3);
    crtc(0x11, 0x0C);
    for (const auto& [index, value] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{
             {0x06, 0x0B}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0x8C}, {0x12, 0xDF}, {0x15, 0xE7}, {0x16, 0x04}})
        crtc(index, value);
    // Each page row holds its row number in every byte; the page starts at 8000h.
    sequencer(0x02, 0x0F);
    for (unsigned row = 0; row < 240; ++row)
        for (unsigned column = 0; column < 80; ++column) {
            cpu_write(static_cast<std::uint16_t>(row * 80 + column), static_cast<std::uint8_t>(row));
            cpu_write(static_cast<std::uint16_t>(0x8000 + row * 80 + column), static_cast<std::uint8_t>(0x80 + row));
        }
    // Pixel x of the page's row 0 shows 0x80 except a marker at x = 1 (plane 1, offset 0).
    sequencer(0x02, 0x02);
    cpu_write(0x8000, 0xFF);
    crtc(0x0C, 0x80), crtc(0x0D, 0x00);
    // Line compare 199: bit 8 in 07h bit 4, bit 9 in 09h bit 6 (both clear here).
    crtc(0x07, 0x2E), crtc(0x09, 0x01), crtc(0x18, 199);
    attribute(0x10, 0x61);  // pel panning above the split only
    attribute(0x13, 0x02);  // one pixel
    machine.wait_until(machine.vga().timeline().sync_start_of_frame(machine.frames_synced()) + 1);
    const pc::Picture picture = machine.scan_out();
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    const auto at = [&](int x, int y) { return picture.indexes[static_cast<std::size_t>(y) * 320 + x]; };
    EXPECT_EQ(at(0, 0), 0xFF) << "panned: the marker comes first";
    EXPECT_EQ(at(1, 0), 0x80);
    EXPECT_EQ(at(0, 99), 0x80 + 99);
    EXPECT_EQ(at(0, 100), 0) << "the split: memory row 0 on picture row 100";
    EXPECT_EQ(at(5, 139), 139 - 100);
    EXPECT_EQ(at(0, 100), 0);
    EXPECT_EQ(at(319, 239), 139);
}

TEST_F(VgaRegisters, PresetRowScanAndBytePanningScrollText)
{
    set_mode(0x03);
    far_ptr<unsigned char> text = MK_FP<unsigned char>(0xB800, 0);
    text[0] = 'A';
    text[2 * 80] = 'B';
    const pc::Picture plain = machine.scan_out();
    crtc(0x08, 0x04);  // start four scan lines into the first row
    machine.wait_until(machine.vga().timeline().sync_start_of_frame(machine.frames_synced()) + 1);
    const pc::Picture scrolled = machine.scan_out();
    for (int y = 0; y < 396; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(scrolled.indexes[static_cast<std::size_t>(y) * 720 + x],
                      plain.indexes[static_cast<std::size_t>(y + 4) * 720 + x])
                << x << "," << y;
    crtc(0x08, 0x20);  // byte panning by one: a character to the left
    machine.wait_until(machine.vga().timeline().sync_start_of_frame(machine.frames_synced()) + 1);
    const pc::Picture panned = machine.scan_out();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(panned.indexes[static_cast<std::size_t>(y) * 720 + x],
                      plain.indexes[static_cast<std::size_t>(y) * 720 + 9 + x]);
}

TEST_F(VgaRegisters, CursorAndBlinkingCharactersBlinkAtTheirRates)
{
    set_mode(0x03);
    far_ptr<unsigned char> text = MK_FP<unsigned char>(0xB800, 0);
    text[0] = 'A';
    text[1] = 0x87;  // blinking light grey on black
    machine.vga().set_cursor_location(5);
    std::uint64_t serial = 0;
    int serial_moves = 0;
    for (int n = 0; n < 64; ++n) {
        machine.wait_until(machine.vga().timeline().sync_start_of_frame(machine.frames_synced()) + 1);
        const std::int64_t frame = machine.vga().frame();
        const pc::Picture picture = machine.scan_out();
        int glyph = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                glyph += picture.indexes[static_cast<std::size_t>(y) * 720 + x] != 0;
        const bool cursor = picture.indexes[14 * 720 + 5 * 9] != 0;  // mode 03h's cursor: lines 13 and 14
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_EQ(cursor, (frame / 8) % 2 == 0) << "on for 8 frames, off for 8";
        EXPECT_EQ(glyph > 0, (frame / 16) % 2 == 0) << "on for 16 frames, off for 16";
        if (n > 0 && picture.serial != serial)
            ++serial_moves;
        serial = picture.serial;
    }
    EXPECT_EQ(serial_moves, 7) << "the serial moves with each blink and only then";
    // With blinking off (INT 10h AX=1003h BL=0), bit 7 brightens the background instead.
    machine.vga().set_blink_enabled(false);
    const pc::Picture bright = machine.scan_out();
    EXPECT_EQ(bright.indexes[15 * 720 + 8], machine.vga().attribute().dac_index(8));
}

// Mode 12h as a drawing program uses it: write mode 2 puts a colour under the bit mask, and the
// picture shows each pixel's four plane bits through the EGA palette of the mode set.
TEST_F(VgaRegisters, SixteenColourPixelsGoThroughTheAttributePalette)
{
    set_mode(0x12);
    graphics(0x05, 0x02);
    for (int x = 0; x < 16; ++x) {
        graphics(0x08, static_cast<std::uint8_t>(0x80 >> (x & 7)));
        const std::uint16_t offset = static_cast<std::uint16_t>(479 * 80 + x / 8);
        (void)cpu_read(offset);  // the latches keep the pixels beside it
        cpu_write(offset, static_cast<std::uint8_t>(x));
    }
    const pc::Picture picture = machine.scan_out();
    ASSERT_EQ(picture.kind, pc::PictureKind::planar_16);
    const std::uint8_t ega[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(picture.indexes[479 * 640 + x], ega[x]) << x;
    EXPECT_EQ(picture.indexes[479 * 640 + 16], 0);
    EXPECT_EQ(picture.palette[0x14], (pc::DacColor{42, 21, 0})) << "brown";
    // Pel panning shifts the 16-colour picture by whole pixels.
    attribute(0x13, 3);
    EXPECT_EQ(machine.scan_out().indexes[479 * 640], ega[3]);
}

}  // namespace

// Work given a frame number comes at that frame's vertical sync as the VGA's own timing brings
// it: at 59.94 Hz in mode 12h, and after a mode change at 70 Hz; a key given so is pending for a
// program that waits for one.
TEST_F(VgaRegisters, ActionsAtAFrameNumberComeAtThatFramesSync)
{
    set_mode(0x12);
    std::vector<std::pair<std::int64_t, pc::Nanoseconds>> seen;
    const auto note = [this, &seen] { seen.emplace_back(machine.frames_synced(), machine.now()); };
    machine.schedule_at_frame(100, note);
    machine.schedule_at_frame(40, note);
    machine.schedule_key_at_frame(150, {'x', 0x2D});
    EXPECT_EQ(getch(), 'x');
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 41) << "after frame 40's sync";
    EXPECT_EQ(seen[0].second, machine.vga().timeline().sync_start_of_frame(40));
    EXPECT_NEAR(pc::seconds_from_ns(seen[1].second - seen[0].second), 60 / 59.94, 0.0001);
    EXPECT_EQ(machine.frames_synced(), 151);

    set_mode(0x13);
    const pc::Nanoseconds changed = machine.now();
    machine.schedule_at_frame(151 + 70, note);
    machine.schedule_key_at_frame(151 + 71, {'y', 0x15});
    EXPECT_EQ(getch(), 'y');
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(pc::seconds_from_ns(seen[2].second - changed), 70 / 70.086, 1 / 70.0);
    EXPECT_EQ(seen[2].second, machine.vga().timeline().sync_start_of_frame(151 + 70));
}
