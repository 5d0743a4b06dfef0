// The DAC colour registers through the library: single registers and ranges.

#include "orbilo/libs.h"
#include "machine_fixture.h"

namespace {

// Checks colour register transfers from both sides: the port writes they cause and the colours the
// DAC or the palette record holds afterwards. The constructor sets mode 13h before each test, and
// the tests then take the default VGA palette as the DAC's starting contents. Records are first
// filled with one known colour, so entries a call did not touch can be told from those it copied.
// Port logging starts only after that setup, which keeps the mode set's own accesses out of the
// log.
struct PaletteTest : MachineTest {
    PaletteTest() { SGM(0x13); }
    static void fill(RGB_palette& p, RGB_color c)
    {
        for (RGB_color& entry : p.colors)
            entry = c;
    }
};

// Compares a library colour with an emulator colour by component, as the two are separate types.
bool same(const RGB_color& c, const pc::DacColor& d) { return c.red == d.red && c.green == d.green && c.blue == d.blue; }

TEST_F(PaletteTest, WriteColorRegSendsTheLowIndexByteAndTheValuesUnchanged)
{
    RGB_color c = {69, 127, 255};
    machine.start_port_log();
    Write_Color_Reg(0x105, &c);
    // One index write is followed by red, green and blue on the data port, in that order. The
    // values go out unmasked: 69 is sent whole, and reads back as 5 because 69 - 64 = 5.
    const std::vector<pc::PortAccess> expected = {
        {0x3C8, 0x05, true}, {0x3C9, 69, true}, {0x3C9, 127, true}, {0x3C9, 255, true}};
    EXPECT_EQ(machine.port_log(), expected);
    // The DAC keeps 6 bits: a component above 63 reads back as its low 6 bits.
    EXPECT_EQ(dac(5), (pc::DacColor{5, 63, 63}));
    RGB_color back = {};
    // The call returns the pointer it was given, as well as filling the colour.
    EXPECT_EQ(Read_Color_Reg(5, &back), &back);
    EXPECT_EQ(back.red, 5);
    EXPECT_EQ(back.green, 63);
    EXPECT_EQ(back.blue, 63);
}

TEST_F(PaletteTest, ReadPaletteCopiesTheRangeAndRecordsIt)
{
    RGB_palette p;
    fill(p, {1, 2, 3});
    Read_Palette(16, 31, &p);
    EXPECT_EQ(p.start_reg, 16);
    EXPECT_EQ(p.end_reg, 31);
    for (int r = 0; r < 256; ++r) {
        SCOPED_TRACE(r);
        // Both ends are inclusive, so 16 to 31 copies sixteen entries.
        if (r >= 16 && r <= 31)
            EXPECT_TRUE(same(p.colors[r], pc::vga_default_palette()[r]));
        else
            EXPECT_TRUE(same(p.colors[r], {1, 2, 3}));
    }
}

TEST_F(PaletteTest, ReadPaletteOfAnEmptyRangeReadsNothingButSetsTheRange)
{
    RGB_palette p;
    fill(p, {1, 2, 3});
    machine.start_port_log();
    // A start above the end is an empty range: no port is touched, yet both bounds are stored as
    // given.
    Read_Palette(10, 5, &p);
    EXPECT_TRUE(machine.port_log().empty());
    EXPECT_EQ(p.start_reg, 10);
    EXPECT_EQ(p.end_reg, 5);
    EXPECT_TRUE(same(p.colors[7], {1, 2, 3}));
}

TEST_F(PaletteTest, RangesReachingPastTheRecordStopAtItsEnds)
{
    RGB_palette p;
    fill(p, {1, 2, 3});
    Read_Palette(250, 300, &p);  // registers 256 to 300 have no entry in the record
    // The recorded end stays 300 although copying stops at entry 255, so end_reg is not always a
    // valid index into colors.
    EXPECT_EQ(p.end_reg, 300);
    EXPECT_TRUE(same(p.colors[255], pc::vga_default_palette()[255]));
    EXPECT_TRUE(same(p.colors[250], pc::vga_default_palette()[250]));
    fill(p, {9, 9, 9});
    // Only registers 0 to 2 are loaded. The low byte of -3 is 253, so sending the negative index
    // on would overwrite that register.
    Write_Palette(-3, 2, &p);
    EXPECT_EQ(dac(0), (pc::DacColor{9, 9, 9}));
    EXPECT_EQ(dac(2), (pc::DacColor{9, 9, 9}));
    EXPECT_EQ(dac(253), pc::vga_default_palette()[253]);  // -3 is not register 253
}

TEST_F(PaletteTest, WritePaletteLoadsItsArgumentsRangeNotTheRecords)
{
    RGB_palette p;
    fill(p, {1, 2, 3});
    Read_Palette(16, 31, &p);
    // The record still says 16 to 31 from the read. Registers outside that range can turn to 1, 2,
    // 3 only if the arguments decide what is written.
    Write_Palette(0, 255, &p);
    for (int r = 0; r < 256; ++r) {
        SCOPED_TRACE(r);
        if (r >= 16 && r <= 31)
            EXPECT_EQ(dac(r), pc::vga_default_palette()[r]);
        else
            EXPECT_EQ(dac(r), (pc::DacColor{1, 2, 3}));
    }
}

}  // namespace
