#pragma once
// ORBILO: the demo. main switches to mode 13h, plays four scenes (a swinging ellipse of dots, a
// colour-ring tunnel, sine curves with palette fades, a greetings dot scroller), tests for ESC at
// fixed points, flashes the screen, returns to text mode and prints two closing lines.

#include <cstdint>

#include "orbilo/libs.h"

namespace orbilo {

// The variables that the stages share with main and hand on to one another.
typedef struct scene_state_typ {
    std::int16_t x = -84;  // ellipse: centre offset; greetings: window column
    std::int16_t y = 0;    // ellipse: centre offset; greetings: window row
    float d2 = 0.0f;       // ellipse: vertical factor
    float delta = 0.66f;   // tunnel rings: vertical factor; never changed
    float rad1 = 1.4f;     // sine curves: vertical factors
    float rad2 = 1.3f;
    float rad3 = 1.2f;
    std::int16_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;  // counters; each stage sets what it reads first
    std::int16_t index = 0;                       // palette register counter; ring wipe centre
    std::int16_t radius = 0;                      // tunnel: ring radius within a frame
    unsigned char tmp = 0;                        // tunnel: value entering col[1]
    unsigned char col[256] = {};                  // tunnel: ring colours, entries 1 to 30
    RGB_color color = {0, 0, 0};                  // running colour of the palette routines
    std::int16_t chk = 0;                         // greetings: frame counter
    std::int16_t a = 0;                           // the key read at the last ESC test that found one
} scene_state, *scene_state_ptr;

void main(void);

// The driver's steps.
bool Poll_Escape(scene_state_ptr s);
void Flash_Screen(void);
void Draw_Rec(std::int16_t vux, std::int16_t vuy, std::int16_t hnx, std::int16_t hny, std::int16_t col);

// The four stages.
void Play_Ellipse(scene_state_ptr s);
void Play_Tunnel(scene_state_ptr s);
bool Play_Sines(scene_state_ptr s);  // true when ESC was read during its frames
void Play_Greetings(scene_state_ptr s);

// The scenes' drawing and palette routines.

// A float-to-int conversion as the scenes make it: toward zero. A result beyond 16 bits keeps
// its low 16 bits, as a conversion through a long does; one beyond 32 bits (or not a number),
// where a plain C++ cast would be undefined, is pinned to the nearest long first.
inline std::int16_t To_Int(double value)
{
    std::int32_t wide = 0;
    if (value > -2147483649.0 && value < 2147483648.0)  // the usual case: truncation fits
        wide = static_cast<std::int32_t>(value);
    else if (value > 0)
        wide = INT32_MAX;
    else if (value < 0)
        wide = INT32_MIN;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(wide)));
}

// Sine and cosine of the whole degrees 0 to 359, each taken as degree x 3.141592654 / 180.0
// radians. The scenes' angles are all such degrees, so each value is worked out once; an entry
// is the very double that sin or cos gives for that angle on every call. (An angle converted with
// another constant, such as 3.141592, is not in this table.)
typedef struct degree_table_typ {
    double sine[360];
    double cosine[360];
} degree_table;
extern const degree_table degrees;

// One ring of dots around (mx, my) from the screen centre, every plus degrees from 0. Z 0 draws
// with Write_Pixel, Z 1 with Write_Pixel_Z; sp 1 skips dots more than 159 across or 99 up or
// down from the centre, sp 0 tests nothing. Any other Z or sp, or a plus of 0 or less (the
// angle would never reach 360), draws nothing.
void Sineme(std::int16_t mx, std::int16_t my, unsigned char color, std::int16_t rad, float delta1, std::int16_t Z,
            std::int16_t plus, std::int16_t sp);
// One tunnel frame: 30 rings, the colour table moved outward (rotate: the old col[30] enters
// col[1]; otherwise 0), a wait for the next tick.
void Draw_Tunnel(scene_state_ptr s, std::int16_t mx, std::int16_t my, bool rotate);
void Sines(std::int16_t x, std::int16_t y, std::int16_t xp1, std::int16_t xp2, std::int16_t rad, float delta1,
           std::int16_t color);
void Draw_Sine(float delta1, float delta2, float delta3);
void Blacken_Palette(scene_state_ptr s);
void Set_Blue_Palette(scene_state_ptr s);

// The greetings scroller's own state, given its values when the stage starts; sxp and syp (the
// wobble angles) start at 0 with the program and are set back to 0 after every frame.
extern std::int16_t ymax, y1, x1, l1, l2, del, c1, c2a, c2b, c4, sxp, sx, cc, syp, sy;
// The six hidden lines of greetings; 40 characters of each are typed.
extern const char greeting_lines[6][42];
// Types the first n characters of word from (x, y), 9 pixels apart, in color over what is there,
// waiting del clicks after each.
void PS(std::int16_t x, std::int16_t y, const char* word, std::int16_t n, std::int16_t color, std::int16_t del);

}  // namespace orbilo
