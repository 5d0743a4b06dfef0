// Bitmaps and layers: block sizes in 16-bit arithmetic and the failures they cause, get and put,
// transparency, building a layer, and drawing it with the wrap at its right edge.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "orbilo/libs.h"
#include "machine_fixture.h"

namespace {

constexpr int Width = 320;
constexpr int Rows = 200;

// Scrambled enough that a row or column read from the wrong place (by 256 columns included)
// shows up in a few bytes.
std::uint8_t pattern(int x, int y, int seed)
{
    // The sum stays far inside an int for the coordinates and seeds used here (about 29 million at
    // most), so the cast is exact; the later multiplication wraps, which is defined for unsigned.
    // The result can be 0, which the transparent calls treat as a hole.
    std::uint32_t v = static_cast<std::uint32_t>(x * 7919 + y * 104729 + seed * 1299709);
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return static_cast<std::uint8_t>(v);
}

struct LayerTest : MachineTest {
    // Buffers of 320 x 200 bytes in 320-byte rows, from the far heap.
    far_ptr<unsigned char> make_buffer()
    {
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
        // The tests leave the block unfreed; each test gets its own fixture and machine.
        far_ptr<unsigned char> block = (far_ptr<unsigned char>)farmalloc(Width * Rows);
        EXPECT_TRUE(block);
        return block;
    }
    void fill(far_ptr<unsigned char> buffer, int seed)
    {
        for (int y = 0; y < Rows; y++)
            for (int x = 0; x < Width; x++)
                buffer[y * Width + x] = pattern(x, y, seed);
    }
    std::uint8_t at(far_ptr<unsigned char> buffer, int x, int y) const
    {
        // Reading by linear address keeps the check independent of the far-pointer arithmetic that
        // the library calls go through. The last byte of a buffer is at 199 * 320 + 319 = 63,999.
        return ram(buffer.linear() + static_cast<std::uint32_t>(y * Width + x));
    }
    std::uint8_t layer_at(const layer& l, int c, int r) const
    {
        // The layer's own width is the row stride, so it must be the width the block was built
        // with. The column is not wrapped here; callers reduce it first.
        return ram(l.buffer.linear() + static_cast<std::uint32_t>(r * l.width + c));
    }
};

TEST_F(LayerTest, BlockSizesAreSixteenBitSigned)
{
    struct Case {
        const char* what;
        bool is_layer;
        std::int16_t width, height;
        std::int16_t result;
        std::uint32_t bytes;  // requested from the heap on success
    };
    // A bitmap asks for width * height + 1 bytes and a layer for width * height + 2: 181 * 181 + 1
    // = 32,762 and 640 * 51 + 2 = 32,642, both under the signed limit of 32,767. A size that wraps
    // back to a small positive number must fail just like a negative one: 320 * 205 + 2 = 65,602,
    // less 65,536, is 66.
    const Case cases[] = {
        {"bitmap 100 x 100", false, 100, 100, 1, 10001},
        {"bitmap 181 x 181, the largest square", false, 181, 181, 1, 32762},
        {"bitmap 200 x 200: 40,001 is negative in 16 bits", false, 200, 200, 0, 0},
        {"bitmap 256 x 256: 65,537 wraps to 1", false, 256, 256, 0, 0},
        {"layer 640 x 50", true, 640, 50, 1, 32002},
        {"layer 640 x 51", true, 640, 51, 1, 32642},
        {"layer 320 x 102", true, 320, 102, 1, 32642},
        {"layer 320 x 103: 32,962 is negative in 16 bits", true, 320, 103, 0, 0},
        {"layer 320 x 205: 65,602 wraps to 66", true, 320, 205, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t blocks = machine.heap().blocks_in_use();
        bitmap b{};
        layer l{};
        // Marker values, none of them equal to a size in the table, so that a field the call
        // writes can be told from one it leaves alone.
        b.x = 3, b.y = 4, b.width = 5, b.height = 6;
        l.x = 3, l.y = 4, l.width = 5, l.height = 6;
        // The result is stored over whatever the record held, a null included.
        (c.is_layer ? l.buffer : b.buffer) = MK_FP<unsigned char>(0x1234, 0);

        const std::int16_t result = c.is_layer ? Layer_Create(&l, c.width, c.height)
                                               : Bitmap_Allocate(&b, c.width, c.height);
        const far_ptr<unsigned char> block = c.is_layer ? l.buffer : b.buffer;
        EXPECT_EQ(result, c.result);
        // A failed case has a null block, for which the heap is expected to report 0 bytes.
        EXPECT_EQ(machine.heap().block_bytes(block), c.bytes);
        EXPECT_EQ(bool(block), c.result == 1);
        EXPECT_EQ(machine.heap().blocks_in_use(), blocks + (c.result == 1 ? 1 : 0));
        // A bitmap's fields are the caller's; a layer takes its size only on success.
        EXPECT_EQ(b.width, 5);
        EXPECT_EQ(b.height, 6);
        EXPECT_EQ(l.x, 3);
        EXPECT_EQ(l.y, 4);
        if (c.is_layer) {
            EXPECT_EQ(l.width, c.result ? c.width : 5);
            EXPECT_EQ(l.height, c.result ? c.height : 6);
        }

        // Deleting clears the pointer, so a second delete frees nothing.
        Bitmap_Delete(&b);
        // Both records are deleted in each case, so the one that was not allocated also covers
        // deleting a null buffer.
        Layer_Delete(&l);
        Bitmap_Delete(&b);
        Layer_Delete(&l);
        EXPECT_EQ(machine.heap().blocks_in_use(), blocks);
        EXPECT_EQ(machine.heap().bad_releases(), 0u);
    }
}

TEST_F(LayerTest, BitmapGetThenPutRestoresTheArea)
{
    const far_ptr<unsigned char> screen = make_buffer();
    fill(screen, 1);
    bitmap b{};
    ASSERT_EQ(Bitmap_Allocate(&b, 50, 30), 1);
    // The size is set by hand because allocating leaves the bitmap's fields alone; it must match
    // the 50 x 30 asked for above, or the copy would not fit the block.
    b.x = 37, b.y = 21, b.width = 50, b.height = 30;
    Bitmap_Get(&b, screen);
    // Mismatches are counted and checked once, so a broken copy gives one failure instead of
    // thousands.
    int wrong = 0;
    for (int r = 0; r < 30; r++)
        for (int c = 0; c < 50; c++)
            if (ram(b.buffer.linear() + static_cast<std::uint32_t>(r * 50 + c)) != pattern(37 + c, 21 + r, 1))
                wrong++;
    EXPECT_EQ(wrong, 0);

    // Wiping the screen first means the area can come back only from the bitmap, and a byte
    // written outside it shows against the fill.
    _fmemset(screen, 0xAA, Width * Rows);
    Bitmap_Put(&b, screen, 0);
    wrong = 0;
    for (int y = 0; y < Rows; y++)
        for (int x = 0; x < Width; x++) {
            const bool inside = x >= 37 && x < 87 && y >= 21 && y < 51;
            if (at(screen, x, y) != (inside ? pattern(x, y, 1) : 0xAA))
                wrong++;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(LayerTest, TransparentBitmapPutKeepsTheBytesUnderZeros)
{
    const far_ptr<unsigned char> screen = make_buffer();
    _fmemset(screen, 0x55, Width * Rows);
    bitmap b{};
    ASSERT_EQ(Bitmap_Allocate(&b, 13, 5), 1);
    b.x = 300, b.y = 190, b.width = 13, b.height = 5;
    // Zeros lie on diagonals and down the whole of column 6. The other values are at most 12 * 16
    // + 4 = 196, so they fit a byte, and none equals the background: 0x55 would need column 5 in
    // row 5, and the rows end at 4.
    auto pixel = [](int c, int r) { return static_cast<std::uint8_t>((c + r) % 4 == 0 || c == 6 ? 0 : c * 16 + r); };
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 13; c++)
            b.buffer[r * 13 + c] = pixel(c, r);
    Bitmap_Put(&b, screen, 1);
    int wrong = 0;
    for (int y = 0; y < Rows; y++)
        for (int x = 0; x < Width; x++) {
            const bool inside = x >= 300 && x < 313 && y >= 190 && y < 195;
            const std::uint8_t ink = inside ? pixel(x - 300, y - 190) : 0;
            if (at(screen, x, y) != (ink ? ink : 0x55))
                wrong++;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(LayerTest, MissingBlocksAreNeverWrittenThrough)
{
    const far_ptr<unsigned char> screen = make_buffer();
    fill(screen, 2);
    bitmap b{};
    layer l{};
    ASSERT_EQ(Bitmap_Allocate(&b, 200, 200), 0);
    ASSERT_EQ(Layer_Create(&l, 320, 103), 0);
    // The sizes are made plausible again after the failed allocations, so that the null buffer is
    // what must stop the calls, not an empty area.
    b.width = 10, b.height = 10;
    l.width = 320, l.height = 10;
    // A null far pointer is linear address 0, where the interrupt vectors lie. A copy through it
    // would start in these 1,024 bytes.
    const std::vector<std::uint8_t> low = ram_bytes(0, 0x400);
    Bitmap_Get(&b, screen);
    Layer_Build(&l, 0, 0, screen, 0, 0, 320, 10);
    Bitmap_Put(&b, screen, 0);
    Layer_Draw(&l, 0, 0, screen, 0, 10, 0);
    ASSERT_EQ(first_ram_change(low), -1) << "the first linear address that changed";
    // Both the put and the draw would begin at this corner, so it shows whether either one copied
    // from the null block.
    EXPECT_EQ(at(screen, 0, 0), pattern(0, 0, 2));
}

// A width of 0 or less copies nothing (taken unsigned, -3 once copied 65,533 bytes a row).
TEST_F(LayerTest, WidthsOfZeroOrLessCopyNothing)
{
    const far_ptr<unsigned char> screen = make_buffer();
    fill(screen, 3);
    bitmap b{};
    layer l{};
    ASSERT_EQ(Bitmap_Allocate(&b, 10, 10), 1);
    ASSERT_EQ(Layer_Create(&l, 320, 10), 1);
    _fmemset(b.buffer, 0x5A, 101);
    _fmemset(l.buffer, 0x5A, 3202);
    // The snapshot runs from 0x20000 up to the video window at 0xA0000, well beyond the blocks
    // themselves, so a row that runs away is seen too. It is taken once, and each width is
    // compared with the same bytes.
    const std::vector<std::uint8_t> heap = ram_bytes(0x20000, 0x80000);
    // INT16_MIN is the edge case: it has no positive counterpart in 16 bits, and taken unsigned it
    // is 32,768.
    for (const std::int16_t width : {std::int16_t{0}, std::int16_t{-3}, std::int16_t{INT16_MIN}}) {
        SCOPED_TRACE(width);
        b.x = 5, b.y = 5, b.width = width, b.height = 5;
        Bitmap_Get(&b, screen);
        Bitmap_Put(&b, screen, 0);
        Bitmap_Put(&b, screen, 1);
        Layer_Build(&l, 0, 0, screen, 5, 5, width, 5);
        EXPECT_EQ(first_ram_change(heap, 0x20000), -1) << "the first linear address that changed";
    }
}

// One 640 x 50 layer built from two screens (left half and right half), one 320 x 50 layer, and
// the destination columns that each source column lands on.
struct LayerDrawTest : LayerTest {
    void SetUp() override
    {
        left = make_buffer();
        right = make_buffer();
        dest = make_buffer();
        fill(left, 3);
        fill(right, 4);
        // The layers must exist before anything is built into them. A failed ASSERT in SetUp also
        // keeps the test body from running on null buffers.
        ASSERT_EQ(Layer_Create(&wide, 640, 50), 1);
        ASSERT_EQ(Layer_Create(&narrow, 320, 50), 1);
        Layer_Build(&wide, 0, 0, left, 0, 100, 320, 50);
        Layer_Build(&wide, 320, 0, right, 0, 100, 320, 50);
        Layer_Build(&narrow, 0, 0, left, 0, 0, 320, 50);
    }

    // Counts destination bytes that differ from what the layer, drawn from source_x with
    // rows source_y on at dest_y, should leave; rows outside the drawn band keep the fill 0x77.
    int wrong_bytes(const layer& l, int source_x, int source_y, int dest_y, int dest_height) const
    {
        int wrong = 0;
        for (int y = 0; y < Rows; y++)
            for (int x = 0; x < Width; x++) {
                const bool drawn = y >= dest_y && y < dest_y + dest_height;
                // In C++ the remainder takes the sign of the dividend, so the width is added and
                // reduced again: -20 % 640 is -20, then 620. A source_x of 1000 gives 360.
                const int column = ((source_x + x) % l.width + l.width) % l.width;
                const std::uint8_t want = drawn ? layer_at(l, column, source_y + y - dest_y) : 0x77;
                if (at(dest, x, y) != want)
                    wrong++;
            }
        return wrong;
    }

    far_ptr<unsigned char> left, right, dest;
    layer wide{};
    layer narrow{};
};

TEST_F(LayerDrawTest, BuildCopiesPiecesIntoTheLayer)
{
    int wrong = 0;
    for (int r = 0; r < 50; r++)
        for (int c = 0; c < 640; c++) {
            const std::uint8_t want = c < 320 ? pattern(c, 100 + r, 3) : pattern(c - 320, 100 + r, 4);
            if (layer_at(wide, c, r) != want)
                wrong++;
        }
    EXPECT_EQ(wrong, 0);
    // A piece into the middle of the layer, from the middle of a screen.
    Layer_Build(&wide, 500, 10, right, 7, 3, 20, 2);
    // The piece covers columns 500 to 519 of rows 10 and 11. Its last byte comes from column 7 +
    // 19 = 26, row 3 + 1 = 4. The neighbours on either side must still hold what SetUp built:
    // column 520 is column 200 of the right screen, row 111.
    EXPECT_EQ(layer_at(wide, 500, 10), pattern(7, 3, 4));
    EXPECT_EQ(layer_at(wide, 519, 11), pattern(26, 4, 4));
    EXPECT_EQ(layer_at(wide, 520, 11), pattern(200, 111, 4));
    EXPECT_EQ(layer_at(wide, 499, 10), pattern(179, 110, 4));
}

TEST_F(LayerDrawTest, ColumnsWrapAtTheRightEdgeOfTheLayer)
{
    struct Case {
        const char* what;
        bool is_wide;
        std::int16_t source_x;
    };
    const Case cases[] = {
        {"640 wide, source_x 0: columns 0-319", true, 0},
        {"640 wide, source_x 320: columns 320-639, no right piece", true, 320},
        {"640 wide, source_x 500: 500-639 at 0-139, then 0-179 at 140-319", true, 500},
        {"640 wide, source_x 640: columns 0-319, all from the right piece", true, 640},
        {"320 wide, source_x 0: in place", false, 0},
        {"320 wide, source_x 1: 1-319 at 0-318, column 0 at 319", false, 1},
        {"640 wide, source_x -20: taken as 620", true, -20},
        {"640 wide, source_x 1000: taken as 360", true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const layer& l = c.is_wide ? wide : narrow;
        // Refilled for each case, so that bytes left by the previous draw cannot pass for this
        // one's.
        _fmemset(dest, 0x77, Width * Rows);
        Layer_Draw(const_cast<layer*>(&l), c.source_x, 5, dest, 60, 40, 0);
        EXPECT_EQ(wrong_bytes(l, c.source_x, 5, 60, 40), 0);
    }
}

TEST_F(LayerDrawTest, TransparentDrawKeepsTheBytesUnderZeros)
{
    // Two of every five columns become holes, shifted from row to row: in row 0 these are columns
    // 0 and 2, then 5 and 7. Drawn from 500, the layer's edge falls at destination column 140, so
    // holes are tested on both sides of the wrap.
    for (int r = 0; r < 50; r++)
        for (int c = 0; c < 640; c++)
            if ((c * 3 + r) % 5 < 2)
                wide.buffer[r * 640 + c] = 0;
    _fmemset(dest, 0x77, Width * Rows);
    Layer_Draw(&wide, 500, 0, dest, 150, 50, 1);
    int wrong = 0;
    for (int y = 0; y < Rows; y++)
        for (int x = 0; x < Width; x++) {
            // The band starts at row 150 and its 50 rows end on the last row of the screen. Above
            // it the ink is 0, which stands for the untouched fill.
            const std::uint8_t ink = y >= 150 ? layer_at(wide, (500 + x) % 640, y - 150) : 0;
            if (at(dest, x, y) != (ink ? ink : 0x77))
                wrong++;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(LayerDrawTest, NothingIsDrawnForNoRowsOrANarrowLayer)
{
    _fmemset(dest, 0x77, Width * Rows);
    Layer_Draw(&wide, 500, 0, dest, 0, 0, 0);
    Layer_Draw(&narrow, 1, 0, dest, 0, 0, 1);
    layer thin{};
    ASSERT_EQ(Layer_Create(&thin, 200, 50), 1);
    // The thin layer gets a real block and real pixels, so its width of 200, less than the 320
    // columns of the screen, is what keeps it from being drawn.
    Layer_Build(&thin, 0, 0, left, 0, 0, 200, 50);
    Layer_Draw(&thin, 0, 0, dest, 0, 50, 0);
    // With a height of 0 no row counts as drawn, so this checks that the whole destination still
    // holds 0x77 after all three calls; the layer passed in does not affect the result.
    EXPECT_EQ(wrong_bytes(wide, 0, 0, 0, 0), 0);
}

}  // namespace
