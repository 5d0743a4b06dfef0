// Sprites: cutting frames from a sheet, the unclipped and clipped save, draw and restore, the
// visible flag, transparency, blocks that could not be allocated, and collisions.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "library_fixture.h"

namespace {

constexpr int Width = 320;
constexpr int Rows = 200;

// What the buffer holds before a sprite touches it: moving one column changes a byte by 3 and
// one row by 7, so a rectangle saved or restored at the wrong place does not match.
std::uint8_t background_at(int x, int y) { return static_cast<std::uint8_t>(x * 3 + y * 7 + 1); }
// Frame pixel (c, r) of the test frame: every pixel of a 16 x 16 frame is distinct.
std::uint8_t frame_at(int c, int r) { return static_cast<std::uint8_t>(c + 16 * r); }
// Picture pixel (x, y) of the test sheet.
std::uint8_t sheet_at(int x, int y) { return static_cast<std::uint8_t>(x + 17 * y); }

struct SpriteTest : LibraryTest {
    explicit SpriteTest(pc::MachineConfig config = {}) : LibraryTest(config) { double_buffer_height = Rows; }

    // A 320 x 200 buffer of 320-byte rows below the far heap, in the program's own memory.
    far_ptr<unsigned char> buffer = MK_FP<unsigned char>(0x1000, 0);

    std::uint8_t at(int x, int y) const { return ram(buffer.linear() + static_cast<std::uint32_t>(y * Width + x)); }
    std::uint8_t block_byte(far_ptr<unsigned char> block, int i) const
    {
        return ram(block.linear() + static_cast<std::uint32_t>(i));
    }

    void fill_background()
    {
        for (int y = 0; y < Rows; y++)
            for (int x = 0; x < Width; x++)
                buffer[y * Width + x] = background_at(x, y);
    }

    // A 16 x 16 sprite at (x, y) whose frame 0 holds frame_at, or all zeros.
    void make_sprite(sprite& s, std::int16_t x, std::int16_t y, bool blank = false)
    {
        Sprite_Init(&s, x, y, 16, 16, 0, 0, 0, 0, 0, 0);
        far_ptr<unsigned char> frame = (far_ptr<unsigned char>)farmalloc(16 * 16 + 1);
        ASSERT_TRUE(frame);
        for (int r = 0; r < 16; r++)
            for (int c = 0; c < 16; c++)
                frame[r * 16 + c] = blank ? 0 : frame_at(c, r);
        s.frames[0] = frame;
    }

    // Counts the buffer bytes that differ from the background, outside the given rectangle, and
    // checks that the rectangle shows the frame from frame column kx and row ky on.
    int stray_bytes(int sx, int sy, int bw, int bh, int kx, int ky) const
    {
        int stray = 0;
        for (int y = 0; y < Rows; y++) {
            for (int x = 0; x < Width; x++) {
                const bool inside = x >= sx && x < sx + bw && y >= sy && y < sy + bh;
                const std::uint8_t want = inside ? frame_at(kx + x - sx, ky + y - sy) : background_at(x, y);
                if (at(x, y) != want)
                    stray++;
            }
        }
        return stray;
    }
    int changed_bytes() const { return stray_bytes(0, 0, 0, 0, 0, 0); }

    sprite s{};
};

TEST_F(SpriteTest, CellsAreCutFromTheGridOfTheSheet)
{
    pcx_picture sheet{};
    sheet.buffer = (far_ptr<unsigned char>)farmalloc(64001);
    ASSERT_TRUE(sheet.buffer);
    for (int y = 0; y < Rows; y++)
        for (int x = 0; x < Width; x++)
            sheet.buffer[y * Width + x] = sheet_at(x, y);

    struct Cell {
        std::int16_t cell_x, cell_y;
        int left, top;  // picture pixel of the cell's top-left corner
    };
    const Cell cells[] = {{0, 0, 1, 1}, {2, 1, 35, 18}, {17, 10, 290, 171}};

    Sprite_Init(&s, 0, 0, 16, 16, 0, 0, 0, 0, 0, 0);
    for (std::int16_t slot = 0; slot < 3; slot++) {
        const Cell& cell = cells[slot];
        SCOPED_TRACE(testing::Message() << "cell (" << cell.cell_x << ", " << cell.cell_y << ")");
        PCX_Get_Sprite(&sheet, &s, slot, cell.cell_x, cell.cell_y);
        const far_ptr<unsigned char> frame = s.frames[slot];
        ASSERT_TRUE(frame);
        EXPECT_EQ(machine.heap().block_bytes(frame), 16u * 16u + 1u);
        int wrong = 0;
        for (int r = 0; r < 16; r++)
            for (int c = 0; c < 16; c++)
                if (block_byte(frame, r * 16 + c) != sheet_at(cell.left + c, cell.top + r))
                    wrong++;
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(s.num_frames, 3);

    // A second cut into a slot counts again and leaves the slot holding the new cell.
    Sprite_Init(&s, 0, 0, 16, 16, 0, 0, 0, 0, 0, 0);
    PCX_Get_Sprite(&sheet, &s, 0, 0, 0);
    PCX_Get_Sprite(&sheet, &s, 0, 2, 1);
    EXPECT_EQ(s.num_frames, 2);
    EXPECT_EQ(block_byte(s.frames[0], 0), sheet_at(35, 18));
}

TEST_F(SpriteTest, InitSetsTheRecordAndAllocatesTheBackground)
{
    s.curr_frame = 5;
    s.visible = 0;
    s.frames[3] = MK_FP<unsigned char>(0x1234, 0);
    Sprite_Init(&s, -7, 12, 16, 20, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(s.x, -7);
    EXPECT_EQ(s.y, 12);
    EXPECT_EQ(s.width, 16);
    EXPECT_EQ(s.height, 20);
    EXPECT_EQ(s.counter_1, 1);
    EXPECT_EQ(s.counter_3, 3);
    EXPECT_EQ(s.threshold_1, 4);
    EXPECT_EQ(s.threshold_3, 6);
    EXPECT_EQ(s.curr_frame, 0);
    EXPECT_EQ(s.num_frames, 0);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.visible, 1);
    for (const auto& frame : s.frames)
        EXPECT_FALSE(frame);
    EXPECT_EQ(machine.heap().block_bytes(s.background), 16u * 20u + 1u);
    EXPECT_EQ(sprite_width, 16);
    EXPECT_EQ(sprite_height, 16);
}

TEST_F(SpriteTest, UnclippedSaveDrawAndRestore)
{
    fill_background();
    make_sprite(s, 100, 50);
    s.visible = 7;  // the unclipped routines neither read nor change it
    Sprite_Under(&s, buffer);
    Sprite_Draw(&s, buffer, 0);
    EXPECT_EQ(stray_bytes(100, 50, 16, 16, 0, 0), 0);
    for (int r = 0; r < 16; r++)
        EXPECT_EQ(block_byte(s.background, r * 16 + 9), background_at(109, 50 + r));
    Sprite_Erase(&s, buffer);
    EXPECT_EQ(changed_bytes(), 0);
    EXPECT_EQ(s.visible, 7);
    EXPECT_EQ(s.width_clip, 0);
}

// One table for the clipped save, draw and restore at the edges of a 320 x 200 buffer.
struct ClipCase {
    const char* what;
    std::int16_t x, y;
    bool visible;
    std::int16_t x_clip, y_clip, width_clip, height_clip;
    int kx, ky;  // first frame column and row that land in the buffer
};

const ClipCase clip_cases[] = {
    {"x -16: right edge at column 0, outside", -16, 10, false, 0, 0, 0, 0, 0, 0},
    {"x -15: frame column 15 only, at column 0", -15, 10, true, 0, 10, 1, 16, 15, 0},
    {"x -5: frame columns 5 to 15 at columns 0 to 10", -5, 10, true, 0, 10, 11, 16, 5, 0},
    {"x 304: ends at the right edge, whole", 304, 10, true, 304, 10, 16, 16, 0, 0},
    {"x 310: frame columns 0 to 9 at 310 to 319", 310, 10, true, 310, 10, 10, 16, 0, 0},
    {"x 319: one column", 319, 10, true, 319, 10, 1, 16, 0, 0},
    {"x 320: outside", 320, 10, false, 0, 0, 0, 0, 0, 0},
    {"y -3: frame rows 3 to 15 at rows 0 to 12", 100, -3, true, 100, 0, 16, 13, 0, 3},
    {"y 199: one row", 100, 199, true, 100, 199, 16, 1, 0, 0},
    {"x -5, y -3: both axes at once", -5, -3, true, 0, 0, 11, 13, 5, 3},
    {"y 200: outside", 100, 200, false, 0, 0, 0, 0, 0, 0},
};

TEST_F(SpriteTest, ClippedSaveDrawAndRestoreAtTheEdges)
{
    for (const ClipCase& c : clip_cases) {
        SCOPED_TRACE(c.what);
        fill_background();
        make_sprite(s, c.x, c.y);
        for (int i = 0; i < 16 * 16; i++)
            s.background[i] = 0xEE;

        Sprite_Under_Clip(&s, buffer);
        EXPECT_EQ(s.visible, c.visible ? 1 : 0);
        EXPECT_EQ(s.x_clip, c.x_clip);
        EXPECT_EQ(s.y_clip, c.y_clip);
        EXPECT_EQ(s.width_clip, c.width_clip);
        EXPECT_EQ(s.height_clip, c.height_clip);
        // The visible part sits at the start of each block row; the rest of the block is untouched.
        int wrong = 0;
        for (int r = 0; r < 16; r++)
            for (int col = 0; col < 16; col++) {
                const bool saved = col < c.width_clip && r < c.height_clip;
                const std::uint8_t want = saved ? background_at(c.x_clip + col, c.y_clip + r) : 0xEE;
                if (block_byte(s.background, r * 16 + col) != want)
                    wrong++;
            }
        EXPECT_EQ(wrong, 0);

        Sprite_Draw_Clip(&s, buffer, 0);
        EXPECT_EQ(s.visible, c.visible ? 1 : 0);
        EXPECT_EQ(stray_bytes(c.x_clip, c.y_clip, c.width_clip, c.height_clip, c.kx, c.ky), 0);

        Sprite_Erase_Clip(&s, buffer);
        EXPECT_EQ(changed_bytes(), 0);
        Sprite_Delete(&s);
    }
}

// The clipped routines take the buffer to be double_buffer_height rows, not 200: with 100 rows
// (a double buffer of half a screen) a sprite is cut at row 99 and rows 100 on are left alone.
TEST_F(SpriteTest, ClippingFollowsTheDoubleBuffersHeight)
{
    struct HeightCase {
        std::uint16_t rows;
        ClipCase clip;
    };
    const HeightCase cases[] = {
        {100, {"100 rows, y 90: frame rows 0 to 9", 100, 90, true, 100, 90, 16, 10, 0, 0}},
        {100, {"100 rows, y 99: one row", 100, 99, true, 100, 99, 16, 1, 0, 0}},
        {100, {"100 rows, y 100: outside", 100, 100, false, 0, 0, 0, 0, 0, 0}},
        {100, {"100 rows, y -3 at x 310: the top and right edges", 310, -3, true, 310, 0, 10, 13, 0, 3}},
        {150, {"150 rows, y 140: frame rows 0 to 9", 20, 140, true, 20, 140, 16, 10, 0, 0}},
        {1, {"1 row, y -15: frame row 15 only", 20, -15, true, 20, 0, 16, 1, 0, 15}},
    };
    for (const HeightCase& h : cases) {
        const ClipCase& c = h.clip;
        SCOPED_TRACE(c.what);
        double_buffer_height = h.rows;
        fill_background();
        make_sprite(s, c.x, c.y);
        Sprite_Under_Clip(&s, buffer);
        EXPECT_EQ(s.visible, c.visible ? 1 : 0);
        EXPECT_EQ(s.y_clip, c.y_clip);
        EXPECT_EQ(s.height_clip, c.height_clip);
        EXPECT_EQ(s.width_clip, c.width_clip);
        Sprite_Draw_Clip(&s, buffer, 0);
        EXPECT_EQ(stray_bytes(c.x_clip, c.y_clip, c.width_clip, c.height_clip, c.kx, c.ky), 0);
        Sprite_Erase_Clip(&s, buffer);
        EXPECT_EQ(changed_bytes(), 0);
        Sprite_Delete(&s);
    }
}

TEST_F(SpriteTest, ClippedRestoreUsesTheRecordedPlaceAfterAMove)
{
    fill_background();
    make_sprite(s, 50, 40);
    Sprite_Under_Clip(&s, buffer);
    Sprite_Draw_Clip(&s, buffer, 0);
    s.x = 60;
    s.y = 70;
    Sprite_Erase_Clip(&s, buffer);
    EXPECT_EQ(changed_bytes(), 0);
}

TEST_F(SpriteTest, VisibleRules)
{
    fill_background();

    // A clipped restore straight after Sprite_Init has nothing recorded and restores nothing.
    make_sprite(s, 100, 100);
    for (int i = 0; i < 16 * 16; i++)
        s.background[i] = 0xEE;
    Sprite_Erase_Clip(&s, buffer);
    EXPECT_EQ(changed_bytes(), 0);

    // visible 0 keeps a sprite inside the buffer, wholly or in part, from being drawn.
    for (const std::int16_t x : {std::int16_t{100}, std::int16_t{-5}}) {
        s.x = x;
        s.visible = 0;
        Sprite_Draw_Clip(&s, buffer, 0);
        EXPECT_EQ(s.visible, 0);
        EXPECT_EQ(changed_bytes(), 0);
    }

    // Drawn with Sprite_Draw_Clip alone: once outside, it stays undrawn after it comes back.
    Sprite_Delete(&s);
    make_sprite(s, 320, 100);
    Sprite_Draw_Clip(&s, buffer, 0);
    EXPECT_EQ(s.visible, 0);
    s.x = 100;
    Sprite_Draw_Clip(&s, buffer, 0);
    EXPECT_EQ(s.visible, 0);
    EXPECT_EQ(changed_bytes(), 0);
    // ... and a clipped restore while visible is 0 puts nothing back.
    Sprite_Erase_Clip(&s, buffer);
    EXPECT_EQ(changed_bytes(), 0);

    // A clipped save brings it back.
    Sprite_Under_Clip(&s, buffer);
    EXPECT_EQ(s.visible, 1);
    Sprite_Draw_Clip(&s, buffer, 0);
    EXPECT_EQ(stray_bytes(100, 100, 16, 16, 0, 0), 0);
    Sprite_Erase_Clip(&s, buffer);
    EXPECT_EQ(changed_bytes(), 0);

    // So does Sprite_Init.
    s.x = 400;
    Sprite_Draw_Clip(&s, buffer, 0);
    EXPECT_EQ(s.visible, 0);
    Sprite_Delete(&s);
    make_sprite(s, 100, 100);
    EXPECT_EQ(s.visible, 1);
    Sprite_Draw_Clip(&s, buffer, 0);
    EXPECT_EQ(stray_bytes(100, 100, 16, 16, 0, 0), 0);
}

TEST_F(SpriteTest, TransparentDrawsSkipZeroPixels)
{
    // An all-zero frame: transparent changes nothing, opaque clears the rectangle.
    fill_background();
    make_sprite(s, 30, 20, true);
    Sprite_Draw(&s, buffer, 1);
    Sprite_Draw_Clip(&s, buffer, 1);
    EXPECT_EQ(changed_bytes(), 0);
    Sprite_Draw(&s, buffer, 0);
    int wrong = 0;
    for (int y = 0; y < Rows; y++)
        for (int x = 0; x < Width; x++) {
            const bool inside = x >= 30 && x < 46 && y >= 20 && y < 36;
            if (at(x, y) != (inside ? 0 : background_at(x, y)))
                wrong++;
        }
    EXPECT_EQ(wrong, 0);

    // Zeros scattered over the frame, in runs of every length and across every 4-byte boundary,
    // drawn unclipped and clipped at the left edge (rows then start at frame column 5).
    fill_background();
    make_sprite(s, 200, 60);
    auto ink = [](int c, int r) { return ((c * c + r * 3) % 7) > 2 || c == 15; };
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++)
            if (!ink(c, r))
                s.frames[0][r * 16 + c] = 0;
    Sprite_Draw(&s, buffer, 1);
    s.x = -5;
    Sprite_Draw_Clip(&s, buffer, 1);
    wrong = 0;
    for (int r = 0; r < 16; r++) {
        for (int c = 0; c < 16; c++) {
            const std::uint8_t unclipped = ink(c, r) ? frame_at(c, r) : background_at(200 + c, 60 + r);
            if (at(200 + c, 60 + r) != unclipped)
                wrong++;
            if (c >= 5) {
                const std::uint8_t clipped = ink(c, r) ? frame_at(c, r) : background_at(c - 5, 60 + r);
                if (at(c - 5, 60 + r) != clipped)
                    wrong++;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(at(11, 60), background_at(11, 60));
}

TEST(SpritesCollide, RectanglesThatShareAPixel)
{
    struct Case {
        const char* what;
        std::int16_t x1, y1, w1, h1, x2, y2, w2, h2;
        std::int16_t collide;
    };
    const Case cases[] = {
        {"same place", 40, 40, 16, 16, 40, 40, 16, 16, 1},
        {"overlapping corners", 40, 40, 16, 16, 48, 50, 16, 16, 1},
        {"one pixel shared", 40, 40, 16, 16, 55, 55, 16, 16, 1},
        {"small inside large", 40, 40, 32, 32, 50, 50, 4, 4, 1},
        {"touching left and right edges", 40, 40, 16, 16, 56, 40, 16, 16, 0},
        {"touching top and bottom edges", 40, 40, 16, 16, 40, 56, 16, 16, 0},
        {"touching corners", 40, 40, 16, 16, 56, 56, 16, 16, 0},
        {"apart", 40, 40, 16, 16, 200, 100, 16, 16, 0},
        {"overlapping columns, rows apart", 40, 40, 16, 16, 45, 90, 16, 16, 0},
        {"off screen, overlapping", -20, -20, 16, 16, -10, -12, 16, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sprite a{};
        sprite b{};
        a.x = c.x1, a.y = c.y1, a.width = c.w1, a.height = c.h1;
        b.x = c.x2, b.y = c.y2, b.width = c.w2, b.height = c.h2;
        EXPECT_EQ(Sprites_Collide(&a, &b), c.collide);
        EXPECT_EQ(Sprites_Collide(&b, &a), c.collide);
    }
}

// A far heap of 128 bytes: no sprite block can be allocated.
struct SpriteNoHeapTest : SpriteTest {
    static pc::MachineConfig tiny_heap()
    {
        pc::MachineConfig config;
        config.heap_first_segment = pc::HeapEndSegment - 8;
        return config;
    }
    SpriteNoHeapTest() : SpriteTest(tiny_heap()) {}
};

TEST_F(SpriteNoHeapTest, MissingBlocksAreNeverWrittenThrough)
{
    fill_background();
    const std::vector<std::uint8_t> low_memory = ram_bytes(0, 0x400);

    pcx_picture sheet{};
    sheet.buffer = buffer;
    Sprite_Init(&s, -5, 10, 16, 16, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(s.background);
    PCX_Get_Sprite(&sheet, &s, 0, 1, 1);
    EXPECT_FALSE(s.frames[0]);
    EXPECT_EQ(s.num_frames, 1);

    Sprite_Under(&s, buffer);
    Sprite_Erase(&s, buffer);
    Sprite_Draw(&s, buffer, 0);
    Sprite_Under_Clip(&s, buffer);
    Sprite_Draw_Clip(&s, buffer, 0);
    Sprite_Erase_Clip(&s, buffer);
    EXPECT_EQ(changed_bytes(), 0);
    ASSERT_EQ(first_ram_change(low_memory), -1) << "the first linear address that changed";
    // The clipping itself still runs.
    EXPECT_EQ(s.visible, 1);
    EXPECT_EQ(s.width_clip, 11);
}

TEST_F(SpriteTest, SlotsOutsideTheRecordAndRepeatedDeletes)
{
    fill_background();
    pcx_picture sheet{};
    sheet.buffer = buffer;
    make_sprite(s, 10, 10);
    const std::size_t blocks = machine.heap().blocks_in_use();

    PCX_Get_Sprite(&sheet, &s, 32, 0, 0);
    PCX_Get_Sprite(&sheet, &s, -1, 0, 0);
    EXPECT_EQ(s.num_frames, 0);
    EXPECT_EQ(machine.heap().blocks_in_use(), blocks);

    for (const std::int16_t frame : {std::int16_t{1}, std::int16_t{32}, std::int16_t{-1}}) {
        s.curr_frame = frame;
        Sprite_Draw(&s, buffer, 0);
        Sprite_Draw_Clip(&s, buffer, 0);
    }
    EXPECT_EQ(changed_bytes(), 0);

    Sprite_Delete(&s);
    EXPECT_EQ(machine.heap().blocks_in_use(), blocks - 2);
    EXPECT_FALSE(s.background);
    EXPECT_FALSE(s.frames[0]);
    Sprite_Delete(&s);
    EXPECT_EQ(machine.heap().bad_releases(), 0u);
}

}  // namespace
