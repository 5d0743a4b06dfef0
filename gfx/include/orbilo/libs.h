#pragma once
// LIBS: the VGA graphics library.
//
// Mode 13h pixels, lines, rectangles and fills; the DAC colour registers; text in the BIOS ROM
// font; tick timing; screen transitions; the unchained mode Z with two pages; an off-screen double
// buffer; PCX pictures; sprites; bitmaps and horizontally scrolling layers.
//
// Conventions of every routine here:
//   - int is 16-bit signed (int16_t) unless a routine says otherwise; colours travel as such
//     integers and only their low byte is stored.
//   - Drawing, palette, timing and transition routines never check their arguments, never clip
//     (but for the _Clip sprite routines) and never fail.
//   - Pixel offsets are formed in 16-bit arithmetic on the offset of a far pointer, so every
//     buffer is one 64 KB window and coordinates off the screen wrap within it.
//   - Buffers of "320-wide" routines are far pointers to row 0, column 0 of rows of 320 bytes:
//     the screen (video_buffer), the double buffer, or a caller's block of that layout.
//   - transparent nonzero means pixels of value 0 are not drawn.
//   - The allocating routines return 1 on success, 0 on failure, and store the pointer they got,
//     null included, before they test it. Records belong to their callers; the pixel blocks that
//     a record points at belong to it from its init or create routine to its delete routine.

#include <cstdint>

#include "orbilo/dos.h"

// ---------------------------------------------------------------------------------------------
// Types

typedef struct RGB_color_typ {
    unsigned char red;    // 0 to 63
    unsigned char green;  // 0 to 63
    unsigned char blue;   // 0 to 63
} RGB_color, *RGB_color_ptr;

typedef struct RGB_palette_typ {
    std::int16_t start_reg;  // first register of the range
    std::int16_t end_reg;    // last register of the range, included
    RGB_color colors[256];   // entry i holds register i, whatever the range
} RGB_palette, *RGB_palette_ptr;

// The 128-byte header of a PCX file, byte for byte as in the file (16-bit fields little-endian).
typedef struct pcx_header_typ {
    char manufacturer;
    char version;
    char encoding;
    char bits_per_pixel;
    std::int16_t x, y;
    std::int16_t width, height;  // right column and bottom row of the picture window, inclusive
    std::int16_t horz_res;
    std::int16_t vert_res;
    char ega_palette[48];
    char reserved;
    char num_color_planes;
    std::int16_t bytes_per_line;
    std::int16_t palette_type;
    char padding[58];
} pcx_header, *pcx_header_ptr;
static_assert(sizeof(pcx_header) == 128, "pcx_header must have the file's layout");

typedef struct pcx_picture_typ {
    pcx_header header;
    RGB_color palette[256];
    far_ptr<unsigned char> buffer;  // 64001 bytes: 320 x 200 pixels and the byte decoding adds
} pcx_picture, *pcx_picture_ptr;

// What the last PCX_Load saw of its file, for a caller that judges whether a file is sound (a
// picture's last run may legitimately write byte 64000, so that byte alone cannot tell).
typedef struct pcx_load_info_typ {
    long palette_start;          // file offset of the last 768 bytes; -1 when the seek to them
                                 // failed (a file shorter than 768 bytes, or a stream)
    long data_end;               // file offset just past the last byte that decoding read
    std::int16_t data_complete;  // 0 when decoding met the end of the file (or read its limit)
} pcx_load_info, *pcx_load_info_ptr;

typedef struct sprite_typ {
    std::int16_t x, y;
    std::int16_t width, height;
    std::int16_t counter_1, counter_2, counter_3;
    std::int16_t threshold_1, threshold_2, threshold_3;
    far_ptr<unsigned char> frames[32];
    std::int16_t curr_frame;
    std::int16_t num_frames;
    std::int16_t state;
    far_ptr<unsigned char> background;
    std::int16_t x_clip, y_clip;
    std::int16_t width_clip, height_clip;
    std::int16_t visible;
} sprite, *sprite_ptr;

typedef struct bitmap_typ {
    std::int16_t x, y;
    std::int16_t width, height;
    far_ptr<unsigned char> buffer;
} bitmap, *bitmap_ptr;

typedef struct layer_typ {
    std::int16_t x, y;  // held for the caller
    std::int16_t width, height;
    far_ptr<unsigned char> buffer;
} layer, *layer_ptr;

// ---------------------------------------------------------------------------------------------
// Constants

constexpr std::int16_t SCREEN_WIDTH = 320;
constexpr std::int16_t SCREEN_HEIGHT = 200;

constexpr std::int16_t TRANSITION_FADE_BLACK = 0;
constexpr std::int16_t TRANSITION_FADE_WHITE = 1;
constexpr std::int16_t TRANSITION_WIPE_COLUMNS = 3;
constexpr std::int16_t TRANSITION_WIPE_ROWS = 4;
constexpr std::int16_t TRANSITION_DISSOLVE = 5;

// ---------------------------------------------------------------------------------------------
// Globals

extern far_ptr<unsigned char> video_buffer;  // A000:0000; mode Z points it at a page
extern far_ptr<unsigned char> rom_char_set;  // F000:FA6E, the ROM's 8 x 8 glyphs of codes 0-127
extern far_ptr<unsigned char> double_buffer;  // null while no double buffer exists
extern std::uint16_t double_buffer_height;    // 200 until a buffer is created
extern std::uint16_t double_buffer_size;      // in words: 32000 until a buffer is created
extern far_ptr<unsigned char> page_0_buffer;  // A000:0000
extern far_ptr<unsigned char> page_1_buffer;  // A000:8000
extern std::int16_t mode_z_page;              // held for callers; no routine reads it
extern std::uint16_t sprite_width;            // 16, for callers of Sprite_Init
extern std::uint16_t sprite_height;           // 16
extern pcx_load_info pcx_last_load;           // set by each PCX_Load that opened its file

// ---------------------------------------------------------------------------------------------
// Mode 13h frame buffer and pixel primitives
//
// 320 x 200, one palette index a byte; pixel (x, y) is byte y x 320 + x from video_buffer, formed
// in 16 bits: nothing is clipped, an x past 319 runs into the next row, a y off the screen wraps
// through the 64 KB window, of which bytes 64,000 to 65,535 are never shown.

// BIOS mode set (INT 10h, AH = 0, AL = mode): 13h clears display memory and loads the default
// palette; 03h is 80 x 25 text. Other modes are not emulated and change nothing.
void SGM(std::int16_t mode);
// Stores color's low byte at (x, y); tst nonzero takes x and y from the screen centre (160, 100).
// (This pair is inline: a caller's run of pixels then looks the screen up once, not per dot.)
inline void Write_Pixel(std::int16_t x, std::int16_t y, std::int16_t color, signed char tst)
{
    pc::expect_machine("Write_Pixel");
    if (tst) {
        x = static_cast<std::int16_t>(x + 160);
        y = static_cast<std::int16_t>(y + 100);
    }
    video_buffer[static_cast<std::uint16_t>(y * 320 + x)] = static_cast<unsigned char>(color);
}
// The byte at (x, y) as 0 to 255; tst as for Write_Pixel.
inline std::int16_t Read_Pixel(std::int16_t x, std::int16_t y, signed char tst)
{
    pc::expect_machine("Read_Pixel");
    if (tst) {
        x = static_cast<std::int16_t>(x + 160);
        y = static_cast<std::int16_t>(y + 100);
    }
    return static_cast<unsigned char>(video_buffer[static_cast<std::uint16_t>(y * 320 + x)]);
}
// From the smaller to the larger end, both included, as one block fill.
void Line_H(std::int16_t x1, std::int16_t x2, std::int16_t y, std::int16_t color);
// From the smaller to the larger end, both included.
void Line_V(std::int16_t y1, std::int16_t y2, std::int16_t x, std::int16_t color);
// Filled, both corners included; x1 and y1 must be the smaller: with y2 < y1, or x2 < x1, nothing
// is drawn (this library also draws nothing for the negative widths below x1 - 1).
void Draw_Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t color);
// All 64,000 screen bytes, two a store; the hidden bytes of the window stay as they were.
void Fill_Screen(std::int16_t color);
// Returns at the start of the next vertical retrace (one under way is let pass); no time-out.
void Wait_For_Vertical_Retrace(void);

// ---------------------------------------------------------------------------------------------
// Palette registers
//
// The DAC's 256 registers of red, green and blue, 6 bits each: a value above 63 keeps its low
// 6 bits. A register number's low byte reaches the adapter. Each call sends its own index.

// Loads register index with color.
void Write_Color_Reg(std::int16_t index, RGB_color_ptr color);
// Fills color from register index and returns the pointer it was given.
RGB_color_ptr Read_Color_Reg(std::int16_t index, RGB_color_ptr color);
// Copies registers start_reg to end_reg into colors[] of the record, then sets its start_reg and
// end_reg to the arguments (also when the range is empty). Registers outside 0 to 255 are
// skipped, so a bad range never writes past the record.
void Read_Palette(std::int16_t start_reg, std::int16_t end_reg, RGB_palette_ptr the_palette);
// Loads registers start_reg to end_reg from colors[] of the same numbers; the record's own
// start_reg and end_reg are not consulted. Registers outside 0 to 255 are skipped.
void Write_Palette(std::int16_t start_reg, std::int16_t end_reg, RGB_palette_ptr the_palette);

// ---------------------------------------------------------------------------------------------
// ROM-font text
//
// An 8 x 8 cell from the glyph of c at rom_char_set + c x 8, its top-left pixel at (xc, yc), with
// no clipping: past column 319 a cell runs on into the next rows. Ink takes color's low byte;
// the rest is written 0 unless transparent is nonzero. c is signed, so codes 128 to 255 read the
// 1 KB of ROM below the table, where this machine keeps a hollow box for every one of them.
// Print_String draws its characters 8 pixels apart, every byte (a line feed too) as its glyph.

void Print_Char(std::int16_t xc, std::int16_t yc, char c, std::int16_t color, std::int16_t transparent);
void Print_String(std::int16_t x, std::int16_t y, std::int16_t color, const char* string, std::int16_t transparent);

// ---------------------------------------------------------------------------------------------
// Timing
//
// A click is one step of the BIOS tick count at 0000:046C: about 55 ms at the BIOS rate, shorter
// after Timer_Program. The count returns to 0 at midnight.

// Busy-waits until the count has moved at least clicks steps from its value at the call; 0 or
// less returns after one test. A wait across midnight ends at the reset.
void Time_Delay(std::int16_t clicks);
// The tick count, read in one 32-bit access.
std::int32_t Timer_Query(void);
// Programs timer counter 0 (timer is its data port, 40h) with reload value rate (0 counts
// 65,536, the BIOS rate): the count then advances 1,193,182 / rate times a second. Never undone
// by the library.
void Timer_Program(std::int16_t timer, std::uint16_t rate);

// ---------------------------------------------------------------------------------------------
// Screen transitions

// effect is one of the TRANSITION_ codes; any other value (2 and negative ones included) returns
// at once and changes nothing. The fades change only registers, the wipes and the dissolve only
// display memory:
//   TRANSITION_FADE_BLACK    registers 1 to 254, 20 passes a tick apart: a component above 4
//                            loses 3, the others go to 0
//   TRANSITION_FADE_WHITE    registers 0 to 254, 20 passes a tick apart: each component gains 4
//                            up to 63
//   TRANSITION_WIPE_COLUMNS  columns to 0 from both edges, four a retrace, 80 frames
//   TRANSITION_WIPE_ROWS     rows to 0 from top and bottom, four a retrace, 50 frames
//   TRANSITION_DISSOLVE      1,000,001 pixels at places from rand() (row first) set to 0;
//                            the generator is never seeded here
// The dissolve draws from the emulated PC's C library (dos_rand, 0 to 32,767, the DOS compilers'
// generator), not from the host's rand, whose range and sequence differ between C libraries: the
// same generator state gives the same picture on every host.
void Screen_Transition(std::int16_t effect);

// ---------------------------------------------------------------------------------------------
// Mode Z: 320 x 400 in 256 colours, unchained, two pages.
//
// Pixel (x, y) is plane x AND 3, byte y x 80 + x / 4 from the working page (video_buffer).
// Page 0 is plane offsets 0000h-7CFFh (page_0_buffer, start address 0000h), page 1 8000h-FCFFh
// (page_1_buffer, start address 8000h). The page shown and the page drawn to are set apart:
//   Set_Mode_Z              mode 13h, then unchained with one scan line a row; clears the working
//                           page in all planes (the other page is not cleared); video_buffer
//                           is left where it was.
//   Fill_Screen_Z           all four planes of the working page; leaves the Map Mask at 0Fh.
//   Write_Pixel_Z           leaves the Map Mask at the pixel's plane.
//   Set_Visual_Page_Mode_Z  0 or 1; any other value writes no register; no wait. The adapter
//                           takes the new start address at its next vertical sync: call
//                           Wait_For_Vertical_Retrace after the flip, before drawing into the
//                           page that was shown until then.
//   Set_Working_Page_Mode_Z 0 is page 0, any other value page 1.
// A BIOS mode set ends mode Z but keeps video_buffer: call Set_Working_Page_Mode_Z(0) first.

void Set_Mode_Z(void);
void Fill_Screen_Z(std::int16_t color);
void Write_Pixel_Z(std::int16_t x, std::int16_t y, std::int16_t color);
void Set_Visual_Page_Mode_Z(std::int16_t page);
void Set_Working_Page_Mode_Z(std::int16_t page);

// ---------------------------------------------------------------------------------------------
// Double buffer: one off-screen frame of 320-byte rows in the far heap, shown with one word copy.
//
//   Create_Double_Buffer    num_lines 1 to 203; the block holds one spare row more, which is not
//                           cleared, filled or shown. A buffer created before is not freed:
//                           delete it first. On failure it prints "\nCouldn't allocate double
//                           buffer.", leaves double_buffer null and keeps the height and size.
//                           A num_lines outside 1 to 203 (from 204 rows on the 16-bit size no
//                           longer describes the block) is refused the same way, without asking
//                           the heap.
//   Delete_Double_Buffer    frees the block and sets double_buffer to null, so a second call does
//                           nothing; the height and size stay as they were.
//   Display_Double_Buffer   copies double_buffer_size words of any 320-wide block to video_buffer
//                           at row y; no wait for the retrace, no clipping.
//   fwordcpy                num_words is an unsigned count; 0 copies nothing; no overlap handling.
//   While no buffer exists, Fill_Double_Buffer and the _DB pixel and text routines do nothing and
//   Read_Pixel_DB gives 0, rather than write through a null pointer into the interrupt vectors.
//   Character codes 128 to 255 draw the ROM's no-glyph box, as Print_Char does.

std::int16_t Create_Double_Buffer(std::int16_t num_lines);
void Delete_Double_Buffer(void);
void Fill_Double_Buffer(std::int16_t color);
void Display_Double_Buffer(far_ptr<unsigned char> buffer, std::int16_t y);
void fwordcpy(far_ptr<void> destination, far_ptr<void> source, std::int16_t num_words);
void Write_Pixel_DB(std::int16_t x, std::int16_t y, std::int16_t color);
std::int16_t Read_Pixel_DB(std::int16_t x, std::int16_t y);
void Print_Char_DB(std::int16_t xc, std::int16_t yc, char c, std::int16_t color, std::int16_t transparent);
void Print_String_DB(std::int16_t x, std::int16_t y, std::int16_t color, const char* string, std::int16_t transparent);

// ---------------------------------------------------------------------------------------------
// PCX pictures
//
// 320 x 200 pictures of 256 colours. The header is kept byte for byte and never examined: every
// file is decoded as 320 x 200 one-byte pixels by the run-length rule (a byte of C0h or more is
// a count of its value minus 192 for the byte after it; any other byte is one pixel; runs cross
// rows), and the loop stores until more than 64,000 bytes are in, so byte 64000 of the block
// takes the byte after the picture (12 in a standard file). The palette is the file's last 768
// bytes divided by 4. Reads go through a buffered stream a byte at a time; the end of the file
// reads as 255, so a file that ends early fills the rest of the picture with 255 and its
// palette components read at the end hold 255 (the DAC shows them as 63). The result is 1
// whenever the file opened, whatever it held.
//
// Choices where the rule says nothing:
//   - A run that would carry past the 64,001-byte block is cut at the block's end; its bytes are
//     still counted, so the load ends as it would have. Nothing outside the block is written.
//   - A record whose PCX_Init failed (buffer null): the file is read into the header and the
//     palette as usual (and the palette loaded if asked), no pixel is stored anywhere, and the
//     result is 1.
//   - A name that opens but cannot be read from its first byte (a directory, on Linux) is a file
//     that cannot be opened: the message, the result 0, the record untouched.
//   - A file shorter than 768 bytes: the seek to its palette fails, and the palette reads go on
//     at the end of the file, where decoding left the stream, so every component holds 255.
//   - The file name is printed as data in the message, never used as a format.
//   - Decoding reads at most 128,002 bytes of pixel data, the most a picture can take (every
//     byte of the block as a run of one); past that the data reads as the end of the file. Only
//     runs of no pixels (C0h pairs) reach the limit: an endless stream of them once kept the
//     loop reading for ever. So a load reads at most 128 + 128,002 + 768 bytes of any stream.
//   - pcx_last_load tells where decoding ended, whether it met the end of the file, and where
//     the palette starts: in a sound file decoding ends at the palette or, when the last run
//     stops one pixel long and never reads the marker, one byte before it.
//   - PCX_Delete sets buffer to null (header and palette stay as they are), so a second delete
//     frees nothing; it once freed again whatever block the heap had handed out there since.

std::int16_t PCX_Init(pcx_picture_ptr image);
std::int16_t PCX_Load(const char* filename, pcx_picture_ptr image, std::int16_t load_palette);
void PCX_Delete(pcx_picture_ptr image);
void PCX_Show_Buffer(pcx_picture_ptr image);
void PCX_Copy_To_Buffer(pcx_picture_ptr image, far_ptr<unsigned char> buffer);

// ---------------------------------------------------------------------------------------------
// Sprites
//
// Frames are cut from a 320 x 200 sheet of width x height cells with one-pixel gaps: cell
// (cx, cy) starts at column (width + 1) x cx + 1, row (height + 1) x cy + 1. Every block (the
// background and each frame) holds width x height + 1 bytes, sized in 16-bit signed arithmetic.
// The clipped routines clip to 320 columns by double_buffer_height rows, one edge per axis, and
// record the visible part in x_clip, y_clip, width_clip, height_clip for Sprite_Erase_Clip.
// Sprite_Draw_Clip leaves a sprite with visible 0 undrawn; Sprite_Under_Clip or Sprite_Init shows
// it again.
//
// Choices of this library:
//   - A size that the heap cannot serve, or whose 16-bit computation wraps past 65,535, leaves
//     the block null. No routine writes through a null block: a save or restore without a
//     background, or a draw without a frame, copies nothing (the clipped routines still clip and
//     set visible and the clip fields).
//   - PCX_Get_Sprite ignores a slot outside 0 to 31; the draw routines draw nothing when
//     curr_frame is outside 0 to 31 or names an empty slot. A second cut into a slot does not
//     free the first block; num_frames counts the cuts.
//   - Sprite_Init sets the clip rectangle empty (all four fields 0), so a Sprite_Erase_Clip
//     before any clipped save or draw restores nothing.
//   - Sprite_Delete sets every pointer it frees to null, so a second delete frees nothing.
//   - Sprites_Collide returns 1 when the two rectangles (x, y, width, height) share at least one
//     pixel and 0 otherwise; rectangles that only touch along an edge do not collide. (The
//     routine once returned 0 for every pair.)

void PCX_Get_Sprite(pcx_picture_ptr image, sprite_ptr sprite, std::int16_t sprite_frame, std::int16_t cell_x,
                    std::int16_t cell_y);
void Sprite_Init(sprite_ptr sprite, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                 std::int16_t c1, std::int16_t c2, std::int16_t c3, std::int16_t t1, std::int16_t t2, std::int16_t t3);
void Sprite_Delete(sprite_ptr sprite);
void Sprite_Under(sprite_ptr sprite, far_ptr<unsigned char> buffer);
void Sprite_Erase(sprite_ptr sprite, far_ptr<unsigned char> buffer);
void Sprite_Draw(sprite_ptr sprite, far_ptr<unsigned char> buffer, std::int16_t transparent);
void Sprite_Under_Clip(sprite_ptr sprite, far_ptr<unsigned char> buffer);
void Sprite_Erase_Clip(sprite_ptr sprite, far_ptr<unsigned char> buffer);
void Sprite_Draw_Clip(sprite_ptr sprite, far_ptr<unsigned char> buffer, std::int16_t transparent);
std::int16_t Sprites_Collide(sprite_ptr sprite_1, sprite_ptr sprite_2);

// ---------------------------------------------------------------------------------------------
// Bitmaps and scrolling layers
//
// A bitmap's block holds width x height + 1 bytes and a layer's width x height + 2, computed in
// 16-bit signed arithmetic: a bitmap holds at most 32,766 pixels (200 x 200 fails), a layer at
// most 32,765 (320 x 102, 640 x 51; 320 x 103 fails). Failures return 0, leave buffer null and
// print nothing; Layer_Create stores width and height only on success, Bitmap_Allocate never.
// Layer_Draw shows layer column (source_x + c) modulo the layer's width at destination column c,
// as at most two runs a row.
//
// Choices of this library:
//   - Sizes whose 16-bit computation wraps past 65,535 (65,536 pixels and more for a bitmap,
//     65,534 and more for a layer) are refused with 0 and a null buffer, like the others.
//   - Bitmap_Delete and Layer_Delete set buffer to null, so a second delete frees nothing; with a
//     null buffer Bitmap_Get, Bitmap_Put, Layer_Build and Layer_Draw copy nothing.
//   - Layer_Draw draws nothing for a layer narrower than 320, and takes a source_x outside 0 to
//     the layer's width modulo the width, so every run stays inside the layer row.
//   - A width of 0 or less (a record's width changed by its caller, a Layer_Build width) copies
//     nothing, opaque or transparent; the opaque copies once took it as an unsigned count, so
//     a width of -3 copied 65,533 bytes a row. The sprite routines share these row copies.

std::int16_t Bitmap_Allocate(bitmap_ptr image, std::int16_t width, std::int16_t height);
void Bitmap_Delete(bitmap_ptr the_bitmap);
void Bitmap_Get(bitmap_ptr image, far_ptr<unsigned char> source);
void Bitmap_Put(bitmap_ptr image, far_ptr<unsigned char> destination, std::int16_t transparent);
std::int16_t Layer_Create(layer_ptr dest_layer, std::int16_t width, std::int16_t height);
void Layer_Delete(layer_ptr the_layer);
void Layer_Build(layer_ptr dest_layer, std::int16_t dest_x, std::int16_t dest_y, far_ptr<unsigned char> source_buffer,
                 std::int16_t source_x, std::int16_t source_y, std::int16_t width, std::int16_t height);
void Layer_Draw(layer_ptr source_layer, std::int16_t source_x, std::int16_t source_y, far_ptr<unsigned char> dest_buffer,
                std::int16_t dest_y, std::int16_t dest_height, std::int16_t transparent);
