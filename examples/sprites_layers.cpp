// sprites_layers: bouncing creatures over two endlessly scrolling layers.
//
// A dusk sky (a bitmap), far mountains (an opaque layer 320 wide) and near hills with pine trees
// (a layer 360 wide with colour 0 transparent) scroll at two speeds; five animated creatures, cut
// from a sprite sheet that the program paints into a picture record, bounce off each other and
// off walls beyond every edge of the screen, leaving it and coming back. Each frame is drawn in
// the double buffer and shown at the vertical retrace. ESC stops.

#include <cmath>
#include <cstdint>

#include <orbilo/libs.h>
#include <orbilo/pc_run.h>

namespace {

// Palette layout.
constexpr int SKY_FIRST = 1;          // 1-40: the sky, top to horizon
constexpr int SKY_COLOURS = 40;
constexpr int MOUNTAIN_FIRST = 48;    // 48-63: far mountains, dark to lit
constexpr int HILL_FIRST = 64;        // 64-79: near grass, dark to lit
constexpr int PINE_FIRST = 80;        // 80-83: pine needles; 84-85 bark
constexpr int BARK_FIRST = 84;
constexpr int CREATURE_FIRST = 96;    // 96 + 8 x kind: 6 body shades
constexpr int CREATURE_KINDS = 3;
constexpr int EYE_WHITE = 240;
constexpr int EYE_PUPIL = 241;
constexpr int STAR = 242;
constexpr int TEXT = 243;
constexpr int TEXT_SHADOW = 244;

constexpr double PI = 3.141592653589793;

constexpr std::int16_t SKY_ROWS = 40;
constexpr std::int16_t BACK_WIDTH = 320, BACK_ROWS = 102, BACK_Y = 40;
constexpr std::int16_t FRONT_WIDTH = 360, FRONT_ROWS = 90, FRONT_Y = 110;

constexpr int FRAMES = 4;       // animation frames of each creature
constexpr int CREATURES = 5;

void Set_Colour(int index, double red, double green, double blue)
{
    RGB_color colour;
    colour.red = static_cast<unsigned char>(std::lround(std::fmin(std::fmax(red, 0.0), 63.0)));
    colour.green = static_cast<unsigned char>(std::lround(std::fmin(std::fmax(green, 0.0), 63.0)));
    colour.blue = static_cast<unsigned char>(std::lround(std::fmin(std::fmax(blue, 0.0), 63.0)));
    Write_Color_Reg(static_cast<std::int16_t>(index), &colour);
}

double Mix(double a, double b, double t) { return a + (b - a) * t; }

void Set_Palette()
{
    Set_Colour(0, 0, 0, 0);
    // Deep violet overhead to a warm glow at the horizon.
    for (int i = 0; i < SKY_COLOURS; i++) {
        const double t = i / double(SKY_COLOURS - 1);
        const double glow = t * t;
        Set_Colour(SKY_FIRST + i, Mix(6, 62, glow), Mix(4, 34, glow * glow), Mix(22, 26, t));
    }
    for (int i = 0; i < 16; i++) {
        const double t = i / 15.0;
        Set_Colour(MOUNTAIN_FIRST + i, Mix(10, 36, t), Mix(7, 22, t), Mix(22, 36, t));
        Set_Colour(HILL_FIRST + i, Mix(2, 22, t), Mix(9, 42, t), Mix(6, 14, t));
    }
    Set_Colour(PINE_FIRST + 0, 1, 7, 5);
    Set_Colour(PINE_FIRST + 1, 2, 12, 7);
    Set_Colour(PINE_FIRST + 2, 5, 18, 9);
    Set_Colour(PINE_FIRST + 3, 9, 25, 12);
    Set_Colour(BARK_FIRST + 0, 14, 8, 4);
    Set_Colour(BARK_FIRST + 1, 22, 13, 7);
    const double kinds[CREATURE_KINDS][3] = {{63, 24, 40}, {16, 52, 63}, {63, 52, 10}};
    for (int kind = 0; kind < CREATURE_KINDS; kind++)
        for (int shade = 0; shade < 6; shade++) {
            const double t = shade / 5.0;
            const double* c = kinds[kind];
            // Dark rim to a highlight that runs to white.
            const double lit = t < 0.7 ? Mix(0.35, 1.0, t / 0.7) : 1.0;
            const double white = t < 0.7 ? 0.0 : (t - 0.7) / 0.3 * 0.7;
            Set_Colour(CREATURE_FIRST + 8 * kind + shade, Mix(c[0] * lit, 63, white), Mix(c[1] * lit, 63, white),
                       Mix(c[2] * lit, 63, white));
        }
    Set_Colour(EYE_WHITE, 63, 63, 63);
    Set_Colour(EYE_PUPIL, 4, 2, 10);
    Set_Colour(STAR, 58, 56, 63);
    Set_Colour(TEXT, 63, 60, 48);
    Set_Colour(TEXT_SHADOW, 10, 4, 18);
}

// ---------------------------------------------------------------------------------------------
// The sprite sheet: frame f of creature kind k in cell (f, k), 16 x 16 cells with one-pixel gaps.

void Sheet_Pixel(pcx_picture_ptr sheet, int x, int y, int colour)
{
    sheet->buffer[static_cast<std::uint16_t>(y * 320 + x)] = static_cast<unsigned char>(colour);
}

// A round creature that hops: it squashes on landing, stretches in the air, looks about and blinks.
void Paint_Creature(pcx_picture_ptr sheet, int kind, int frame)
{
    const int left = 17 * frame + 1;
    const int top = 17 * kind + 1;
    const double squash[FRAMES] = {1.0, 1.12, 1.0, 0.9};  // width over height
    const double rx = 7.3 * std::sqrt(squash[frame]);
    const double ry = 7.3 / std::sqrt(squash[frame]);
    const double cx = 7.5;
    const double cy = 15.5 - ry;  // the feet stay on the cell's bottom row
    const int look[FRAMES] = {0, 1, 0, -1};

    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) {
            const double dx = (c + 0.5 - 0.5 - cx) / rx;
            const double dy = (r + 0.5 - 0.5 - cy) / ry;
            const double d = dx * dx + dy * dy;
            int colour = 0;
            if (d <= 1.0) {
                // Lit from the upper left.
                const double light = 1.0 - 0.5 * ((dx + 0.45) * (dx + 0.45) + (dy + 0.5) * (dy + 0.5));
                int shade = static_cast<int>(light * 6.0);
                if (d > 0.78)
                    shade = 0;
                shade = shade < 0 ? 0 : (shade > 5 ? 5 : shade);
                colour = CREATURE_FIRST + 8 * kind + shade;
            }
            Sheet_Pixel(sheet, left + c, top + r, colour);
        }

    // Two eyes; the third frame blinks.
    const int eye_row = static_cast<int>(cy - ry * 0.15);
    for (int side = 0; side < 2; side++) {
        const int ex = static_cast<int>(cx) - 3 + 5 * side;
        if (frame == 2) {
            for (int c = 0; c < 3; c++)
                Sheet_Pixel(sheet, left + ex - 1 + c, top + eye_row + 1, EYE_PUPIL);
            continue;
        }
        for (int r = -1; r <= 1; r++)
            for (int c = -1; c <= 1; c++)
                if (r * r + c * c < 2 || r == 0 || c == 0)
                    Sheet_Pixel(sheet, left + ex + c, top + eye_row + r, EYE_WHITE);
        Sheet_Pixel(sheet, left + ex + look[frame], top + eye_row, EYE_PUPIL);
        Sheet_Pixel(sheet, left + ex + look[frame], top + eye_row + 1, EYE_PUPIL);
    }
}

// ---------------------------------------------------------------------------------------------
// Scenery. Every shape repeats with the width of its layer, so the strip joins up where it wraps.

double Ridge(double c, double width, const double (*waves)[3], int count)
{
    double h = 0;
    for (int i = 0; i < count; i++)
        h += waves[i][1] * std::sin(2 * PI * waves[i][0] * c / width + waves[i][2]);
    return h;
}

int Sky_Colour(int screen_row)
{
    const int i = screen_row * SKY_COLOURS / 140;
    return SKY_FIRST + (i < SKY_COLOURS ? i : SKY_COLOURS - 1);
}

void Paint_Sky(bitmap_ptr sky)
{
    for (int r = 0; r < sky->height; r++)
        for (int c = 0; c < sky->width; c++)
            sky->buffer[static_cast<std::uint16_t>(r * sky->width + c)] = static_cast<unsigned char>(Sky_Colour(r));
    // A few fixed stars in the darkest part.
    for (int i = 0; i < 28; i++) {
        const int c = (i * 113 + 37) % 320;
        const int r = (i * 29 + 11) % 34;
        sky->buffer[static_cast<std::uint16_t>(r * sky->width + c)] = STAR;
    }
}

// The far mountains, painted in a 320-wide buffer and built into the layer with Layer_Build.
void Paint_Mountains(far_ptr<unsigned char> canvas)
{
    const double waves[][3] = {{1, 9, 0.3}, {2, 7, 1.9}, {3, 5, 0.8}, {5, 3, 2.5}, {9, 1.5, 0.2}, {14, 1, 1.1}};
    for (int c = 0; c < BACK_WIDTH; c++) {
        const double ridge = 40 + Ridge(c, BACK_WIDTH, waves, 6);
        const double slope = ridge - (40 + Ridge(c - 1, BACK_WIDTH, waves, 6));
        for (int r = 0; r < BACK_ROWS; r++) {
            int colour;
            if (r < ridge) {
                colour = Sky_Colour(BACK_Y + r);
            } else {
                // Slopes that face the low sun to the left catch its light; lower down is in haze.
                int shade = static_cast<int>(9 - slope * 4 - (r - ridge) / 6.0);
                if (r - ridge < 1.5)
                    shade += 3;
                shade = shade < 0 ? 0 : (shade > 15 ? 15 : shade);
                colour = MOUNTAIN_FIRST + shade;
            }
            canvas[static_cast<std::uint16_t>(r * 320 + c)] = static_cast<unsigned char>(colour);
        }
    }
}

void Paint_Pine(layer_ptr front, int base_x, int base_y, int height)
{
    auto put = [&](int x, int y, int colour) {
        if (y < 0 || y >= FRONT_ROWS)
            return;
        x = ((x % FRONT_WIDTH) + FRONT_WIDTH) % FRONT_WIDTH;
        front->buffer[static_cast<std::uint16_t>(y * FRONT_WIDTH + x)] = static_cast<unsigned char>(colour);
    };
    for (int y = 0; y < 4; y++)
        for (int x = -1; x <= 1; x++)
            put(base_x + x, base_y - y, BARK_FIRST + (x < 0 ? 1 : 0));
    const int crown = height - 3;
    for (int y = 0; y < crown; y++) {
        const int row = base_y - 3 - y;
        // Three tiers, each wider at its foot.
        const int tier = crown / 3;
        const int in_tier = y % (tier > 0 ? tier : 1);
        const int half = y == crown - 1 ? 0 : (tier - in_tier) * 2 / 3 + (2 - y * 3 / crown) + 1;
        for (int x = -half; x <= half; x++) {
            const int colour = PINE_FIRST + (x < -half / 2 ? 3 : (x < 1 ? 2 : (x < half ? 1 : 0)));
            put(base_x + x, row, colour);
        }
    }
}

// The hills' top row in the front layer; never below the last row of the mountains behind, so
// the transparent sky above the hills always has mountains to show.
double Hill_Ridge(double c, const double (*waves)[3])
{
    const double ridge = 20 + Ridge(c, FRONT_WIDTH, waves, 4);
    const double lowest = BACK_Y + BACK_ROWS - 1 - FRONT_Y;
    return ridge < lowest ? ridge : lowest;
}

void Paint_Hills(layer_ptr front)
{
    const double waves[][3] = {{1, 7, 0.0}, {2, 4, 1.3}, {5, 2, 0.4}, {11, 1, 2.0}};
    for (int c = 0; c < FRONT_WIDTH; c++) {
        const double ridge = Hill_Ridge(c, waves);
        for (int r = 0; r < FRONT_ROWS; r++) {
            int colour = 0;
            if (r >= ridge) {
                const double depth = r - ridge;
                int shade = static_cast<int>(15 - depth / 5.0);
                // Furrows of darker grass, so the scrolling reads even far down.
                if (((c + r * 2) / 9) % 4 == 0)
                    shade -= 2;
                shade = shade < 1 ? 1 : (shade > 15 ? 15 : shade);
                colour = HILL_FIRST + shade;
                // Flowers in the grass, thicker towards the front.
                const unsigned hash = static_cast<unsigned>(c * 7919 + r * 104729) % 997;
                if (depth > 8 && hash < depth / 6)
                    colour = (hash % 3 == 0) ? STAR : CREATURE_FIRST + 8 * static_cast<int>(hash % 3) + 4;
            }
            front->buffer[static_cast<std::uint16_t>(r * FRONT_WIDTH + c)] = static_cast<unsigned char>(colour);
        }
    }
    const int trees[][2] = {{18, 16}, {31, 11}, {95, 20}, {160, 13}, {172, 18}, {250, 15}, {300, 22}, {313, 12}};
    for (const auto& tree : trees) {
        const int base = static_cast<int>(Hill_Ridge(tree[0], waves)) + 2;
        Paint_Pine(front, tree[0], base, tree[1]);
    }
}

// ---------------------------------------------------------------------------------------------
// The creatures.

struct Mover {
    std::int16_t dx, dy;  // pixels a frame
};

void Move(sprite_ptr s, Mover* m)
{
    // The walls stand 24 pixels beyond the screen on every side, so the creatures leave it.
    s->x = static_cast<std::int16_t>(s->x + m->dx);
    s->y = static_cast<std::int16_t>(s->y + m->dy);
    if (s->x < -40 || s->x > 344)
        m->dx = static_cast<std::int16_t>(-m->dx);
    if (s->y < -40 || s->y > 224)
        m->dy = static_cast<std::int16_t>(-m->dy);

    if (++s->counter_1 >= s->threshold_1) {
        s->counter_1 = 0;
        s->curr_frame = static_cast<std::int16_t>((s->curr_frame + 1) % FRAMES);
    }
}

// Two creatures that meet and are closing in trade their speeds, as equal balls do.
void Bounce(sprite_ptr a, Mover* ma, sprite_ptr b, Mover* mb)
{
    if (!Sprites_Collide(a, b))
        return;
    const int closing = (b->x - a->x) * (mb->dx - ma->dx) + (b->y - a->y) * (mb->dy - ma->dy);
    if (closing >= 0)
        return;
    const Mover swap = *ma;
    *ma = *mb;
    *mb = swap;
}

void Sprites_And_Layers()
{
    SGM(0x13);
    Set_Palette();
    if (!Create_Double_Buffer(200))
        return;

    bitmap sky{};
    layer back{};
    layer front{};
    sky.x = 0, sky.y = 0, sky.width = 320, sky.height = SKY_ROWS;
    if (!Bitmap_Allocate(&sky, 320, SKY_ROWS) || !Layer_Create(&back, BACK_WIDTH, BACK_ROWS) ||
        !Layer_Create(&front, FRONT_WIDTH, FRONT_ROWS)) {
        dos_printf("\nsprites_layers: not enough memory for the scenery");
        return;
    }
    Paint_Sky(&sky);
    // The mountains are painted in the double buffer and built into their layer from there.
    Paint_Mountains(double_buffer);
    Layer_Build(&back, 0, 0, double_buffer, 0, 0, BACK_WIDTH, BACK_ROWS);
    Paint_Hills(&front);

    // The sheet: a picture record whose pixels the program paints itself.
    pcx_picture sheet{};
    sheet.buffer = (far_ptr<unsigned char>)farmalloc(64001);
    if (!sheet.buffer) {
        dos_printf("\nsprites_layers: not enough memory for the sprite sheet");
        return;
    }
    _fmemset(sheet.buffer, 0, 64001);
    for (int kind = 0; kind < CREATURE_KINDS; kind++)
        for (int frame = 0; frame < FRAMES; frame++)
            Paint_Creature(&sheet, kind, frame);

    sprite creatures[CREATURES];
    Mover movers[CREATURES] = {{2, 1}, {-3, 2}, {1, -2}, {-2, -3}, {3, 3}};
    const std::int16_t starts[CREATURES][2] = {{40, 60}, {250, 30}, {150, 150}, {300, 170}, {-30, 100}};
    for (int i = 0; i < CREATURES; i++) {
        sprite_ptr s = &creatures[i];
        Sprite_Init(s, starts[i][0], starts[i][1], static_cast<std::int16_t>(sprite_width),
                    static_cast<std::int16_t>(sprite_height), 0, 0, 0, static_cast<std::int16_t>(5 + i % 3), 0, 0);
        for (std::int16_t frame = 0; frame < FRAMES; frame++)
            PCX_Get_Sprite(&sheet, s, frame, frame, static_cast<std::int16_t>(i % CREATURE_KINDS));
        s->curr_frame = static_cast<std::int16_t>(i % FRAMES);
    }
    // The frames are copies: the sheet can go.
    farfree(sheet.buffer);

    std::int16_t back_x = 0;
    std::int16_t front_x = 0;
    std::int16_t tick = 0;
    for (;;) {
        Bitmap_Put(&sky, double_buffer, 0);
        Layer_Draw(&back, back_x, 0, double_buffer, BACK_Y, BACK_ROWS, 0);
        Layer_Draw(&front, front_x, 0, double_buffer, FRONT_Y, FRONT_ROWS, 1);
        Print_String_DB(9, 7, TEXT_SHADOW, "SPRITES AND LAYERS", 1);
        Print_String_DB(8, 6, TEXT, "SPRITES AND LAYERS", 1);
        Print_String_DB(217, 7, TEXT_SHADOW, "ESC TO STOP", 1);
        Print_String_DB(216, 6, TEXT, "ESC TO STOP", 1);

        for (int i = 0; i < CREATURES; i++) {
            Sprite_Under_Clip(&creatures[i], double_buffer);
            Sprite_Draw_Clip(&creatures[i], double_buffer, 1);
        }

        Wait_For_Vertical_Retrace();
        Display_Double_Buffer(double_buffer, 0);

        // Put back what lay under the creatures, the last drawn first, before they move.
        for (int i = CREATURES - 1; i >= 0; i--)
            Sprite_Erase_Clip(&creatures[i], double_buffer);
        for (int i = 0; i < CREATURES; i++)
            Move(&creatures[i], &movers[i]);
        for (int i = 0; i < CREATURES; i++)
            for (int j = i + 1; j < CREATURES; j++)
                Bounce(&creatures[i], &movers[i], &creatures[j], &movers[j]);

        // The near hills move twice as fast as the far mountains.
        tick++;
        if (tick % 2 == 0)
            back_x = static_cast<std::int16_t>((back_x + 1) % BACK_WIDTH);
        front_x = static_cast<std::int16_t>((front_x + 1) % FRONT_WIDTH);

        if (kbhit() && getch() == 27)
            break;
    }

    for (int i = 0; i < CREATURES; i++)
        Sprite_Delete(&creatures[i]);
    Layer_Delete(&front);
    Layer_Delete(&back);
    Bitmap_Delete(&sky);
    Delete_Double_Buffer();
    SGM(0x03);
}

}  // namespace

int main(int argc, char** argv)
{
    static const pc_program program = {.name = "sprites_layers", .summary = "Bouncing sprites over two scrolling layers, drawn with the VGA library."};
    return pc_run(argc, argv, program, Sprites_And_Layers);
}
