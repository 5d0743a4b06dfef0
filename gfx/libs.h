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

#include "dos.h"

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

// ---------------------------------------------------------------------------------------------
// Mode 13h frame buffer and pixel primitives

void SGM(std::int16_t mode);
void Write_Pixel(std::int16_t x, std::int16_t y, std::int16_t color, signed char tst);
std::int16_t Read_Pixel(std::int16_t x, std::int16_t y, signed char tst);
void Line_H(std::int16_t x1, std::int16_t x2, std::int16_t y, std::int16_t color);
void Line_V(std::int16_t y1, std::int16_t y2, std::int16_t x, std::int16_t color);
void Draw_Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t color);
void Fill_Screen(std::int16_t color);
void Wait_For_Vertical_Retrace(void);

// ---------------------------------------------------------------------------------------------
// Palette registers

void Write_Color_Reg(std::int16_t index, RGB_color_ptr color);
RGB_color_ptr Read_Color_Reg(std::int16_t index, RGB_color_ptr color);
void Read_Palette(std::int16_t start_reg, std::int16_t end_reg, RGB_palette_ptr the_palette);
void Write_Palette(std::int16_t start_reg, std::int16_t end_reg, RGB_palette_ptr the_palette);

// ---------------------------------------------------------------------------------------------
// ROM-font text

void Print_Char(std::int16_t xc, std::int16_t yc, char c, std::int16_t color, std::int16_t transparent);
void Print_String(std::int16_t x, std::int16_t y, std::int16_t color, const char* string, std::int16_t transparent);

// ---------------------------------------------------------------------------------------------
// Timing

void Time_Delay(std::int16_t clicks);
std::int32_t Timer_Query(void);
void Timer_Program(std::int16_t timer, std::uint16_t rate);

// ---------------------------------------------------------------------------------------------
// Screen transitions

void Screen_Transition(std::int16_t effect);

// ---------------------------------------------------------------------------------------------
// Mode Z

void Set_Mode_Z(void);
void Fill_Screen_Z(std::int16_t color);
void Write_Pixel_Z(std::int16_t x, std::int16_t y, std::int16_t color);
void Set_Visual_Page_Mode_Z(std::int16_t page);
void Set_Working_Page_Mode_Z(std::int16_t page);

// ---------------------------------------------------------------------------------------------
// Double buffer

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

std::int16_t PCX_Init(pcx_picture_ptr image);
std::int16_t PCX_Load(const char* filename, pcx_picture_ptr image, std::int16_t load_palette);
void PCX_Delete(pcx_picture_ptr image);
void PCX_Show_Buffer(pcx_picture_ptr image);
void PCX_Copy_To_Buffer(pcx_picture_ptr image, far_ptr<unsigned char> buffer);

// ---------------------------------------------------------------------------------------------
// Sprites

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
