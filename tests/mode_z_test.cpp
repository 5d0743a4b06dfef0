// Mode Z: the register changes of the switch, the fills of both pages, the page selections, the
// pixel write, and what the emulated adapter shows after them.

#include <gtest/gtest.h>

#include <vector>

#include "library_fixture.h"

namespace {

using pc::PortAccess;

// Both pages are offsets into the A000h window, and one offset addresses a byte in each of the
// four planes.
constexpr std::uint16_t Page0 = 0x0000;
constexpr std::uint16_t Page1 = 0x8000;
// The size of a page in one plane: 400 rows of 80 bytes. Pages start 32768 bytes apart, which
// leaves a gap of 768 bytes after each one.
constexpr std::uint16_t PageBytes = 32000;

struct ModeZTest : LibraryTest {

    // The first plane offset of [first, first + count) where some plane differs from value, or -1.
    long first_mismatch(std::uint16_t first, std::uint32_t count, std::uint8_t value) const
    {
        // An offset passes only if all four planes hold the value there, so a fill that missed a
        // single plane is found. The result is wider than 16 bits so that -1 cannot be mistaken
        // for offset FFFFh.
        for (std::uint32_t i = 0; i < count; ++i)
            for (unsigned plane = 0; plane < 4; ++plane)
                if (machine.vga().plane_byte(plane, static_cast<std::uint16_t>(first + i)) != value)
                    return static_cast<long>(first + i);
        return -1;
    }

    // Keeps the order of the writes and drops the reads, for tests where it does not matter
    // whether a routine reads a register back first.
    std::vector<PortAccess> port_writes() const
    {
        std::vector<PortAccess> writes;
        for (const PortAccess& access : machine.port_log())
            if (access.write)
                writes.push_back(access);
        return writes;
    }
};

// The last field marks the direction, true for a write. Together with its counterpart below it
// lets expected logs read as a sequence of port instructions.
PortAccess out(std::uint16_t port, std::uint8_t value) { return {port, value, true}; }
PortAccess in(std::uint16_t port, std::uint8_t value) { return {port, value, false}; }

// A row with a read selects a register, reads it and writes it back with one field changed: 0Eh
// becomes 06h when bit 3 is cleared, and A3h becomes E3h when bit 6 is set. Two rows write back
// the value they read, since mode 13h already has those bits clear, yet the writes must still
// appear in the log.
TEST_F(ModeZTest, SetModeZReprogramsModeThirteenByReadModifyWriteInOrder)
{
    machine.start_port_log();
    Set_Mode_Z();

    // Mode 13h's values read back and changed one bit field at a time, the rest kept.
    const std::vector<PortAccess> expected = {
        out(0x3D4, 0x09), in(0x3D5, 0x41), out(0x3D5, 0x40),  // maximum scan line: 0
        out(0x3D4, 0x14), in(0x3D5, 0x40), out(0x3D5, 0x00),  // doubleword off
        out(0x3D4, 0x17), in(0x3D5, 0xA3), out(0x3D5, 0xE3),  // byte mode on
        out(0x3CE, 0x05), in(0x3CF, 0x40), out(0x3CF, 0x40),  // host odd/even off
        out(0x3CE, 0x06), in(0x3CF, 0x05), out(0x3CF, 0x05),  // chain odd/even off
        out(0x3C4, 0x04), in(0x3C5, 0x0E), out(0x3C5, 0x06),  // chain-4 off, odd/even disabled
        out(0x3C4, 0x02), out(0x3C5, 0x0F),                   // all planes
    };
    EXPECT_EQ(machine.port_log(), expected);

    // The log proves what was sent and these checks prove what the adapter kept. The masks pick
    // out the bits that matter to the mode.
    const pc::Vga& vga = machine.vga();
    EXPECT_EQ(vga.crtc()[0x09] & 0x0F, 0);
    EXPECT_EQ(vga.crtc()[0x14] & 0x40, 0);
    EXPECT_EQ(vga.crtc()[0x17] & 0x40, 0x40);
    EXPECT_EQ(vga.graphics()[0x05] & 0x10, 0);
    EXPECT_EQ(vga.graphics()[0x06] & 0x02, 0);
    EXPECT_EQ(vga.sequencer()[0x04] & 0x0C, 0x04);
    EXPECT_EQ(vga.sequencer()[0x02], 0x0F);
    EXPECT_EQ(vga.start_address(), 0x0000);
    EXPECT_EQ(video_buffer, MK_FP<unsigned char>(0xA000, 0x0000));

    // The picture is derived from the registers. A maximum scan line of 0 shows each row once
    // instead of twice, which turns the 200 rows of mode 13h into 400.
    const pc::Picture picture = machine.scan_out();
    EXPECT_EQ(picture.kind, pc::PictureKind::mode_z);
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 400);
}

TEST_F(ModeZTest, SetModeZClearsTheWorkingPageOnly)
{
    // Both pages are given visible contents first, and page 0 is made the working page again
    // before the second mode set.
    Set_Mode_Z();
    Fill_Screen_Z(0x55);
    Set_Working_Page_Mode_Z(1);
    Fill_Screen_Z(0x66);
    Set_Working_Page_Mode_Z(0);

    Set_Mode_Z();
    // This scan includes the offsets that are not multiples of 4, so page 0 must have been cleared
    // by more than the BIOS.
    EXPECT_EQ(first_mismatch(Page0, PageBytes, 0x00), -1);
    // The BIOS clear reaches only the offsets chain-4 uses (multiples of 4); page 1 keeps the rest.
    EXPECT_EQ(machine.vga().plane_byte(2, Page1 + 0), 0x00);
    for (unsigned plane = 0; plane < 4; ++plane)
        EXPECT_EQ(machine.vga().plane_byte(plane, Page1 + 1), 0x66) << "plane " << plane;
}

// The Map Mask is deliberately left at one plane before the fill. Unless Fill_Screen_Z sets it to
// 0Fh itself, three planes would keep their old bytes. The colour 1234h also shows that the low
// byte, 34h, is what gets stored.
TEST_F(ModeZTest, FillScreenZFillsEveryPlaneOfTheWorkingPageAndNothingElse)
{
    Set_Mode_Z();
    Set_Working_Page_Mode_Z(1);
    Fill_Screen_Z(0x77);
    Set_Working_Page_Mode_Z(0);
    Write_Pixel_Z(1, 0, 9);  // leaves the Map Mask at plane 1 alone

    machine.start_port_log();
    Fill_Screen_Z(0x1234);
    EXPECT_EQ(port_writes(), (std::vector<PortAccess>{out(0x3C4, 0x02), out(0x3C5, 0x0F)}));
    EXPECT_EQ(machine.vga().sequencer()[0x02], 0x0F);
    EXPECT_EQ(first_mismatch(Page0, PageBytes, 0x34), -1);
    // The scan covers offsets 32000 to 32767, where a fill that ran past its 32000 bytes would
    // show first.
    EXPECT_EQ(first_mismatch(PageBytes, Page1 - PageBytes, 0x00), -1) << "the gap after page 0";
    EXPECT_EQ(first_mismatch(Page1, PageBytes, 0x77), -1) << "page 1";

    Set_Working_Page_Mode_Z(1);
    Fill_Screen_Z(0x5678);
    EXPECT_EQ(first_mismatch(Page1, PageBytes, 0x78), -1);
    EXPECT_EQ(first_mismatch(Page1 + PageBytes, 0x10000 - Page1 - PageBytes, 0x00), -1) << "the gap after page 1";
    EXPECT_EQ(first_mismatch(Page0, PageBytes, 0x34), -1) << "page 0";
}

// The two selections treat other page numbers differently. The visual one ignores 2 and -1,
// writing no port and keeping the start address, while the working one takes both as page 1.
TEST_F(ModeZTest, PageSelections)
{
    struct Case {
        const char* what;
        std::int16_t page;
        std::vector<PortAccess> writes;
        std::uint16_t start_after;  // from a start address of 8000h
        far_ptr<unsigned char> working;
    };
    const far_ptr<unsigned char> p0 = MK_FP<unsigned char>(0xA000, 0x0000);
    const far_ptr<unsigned char> p1 = MK_FP<unsigned char>(0xA000, 0x8000);
    const std::vector<Case> cases = {
        {"page 0", 0, {out(0x3D4, 0x0D), out(0x3D5, 0x00), out(0x3D4, 0x0C), out(0x3D5, 0x00)}, 0x0000, p0},
        {"page 1", 1, {out(0x3D4, 0x0D), out(0x3D5, 0x00), out(0x3D4, 0x0C), out(0x3D5, 0x80)}, 0x8000, p1},
        {"page 2", 2, {}, 0x8000, p1},
        {"page -1", -1, {}, 0x8000, p1},
    };
    Set_Mode_Z();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Register 0Ch is the high byte of the start address, so this puts it at 8000h. A refused
        // page can then be told from a switch to page 0.
        outpw(0x3D4, 0x800C);
        // The working page begins on the other side from the expected result, so a selection that
        // did nothing would fail.
        Set_Working_Page_Mode_Z(c.page == 0 ? 1 : 0);
        machine.start_port_log();
        Set_Visual_Page_Mode_Z(c.page);
        EXPECT_EQ(machine.port_log(), c.writes);
        EXPECT_EQ(machine.vga().start_address(), c.start_after);

        machine.start_port_log();
        Set_Working_Page_Mode_Z(c.page);
        // Choosing where to draw changes video_buffer alone; the adapter is not told.
        EXPECT_TRUE(machine.port_log().empty());
        EXPECT_EQ(video_buffer, c.working);
    }
    // Back on page 0, the mode 13h routines draw from A000:0000 again.
    Set_Working_Page_Mode_Z(1);
    Set_Working_Page_Mode_Z(0);
    // With chain-4 off the mode 13h routine's address 3 is plane offset 3, not plane 3 at offset
    // 0.
    Write_Pixel(3, 0, 0x21, 0);
    EXPECT_EQ(machine.vga().plane_byte(1, 3), 0x21);  // every plane took it: the mask is 0Fh
    EXPECT_EQ(machine.vga().plane_byte(1, Page1 + 3), 0x00);
}

TEST_F(ModeZTest, TheShownPageChangesAtTheNextVerticalSync)
{
    Set_Mode_Z();
    Fill_Screen_Z(0x11);
    Set_Working_Page_Mode_Z(1);
    Fill_Screen_Z(0x22);
    Write_Pixel_Z(1, 0, 0x31);
    Write_Pixel_Z(319, 399, 0x33);
    // One sync passes first, so that the picture being shown is page 0 before the switch is tried.
    Wait_For_Vertical_Retrace();

    // Scans the picture out anew at every call, so two calls around a register write can be
    // compared.
    const auto shown = [&](int x, int y) { return machine.scan_out().indexes.at(y * 320 + x); };
    EXPECT_EQ(shown(1, 0), 0x11);
    Set_Visual_Page_Mode_Z(1);
    EXPECT_EQ(shown(1, 0), 0x11) << "the start address is taken at vertical sync, not at the write";

    // The count must rise by exactly one: the new page appears at the very next sync and the wait
    // does not skip a frame.
    const std::int64_t frames = machine.frames_synced();
    Wait_For_Vertical_Retrace();
    EXPECT_EQ(machine.frames_synced(), frames + 1);
    const pc::Picture picture = machine.scan_out();
    EXPECT_EQ(picture.indexes.at(0), 0x22);
    // The neighbours of both marked pixels are checked too, since a write that reached more than
    // one plane would colour them as well.
    EXPECT_EQ(picture.indexes.at(1), 0x31);
    EXPECT_EQ(picture.indexes.at(2), 0x22);
    EXPECT_EQ(picture.indexes.at(399 * 320 + 319), 0x33);
    EXPECT_EQ(picture.indexes.at(399 * 320 + 318), 0x22);
}

TEST_F(ModeZTest, WritePixelZSelectsOnePlaneAndStoresTheLowByte)
{
    struct Case {
        const char* what;
        bool page_1;
        std::int16_t x, y, color;
        std::uint8_t mask;
        std::uint16_t offset;
    };
    // The mask is 1 shifted left by x AND 3, and the offset is y * 80 + x / 4. For (6, 2) that
    // gives plane 2, mask 04h and offset 160 + 1 = 161.
    const Case cases[] = {
        {"(0, 0)", false, 0, 0, 0x41, 0x01, 0},
        {"(1, 0)", false, 1, 0, 0x42, 0x02, 0},
        {"(3, 0)", false, 3, 0, 0x43, 0x08, 0},
        {"(4, 0)", false, 4, 0, 0x44, 0x01, 1},
        {"(319, 399): the last pixel of a 400-row page", false, 319, 399, 0x45, 0x08, 31999},
        {"colour 1234h", false, 6, 2, 0x1234, 0x04, 161},
        {"colour 1234h at (2, 1): a row is 80 bytes", false, 2, 1, 0x1234, 0x04, 80},
        {"(0, 0) on page 1", true, 0, 0, 0x46, 0x01, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the mode again clears the byte under test, so the three planes that were not
        // selected must read 0 in each case.
        Set_Mode_Z();
        Set_Working_Page_Mode_Z(c.page_1 ? 1 : 0);
        machine.start_port_log();
        Write_Pixel_Z(c.x, c.y, c.color);
        EXPECT_EQ(port_writes(), (std::vector<PortAccess>{out(0x3C4, 0x02), out(0x3C5, c.mask)}));
        EXPECT_EQ(machine.vga().sequencer()[0x02], c.mask) << "the Map Mask is left at the pixel's plane";
        const unsigned plane = static_cast<unsigned>(c.x & 3);
        for (unsigned p = 0; p < 4; ++p)
            EXPECT_EQ(machine.vga().plane_byte(p, c.offset), p == plane ? (c.color & 0xFF) : 0) << "plane " << p;
        // The next case starts with page 0 as the working page again.
        Set_Working_Page_Mode_Z(0);
    }
}

TEST_F(ModeZTest, BlockFillsFollowTheMapMaskAtAnyAlignment)
{
    struct Case {
        const char* what;
        std::uint8_t mask;
        std::uint16_t first;
        std::uint16_t count;
    };
    // The rows mix odd starts and odd lengths, so a fill done in wider units needs single bytes at
    // its ends. From 0FFEh, two bytes lie before the page edge and nine after it.
    const Case cases[] = {
        {"all planes, ragged at both ends", 0x0F, 3, 7},
        {"all planes, across a 4 KB page", 0x0F, 0x0FFE, 11},
        {"planes 0 and 2", 0x05, 1, 9},
        {"no plane", 0x00, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set_Mode_Z();
        // The low byte selects register 02h and the high byte is its value: mask 05h is sent as
        // 0502h. This must follow the mode set, which leaves the mask at 0Fh.
        outpw(0x3C4, static_cast<std::uint16_t>((c.mask << 8) | 0x02));
        _fmemset(video_buffer + c.first, 0xC3, c.count);
        // The range is one byte longer than the fill at both ends. When the fill starts at 0,
        // offset -1 becomes FFFFh, the last byte of the window, which must be untouched too.
        for (int offset = c.first - 1; offset <= c.first + c.count; ++offset) {
            const bool inside = offset >= c.first && offset < c.first + c.count;
            for (unsigned plane = 0; plane < 4; ++plane)
                EXPECT_EQ(machine.vga().plane_byte(plane, static_cast<std::uint16_t>(offset)),
                          inside && (c.mask >> plane & 1) ? 0xC3 : 0x00)
                    << "offset " << offset << " plane " << plane;
        }
    }
}

TEST_F(ModeZTest, AModeThirteenPictureShowsScatteredAfterLeavingChainFour)
{
    SGM(0x13);
    // Eight mode 13h pixels in the half of the window that becomes page 1.
    for (std::uint16_t i = 0; i < 8; ++i)
        video_buffer[Page1 + i] = static_cast<unsigned char>(i + 1);
    // Mode Z's register values, without the mode set that would clear the picture.
    outpw(0x3D4, 0x4009);
    // Each word carries a register number in its low byte and the value in its high byte, so E317h
    // puts E3h into register 17h.
    outpw(0x3D4, 0x0014);
    outpw(0x3D4, 0xE317);
    outpw(0x3C4, 0x0604);
    // The picture was stored from 8000h on, so that page has to be shown, and the start address
    // takes effect at the sync awaited next.
    Set_Visual_Page_Mode_Z(1);
    Wait_For_Vertical_Retrace();

    // Chain-4 put address A at plane A AND 3, offset A AND NOT 3: pixels 4 to 7 went to offset 4,
    // which mode Z shows as pixels 16 to 19.
    const pc::Picture picture = machine.scan_out();
    // Twenty pixels cover plane offsets 0 to 4. Offsets 1 to 3 were never written under chain-4,
    // which is why pixels 4 to 15 are 0.
    const std::vector<std::uint8_t> row(picture.indexes.begin(), picture.indexes.begin() + 20);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8}));

    // A CPU read in unchained mode comes from the plane Read Map Select names.
    for (std::uint8_t plane = 0; plane < 4; ++plane) {
        SCOPED_TRACE(plane);
        // The plane goes in the high byte, so plane 3 is sent as 0304h. Reading offset 4 then
        // gives 8, the pixel stored at chained address 7.
        outpw(0x3CE, static_cast<std::uint16_t>((plane << 8) | 0x04));
        EXPECT_EQ(static_cast<int>(page_1_buffer[4]), plane + 5);
        EXPECT_EQ(static_cast<int>(page_1_buffer[0]), plane + 1);
    }
}

}  // namespace
