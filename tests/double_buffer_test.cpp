// The double buffer: creation and its failures, fill, display, the word copy, and the pixel and
// text routines that draw into it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_fixture.h"

namespace {

// The exact console text of a failed creation, leading newline included. It is compared with the
// whole transcript, so a second message or other output fails too.
const std::string FailureMessage = "\nCouldn't allocate double buffer.";

// Takes every block the far heap can still give.
void exhaust(pc::FarHeap& heap)
{
    // Asking for the largest block each time also drains a heap that is split into pieces. A
    // failed assertion here leaves only this helper, not the test that called it.
    while (heap.largest_free_block() > 0)
        ASSERT_TRUE(heap.allocate(heap.largest_free_block()));
}

// A second machine, bound while it lives, for cases that each need an unused heap and console.
struct FreshMachine {
    // Declared before the binding, so it is built first and destroyed last: the binding never
    // outlives the machine it refers to.
    pc::Machine machine;
    pc::MachineBinding binding{machine};
};

struct DoubleBufferTest : LibraryTest {
    DoubleBufferTest() { SGM(0x13); }

    // Reads by physical address instead of through Read_Pixel_DB, so the drawing routines are not
    // checked against themselves. Needs an existing double buffer.
    std::uint8_t db(std::uint16_t offset) const { return ram(double_buffer.linear() + offset); }

};

TEST_F(DoubleBufferTest, CreationSizesTheBlockWithASpareRowThatIsNotCleared)
{
    // The block holds (rows + 1) x 320 bytes, the size in words counts rows x 160 without the
    // spare row. For 200 rows that is 201 x 320 = 64,320 bytes and 32,000 words.
    struct Case {
        std::int16_t rows;
        std::uint32_t block_bytes;
        std::uint16_t size_words;
    };
    // 203 rows is the largest: its block and spare row, 65,280 bytes, still fit one segment.
    for (const Case c : {Case{200, 64320, 32000}, Case{100, 32320, 16000}, Case{203, 65280, 32480}, Case{1, 640, 160}}) {
        SCOPED_TRACE(c.rows);
        // Leave old bytes where the block will be.
        far_ptr<unsigned char> old = (far_ptr<unsigned char>)farmalloc(c.block_bytes);
        _fmemset(old, 0xAB, c.block_bytes);
        farfree(old);

        ASSERT_EQ(Create_Double_Buffer(c.rows), 1);
        // The creation must have reused the freed block. Elsewhere the 0xAB bytes expected in the
        // spare row would not be there, and the zeros of the frame would prove nothing.
        ASSERT_EQ(double_buffer, old);
        EXPECT_EQ(machine.heap().block_bytes(double_buffer), c.block_bytes);
        EXPECT_EQ(double_buffer_height, static_cast<std::uint16_t>(c.rows));
        EXPECT_EQ(double_buffer_size, c.size_words);
        // For 203 rows the frame ends at 64,960 and the spare row at 65,280, so the 16-bit casts
        // below lose nothing.
        const std::uint32_t frame = c.size_words * 2u;
        for (std::uint32_t i = 0; i < frame; ++i)
            ASSERT_EQ(db(static_cast<std::uint16_t>(i)), 0) << "frame byte " << i;
        for (std::uint32_t i = frame; i < c.block_bytes; ++i)
            ASSERT_EQ(db(static_cast<std::uint16_t>(i)), 0xAB) << "spare byte " << i;
        Delete_Double_Buffer();
    }
    EXPECT_TRUE(machine.console().transcript().empty());
}

TEST_F(DoubleBufferTest, FillAndDisplayTouchTheFrameRowsOnly)
{
    Fill_Screen(7);
    video_buffer[64000] = 0x5A;  // past the shown screen
    ASSERT_EQ(Create_Double_Buffer(100), 1);
    // In a buffer of 100 rows the spare row starts at byte 100 x 320 = 32,000. Marking it shows
    // whether the fill runs past the frame.
    for (std::uint16_t i = 0; i < 320; ++i)
        double_buffer[32000 + i] = 0x99;

    // Only the low byte, 0x34, may be stored. A fill that wrote the whole word would leave 0x12 in
    // every second byte.
    Fill_Double_Buffer(0x1234);
    for (std::uint32_t i = 0; i < 32320; ++i)
        ASSERT_EQ(db(static_cast<std::uint16_t>(i)), i < 32000 ? 0x34 : 0x99) << "byte " << i;

    // The second argument is the screen row where the buffer's top row goes: 100 rows from row 50
    // cover rows 50 to 149, and the 7s above and below must stay.
    Display_Double_Buffer(double_buffer, 50);
    for (std::uint32_t i = 0; i < 64000; ++i) {
        const std::uint32_t row = i / 320;
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), row >= 50 && row < 150 ? 0x34 : 7) << "row " << row;
    }
    EXPECT_EQ(window(64000), 0x5A);
}

TEST_F(DoubleBufferTest, DisplayBeforeAnyCreationCopiesAWholeFrameOfTheGivenBlock)
{
    // Two bytes longer than a frame, so a copy that ran one word too far would put this block's
    // byte 64,000, which is 1, over the 0x5A marker.
    far_ptr<unsigned char> frame = (far_ptr<unsigned char>)farmalloc(64002);
    for (std::uint32_t i = 0; i < 64002; ++i)
        frame[i] = static_cast<unsigned char>(i * 7 + 1);
    video_buffer[64000] = 0x5A;

    // No creation has run, so the length can only come from the initial sizes, 200 rows and 32,000
    // words.
    Display_Double_Buffer(frame, 0);
    for (std::uint32_t i = 0; i < 64000; ++i)
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), static_cast<std::uint8_t>(i * 7 + 1)) << "byte " << i;
    EXPECT_EQ(window(64000), 0x5A);
    farfree(frame);
}

TEST_F(DoubleBufferTest, AFailedCreationReportsAndKeepsTheSizes)
{
    // The last case asks for 205 x 320 = 65,600 bytes with its spare row. Cut to 16 bits that
    // would be 64, a request the heap could easily meet.
    struct Case {
        const char* what;
        std::int16_t rows;
        bool exhaust;
    };
    const Case cases[] = {
        {"far heap exhausted", 200, true},
        {"no rows", 0, false},
        {"negative rows", -5, false},
        {"204 rows: the 16-bit size no longer fits", 204, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshMachine fresh;  // its own heap and console
        // An earlier buffer of 100 rows, deleted: its sizes must survive the failure.
        ASSERT_EQ(Create_Double_Buffer(100), 1);
        Delete_Double_Buffer();
        if (c.exhaust)
            exhaust(fresh.machine.heap());
        // Counted after the heap is exhausted, so the filler blocks are included and only a block
        // kept by the failed creation would change it.
        const std::size_t blocks = fresh.machine.heap().blocks_in_use();

        EXPECT_EQ(Create_Double_Buffer(c.rows), 0);
        EXPECT_EQ(double_buffer, nullptr);
        EXPECT_EQ(double_buffer_height, 100);
        EXPECT_EQ(double_buffer_size, 16000);
        EXPECT_EQ(fresh.machine.heap().blocks_in_use(), blocks);
        EXPECT_EQ(fresh.machine.console().transcript(), FailureMessage);
        // Runs while the fresh machine is still bound. It also takes the sizes back from 100 rows
        // to the initial 200, which the check after the loop expects.
        reset_library_globals();
    }
    // And with no creation before, the initial sizes stay.
    exhaust(machine.heap());
    EXPECT_EQ(Create_Double_Buffer(200), 0);
    EXPECT_EQ(double_buffer_height, 200);
    EXPECT_EQ(double_buffer_size, 32000);
    EXPECT_EQ(machine.console().transcript(), FailureMessage);
}

TEST_F(DoubleBufferTest, PixelsAtTheCornersAndReadsNeverNegative)
{
    ASSERT_EQ(Create_Double_Buffer(200), 1);
    // The colour is wider than a byte; 0xFF is stored. Read back through a signed char it would be
    // -1, and the 0x80 below would be -128.
    Write_Pixel_DB(0, 0, 0x1FF);
    Write_Pixel_DB(319, 199, 0x80);
    Write_Pixel_DB(5, 3, 0x42);
    EXPECT_EQ(db(0), 0xFF);
    EXPECT_EQ(db(63999), 0x80);
    EXPECT_EQ(db(3 * 320 + 5), 0x42);
    EXPECT_EQ(Read_Pixel_DB(0, 0), 255);
    EXPECT_EQ(Read_Pixel_DB(319, 199), 128);
    EXPECT_EQ(Read_Pixel_DB(5, 3), 0x42);
    EXPECT_EQ(Read_Pixel_DB(1, 0), 0);
}

TEST_F(DoubleBufferTest, TextMatchesTheScreenRoutinesByteForByte)
{
    ASSERT_EQ(Create_Double_Buffer(200), 1);
    // Code 0 is left out because it would end the C string.
    std::string all_codes;
    for (int code = 1; code < 256; ++code)
        all_codes += static_cast<char>(code);
    for (std::int16_t transparent : {0, 1}) {
        SCOPED_TRACE(transparent);
        // Both targets start from the same background, so a pixel that one routine draws and the
        // other leaves alone shows up as a difference.
        Fill_Screen(0x21);
        Fill_Double_Buffer(0x21);
        // Strings wrap from the right edge into the rows below, as the screen routines let them.
        Print_String(10, 20, 14, all_codes.c_str(), transparent);
        Print_String_DB(10, 20, 14, all_codes.c_str(), transparent);
        Print_String(3, 150, 0x1234, "Mixed Case 0123!", transparent);
        Print_String_DB(3, 150, 0x1234, "Mixed Case 0123!", transparent);
        Print_String(50, 190, 9, "", transparent);
        Print_String_DB(50, 190, 9, "", transparent);
        Print_Char(311, 192, 'Q', 12, transparent);
        Print_Char_DB(311, 192, 'Q', 12, transparent);

        // Differences are counted rather than asserted one by one, so a mismatch gives one failure
        // and not thousands.
        int differences = 0;
        int inked = 0;
        for (std::uint16_t i = 0; i < 64000; ++i) {
            differences += window(i) != db(i);
            inked += db(i) != 0x21;
        }
        EXPECT_EQ(differences, 0);
        // Guards against a hollow match: two routines that drew nothing would also agree.
        EXPECT_GT(inked, 1000);
    }
}

TEST_F(DoubleBufferTest, FwordcpyCopiesExactlyTheWordsAsked)
{
    far_ptr<unsigned char> source = (far_ptr<unsigned char>)farmalloc(16);
    far_ptr<unsigned char> destination = (far_ptr<unsigned char>)farmalloc(16);
    // Counts are in words: 3 words copy bytes 0 to 5. The 0xEE filler does not occur in the
    // source, whose bytes run from 1 to 16, so one byte too many is noticed.
    for (std::int16_t words : {0, 1, 3}) {
        SCOPED_TRACE(words);
        for (int i = 0; i < 16; ++i) {
            source[i] = static_cast<unsigned char>(i + 1);
            destination[i] = 0xEE;
        }
        fwordcpy(destination, source, words);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(static_cast<int>(destination[i]), i < words * 2 ? i + 1 : 0xEE) << "byte " << i;
    }
}

TEST_F(DoubleBufferTest, DeleteTwiceFreesOnce)
{
    const std::size_t blocks = machine.heap().blocks_in_use();
    ASSERT_EQ(Create_Double_Buffer(120), 1);
    Delete_Double_Buffer();
    EXPECT_EQ(double_buffer, nullptr);
    EXPECT_EQ(machine.heap().blocks_in_use(), blocks);
    // A block that reuses the place must survive a second delete.
    far_ptr<void> other = farmalloc(100);
    Delete_Double_Buffer();
    EXPECT_EQ(machine.heap().block_bytes(other), 100u);
    EXPECT_EQ(machine.heap().bad_releases(), 0u);
    // Deleting drops the block but not the sizes: 120 rows, 120 x 160 = 19,200 words.
    EXPECT_EQ(double_buffer_height, 120);
    EXPECT_EQ(double_buffer_size, 19200);
}

TEST_F(DoubleBufferTest, WithoutABufferTheDrawingRoutinesLeaveLowMemoryAlone)
{
    // The interrupt vectors, where a null far pointer points.
    far_ptr<unsigned char> vectors = MK_FP<unsigned char>(0x0000, 0x0000);
    // A pattern that changes from byte to byte, so stray stores stand out. Pixel (1, 1) of a null
    // buffer would be byte 321, inside these 1,024 bytes.
    for (std::uint16_t i = 0; i < 1024; ++i)
        vectors[i] = static_cast<unsigned char>(i ^ 0x5A);

    Fill_Double_Buffer(3);
    Write_Pixel_DB(1, 1, 3);
    Print_String_DB(0, 0, 3, "AB", 0);
    // Byte 0 holds 0x5A here, so a result of 0 means that the read did not go through the null
    // pointer.
    EXPECT_EQ(Read_Pixel_DB(0, 0), 0);
    for (std::uint16_t i = 0; i < 1024; ++i)
        ASSERT_EQ(ram(i), static_cast<std::uint8_t>(i ^ 0x5A)) << "byte " << i;
}

}  // namespace
