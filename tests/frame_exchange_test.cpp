// The hand-over of frames to the window: the latest complete frame at each vertical sync, a
// content version that moves only when the picture changes, the hidden mode Z page scanned out
// without touching the machine, and the counts that --stats prints.

#include <gtest/gtest.h>

#include "orbilo/dos.h"
#include "window/frame_exchange.h"
#include "machine_fixture.h"
#include "vga/vga.h"

namespace {

struct FrameExchangeTest : MachineTest {
    FrameExchangeTest() { machine.add_frame_listener(&exchange); }
    ~FrameExchangeTest() override { machine.remove_frame_listener(&exchange); }

    // Mode 13h unchained into 320 x 400 with two pages, as the library's mode Z does it.
    static void enter_mode_z()
    {
        set_mode(0x13);
        const auto change = [](std::uint16_t index_port, std::uint8_t index, std::uint8_t and_mask, std::uint8_t or_mask) {
            outp(index_port, index);
            const std::uint8_t value = inp(static_cast<std::uint16_t>(index_port + 1));
            outp(static_cast<std::uint16_t>(index_port + 1), static_cast<std::uint8_t>((value & and_mask) | or_mask));
        };
        change(pc::CrtcIndexPort, pc::CrtcMaximumScanLine, 0xF0, 0);
        change(pc::CrtcIndexPort, pc::CrtcUnderlineLocation, 0xBF, 0);
        change(pc::CrtcIndexPort, pc::CrtcModeControl, 0xFF, 0x40);
        change(pc::GraphicsIndexPort, pc::GcGraphicsMode, 0xEF, 0);
        change(pc::GraphicsIndexPort, pc::GcMiscellaneous, 0xFD, 0);
        change(pc::SequencerIndexPort, pc::SeqMemoryMode, 0xF7, 0x04);
    }
    static void plot_z(int x, int y, std::uint16_t page_offset, std::uint8_t colour)
    {
        outpw(pc::SequencerIndexPort, static_cast<std::uint16_t>(((1 << (x & 3)) << 8) | pc::SeqMapMask));
        far_ptr<unsigned char> vram = MK_FP<unsigned char>(0xA000, static_cast<std::uint16_t>(page_offset + y * 80 + x / 4));
        *vram = colour;
    }

    host::FrameExchange exchange;
};

TEST_F(FrameExchangeTest, GivesTheLatestFrameAndMovesTheContentOnlyWhenThePictureChanges)
{
    EXPECT_EQ(exchange.latest().serial, 0u);
    set_mode(0x13);
    delay(50);  // three or four vertical syncs
    const host::ExchangedFrame& first = exchange.latest();
    EXPECT_EQ(first.serial, exchange.published());
    EXPECT_GE(first.serial, 3u);
    EXPECT_EQ(first.picture.kind, pc::PictureKind::mode_13h);
    const std::uint64_t serial = first.serial;
    const std::uint64_t content = first.content;

    delay(30);  // nothing drawn: new frames, same content
    const host::ExchangedFrame& same = exchange.latest();
    EXPECT_GT(same.serial, serial);
    EXPECT_EQ(same.content, content);
    EXPECT_EQ(&exchange.latest(), &same);  // no new frame: the same slot again

    far_ptr<unsigned char> screen = MK_FP<unsigned char>(0xA000, 0);
    screen[100 * 320 + 160] = 15;
    delay(20);
    const host::ExchangedFrame& changed = exchange.latest();
    EXPECT_NE(changed.content, content);
    EXPECT_EQ(changed.picture.indexes[100 * 320 + 160], 15);
}

TEST_F(FrameExchangeTest, HiddenPageIsTheOtherModeZPageAndLeavesTheMachineAlone)
{
    enter_mode_z();
    plot_z(10, 20, 0x8000, 42);  // page 1, not shown
    plot_z(10, 20, 0x0000, 7);   // page 0, shown
    exchange.want_hidden_page(true);
    const std::uint8_t map_mask = machine.vga().sequencer()[pc::SeqMapMask];
    machine.start_port_log();
    delay(20);
    const host::ExchangedFrame& frame = exchange.latest();
    ASSERT_EQ(frame.picture.kind, pc::PictureKind::mode_z);
    ASSERT_TRUE(frame.has_hidden_page);
    EXPECT_EQ(frame.picture.indexes[20 * 320 + 10], 7);
    EXPECT_EQ(frame.hidden_page.indexes[20 * 320 + 10], 42);
    EXPECT_EQ(frame.hidden_page.width, 320);
    EXPECT_EQ(frame.hidden_page.height, 400);
    EXPECT_TRUE(machine.port_log().empty());
    EXPECT_EQ(machine.vga().sequencer()[pc::SeqMapMask], map_mask);
    EXPECT_EQ(machine.vga().start_address(), 0);

    // Showing page 1 makes page 0 the hidden one.
    outp(pc::CrtcIndexPort, pc::CrtcStartAddressLow), outp(pc::CrtcDataPort, 0x00);
    outp(pc::CrtcIndexPort, pc::CrtcStartAddressHigh), outp(pc::CrtcDataPort, 0x80);
    delay(20);
    const host::ExchangedFrame& swapped = exchange.latest();
    EXPECT_EQ(swapped.picture.indexes[20 * 320 + 10], 42);
    EXPECT_EQ(swapped.hidden_page.indexes[20 * 320 + 10], 7);

    // Outside mode Z there is no second page to show.
    set_mode(0x13);
    delay(20);
    EXPECT_FALSE(exchange.latest().has_hidden_page);
}

TEST(PresentationStats, CountsShownRepeatedAndSkippedFrames)
{
    host::PresentationStats stats;
    for (std::uint64_t serial : {0, 1, 1, 3, 4, 4, 4, 7})  // 0: nothing published yet
        stats.host_frame(serial);
    EXPECT_EQ(stats.shown(), 4u);        // 1, 3, 4, 7
    EXPECT_EQ(stats.shown_twice(), 3u);  // the host frames that showed 1 and 4 again
    EXPECT_EQ(stats.never_shown(8), 4u);  // 2, 5, 6, 8
    EXPECT_NE(stats.summary(8, 60).find("4 shown, 3 shown twice, 4 never shown"), std::string::npos);
}

}  // namespace
