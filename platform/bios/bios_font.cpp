#include "bios/bios_font.h"

namespace pc {

namespace {

// The glyphs are drawn as a sheet: each strip shows eight consecutive codes side by side, one
// string a pixel row, 'X' ink and '.' paper, a space between glyphs. Capitals and digits stand on
// rows 0-6 and lowercase on rows 2-6; row 7 is only for the tails of g, j, p, q, y (whose bodies
// sit a row higher to make room) and for '_', ',' and ';'. Letters and digits leave column 7
// empty, so text stays legible when cells are packed 8 pixels apart. Codes 0-31 are blank but for
// a few pictures, so a stray control code draws nothing surprising.
constexpr unsigned StripGlyphs = 8;
constexpr unsigned CellChars = 9;  // eight pixels and the separating space
constexpr unsigned FontCodes = 128;

struct Strip {
    unsigned first_code;
    const char* rows[GlyphBytes];
};

// clang-format off
constexpr Strip font_sheet[] = {
    {0x00,
     {
         //  00       01       02       03       04       05       06       07
         "........ .XXXXXX. .XXXXXX. .XX.XX.. ...X.... ..XXX... ...X.... ........",
         "........ X......X XXXXXXXX XXXXXXX. ..XXX... ..XXX... ..XXX... ........",
         "........ X.X..X.X XX.XX.XX XXXXXXX. .XXXXX.. XX.X.XX. .XXXXX.. ........",
         "........ X......X XXXXXXXX XXXXXXX. XXXXXXX. XXXXXXX. XXXXXXX. ........",
         "........ X.X..X.X XX.XX.XX .XXXXX.. .XXXXX.. XX.X.XX. XXXXXXX. ........",
         "........ X..XX..X XXX..XXX ..XXX... ..XXX... ...X.... XX.X.XX. ........",
         "........ X......X XXXXXXXX ...X.... ...X.... ..XXX... ...X.... ........",
         "........ .XXXXXX. .XXXXXX. ........ ........ ........ ..XXX... ........",
     }},
    {0x08,
     {
         //  08       09       0A       0B       0C       0D       0E       0F
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {0x10,
     {
         //  10       11       12       13       14       15       16       17
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {0x18,
     {
         //  18       19       1A       1B       1C       1D       1E       1F
         "..XX.... ..XX.... ........ ........ ........ ........ ........ ........",
         ".XXXX... ..XX.... ....X... ..X..... ........ ........ ........ ........",
         "XXXXXX.. ..XX.... ....XX.. .XX..... ........ ........ ........ ........",
         "..XX.... ..XX.... XXXXXXX. XXXXXXX. ........ ........ ........ ........",
         "..XX.... XXXXXX.. ....XX.. .XX..... ........ ........ ........ ........",
         "..XX.... .XXXX... ....X... ..X..... ........ ........ ........ ........",
         "..XX.... ..XX.... ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {0x20,
     {
         //  sp       !        "        #        $        %        &        '
         "........ ..XX.... .XX.XX.. .XX.XX.. ..XX.... ........ .XXX.... ..XX....",
         "........ ..XX.... .XX.XX.. .XX.XX.. .XXXXX.. XX...XX. XX.XX... ..XX....",
         "........ ..XX.... .X..X... XXXXXXX. XX...... XX..XX.. XX.XX... .XX.....",
         "........ ..XX.... ........ .XX.XX.. .XXXX... ...XX... .XXX.... ........",
         "........ ..XX.... ........ XXXXXXX. ....XX.. ..XX.... XX.XX.X. ........",
         "........ ........ ........ .XX.XX.. XXXXX... .XX..XX. XX..XX.. ........",
         "........ ..XX.... ........ .XX.XX.. ..XX.... XX...XX. .XXX.XX. ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {0x28,
     {
         //  (        )        *        +        ,        -        .        /
         "...XX... .XX..... ........ ........ ........ ........ ........ .....XX.",
         "..XX.... ..XX.... XX..XX.. ..XX.... ........ ........ ........ ....XX..",
         ".XX..... ...XX... .XXXX... ..XX.... ........ ........ ........ ...XX...",
         ".XX..... ...XX... XXXXXX.. XXXXXX.. ........ XXXXXX.. ........ ..XX....",
         ".XX..... ...XX... .XXXX... ..XX.... ........ ........ ........ .XX.....",
         "..XX.... ..XX.... XX..XX.. ..XX.... ..XX.... ........ ..XX.... XX......",
         "...XX... .XX..... ........ ........ ..XX.... ........ ..XX.... ........",
         "........ ........ ........ ........ .XX..... ........ ........ ........",
     }},
    {0x30,
     {
         //  0        1        2        3        4        5        6        7
         ".XXXX... ..XX.... .XXXX... .XXXX... ...XX... XXXXXX.. ..XXX... XXXXXX..",
         "XX..XX.. .XXX.... XX..XX.. XX..XX.. ..XXX... XX...... .XX..... XX..XX..",
         "XX.XXX.. XXXX.... ....XX.. ....XX.. .XXXX... XXXXX... XX...... ....XX..",
         "XXXXXX.. ..XX.... ...XX... ..XXX... XX.XX... ....XX.. XXXXX... ...XX...",
         "XXX.XX.. ..XX.... ..XX.... ....XX.. XXXXXX.. ....XX.. XX..XX.. ..XX....",
         "XX..XX.. ..XX.... .XX..... XX..XX.. ...XX... XX..XX.. XX..XX.. ..XX....",
         ".XXXX... XXXXXX.. XXXXXX.. .XXXX... ...XX... .XXXX... .XXXX... ..XX....",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {0x38,
     {
         //  8        9        :        ;        <        =        >        ?
         ".XXXX... .XXXX... ........ ........ ...XX... ........ XX...... .XXXX...",
         "XX..XX.. XX..XX.. ........ ........ ..XX.... ........ .XX..... XX..XX..",
         "XX..XX.. XX..XX.. ..XX.... ..XX.... .XX..... XXXXXX.. ..XX.... ....XX..",
         ".XXXX... .XXXXX.. ..XX.... ..XX.... XX...... ........ ...XX... ...XX...",
         "XX..XX.. ....XX.. ........ ........ .XX..... XXXXXX.. ..XX.... ..XX....",
         "XX..XX.. ...XX... ..XX.... ..XX.... ..XX.... ........ .XX..... ........",
         ".XXXX... .XXX.... ..XX.... ..XX.... ...XX... ........ XX...... ..XX....",
         "........ ........ ........ .XX..... ........ ........ ........ ........",
     }},
    {0x40,
     {
         //  @        A        B        C        D        E        F        G
         ".XXXX... ..XX.... XXXXX... .XXXX... XXXX.... XXXXXX.. XXXXXX.. .XXXX...",
         "XX..XX.. .XXXX... XX..XX.. XX..XX.. XX.XX... XX...... XX...... XX..XX..",
         "XX.XXX.. XX..XX.. XX..XX.. XX...... XX..XX.. XX...... XX...... XX......",
         "XX.XXX.. XX..XX.. XXXXX... XX...... XX..XX.. XXXXX... XXXXX... XX.XXX..",
         "XX.XX... XXXXXX.. XX..XX.. XX...... XX..XX.. XX...... XX...... XX..XX..",
         "XX...... XX..XX.. XX..XX.. XX..XX.. XX.XX... XX...... XX...... XX..XX..",
         ".XXXX... XX..XX.. XXXXX... .XXXX... XXXX.... XXXXXX.. XX...... .XXXXX..",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {0x48,
     {
         //  H        I        J        K        L        M        N        O
         "XX..XX.. .XXXX... ...XXX.. XX..XX.. XX...... XX...XX. XX..XX.. .XXXX...",
         "XX..XX.. ..XX.... ....XX.. XX.XX... XX...... XXX.XXX. XXX.XX.. XX..XX..",
         "XX..XX.. ..XX.... ....XX.. XXXX.... XX...... XXXXXXX. XXXXXX.. XX..XX..",
         "XXXXXX.. ..XX.... ....XX.. XXX..... XX...... XX.X.XX. XX.XXX.. XX..XX..",
         "XX..XX.. ..XX.... XX..XX.. XXXX.... XX...... XX...XX. XX..XX.. XX..XX..",
         "XX..XX.. ..XX.... XX..XX.. XX.XX... XX...... XX...XX. XX..XX.. XX..XX..",
         "XX..XX.. .XXXX... .XXXX... XX..XX.. XXXXXX.. XX...XX. XX..XX.. .XXXX...",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {0x50,
     {
         //  P        Q        R        S        T        U        V        W
         "XXXXX... .XXXX... XXXXX... .XXXX... XXXXXX.. XX..XX.. XX..XX.. XX...XX.",
         "XX..XX.. XX..XX.. XX..XX.. XX..XX.. ..XX.... XX..XX.. XX..XX.. XX...XX.",
         "XX..XX.. XX..XX.. XX..XX.. XX...... ..XX.... XX..XX.. XX..XX.. XX...XX.",
         "XXXXX... XX..XX.. XXXXX... .XXXX... ..XX.... XX..XX.. XX..XX.. XX.X.XX.",
         "XX...... XX.XXX.. XXXX.... ....XX.. ..XX.... XX..XX.. XX..XX.. XXXXXXX.",
         "XX...... .XXXX... XX.XX... XX..XX.. ..XX.... XX..XX.. .XXXX... XXX.XXX.",
         "XX...... ....XXX. XX..XX.. .XXXX... ..XX.... .XXXX... ..XX.... XX...XX.",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {0x58,
     {
         //  X        Y        Z        [        \        ]        ^        _
         "XX..XX.. XX..XX.. XXXXXX.. .XXXX... XX...... .XXXX... ..XX.... ........",
         "XX..XX.. XX..XX.. ....XX.. .XX..... .XX..... ...XX... .XXXX... ........",
         ".XXXX... XX..XX.. ...XX... .XX..... ..XX.... ...XX... XX..XX.. ........",
         "..XX.... .XXXX... ..XX.... .XX..... ...XX... ...XX... ........ ........",
         ".XXXX... ..XX.... .XX..... .XX..... ....XX.. ...XX... ........ ........",
         "XX..XX.. ..XX.... XX...... .XX..... .....XX. ...XX... ........ ........",
         "XX..XX.. ..XX.... XXXXXX.. .XXXX... ........ .XXXX... ........ ........",
         "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
     }},
    {0x60,
     {
         //  `        a        b        c        d        e        f        g
         ".XX..... ........ XX...... ........ ....XX.. ........ ..XXX... ........",
         "..XX.... ........ XX...... ........ ....XX.. ........ .XX..... ........",
         "...X.... .XXXX... XXXXX... .XXXX... .XXXXX.. .XXXX... XXXX.... .XXXXX..",
         "........ ....XX.. XX..XX.. XX..XX.. XX..XX.. XX..XX.. .XX..... XX..XX..",
         "........ .XXXXX.. XX..XX.. XX...... XX..XX.. XXXXXX.. .XX..... XX..XX..",
         "........ XX..XX.. XX..XX.. XX..XX.. XX..XX.. XX...... .XX..... .XXXXX..",
         "........ .XXXXX.. XXXXX... .XXXX... .XXXXX.. .XXXX... .XX..... ....XX..",
         "........ ........ ........ ........ ........ ........ ........ XXXXX...",
     }},
    {0x68,
     {
         //  h        i        j        k        l        m        n        o
         "XX...... ..XX.... ....XX.. XX...... .XXX.... ........ ........ ........",
         "XX...... ........ ........ XX...... ..XX.... ........ ........ ........",
         "XXXXX... .XXX.... ...XXX.. XX..XX.. ..XX.... XXX.XX.. XXXXX... .XXXX...",
         "XX..XX.. ..XX.... ....XX.. XX.XX... ..XX.... XX.X.XX. XX..XX.. XX..XX..",
         "XX..XX.. ..XX.... ....XX.. XXXX.... ..XX.... XX.X.XX. XX..XX.. XX..XX..",
         "XX..XX.. ..XX.... ....XX.. XX.XX... ..XX.... XX.X.XX. XX..XX.. XX..XX..",
         "XX..XX.. .XXXX... XX..XX.. XX..XX.. .XXXX... XX.X.XX. XX..XX.. .XXXX...",
         "........ ........ .XXXX... ........ ........ ........ ........ ........",
     }},
    {0x70,
     {
         //  p        q        r        s        t        u        v        w
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ .XX..... ........ ........ ........",
         "XXXXX... .XXXXX.. XX.XXX.. .XXXXX.. XXXXX... XX..XX.. XX..XX.. XX...XX.",
         "XX..XX.. XX..XX.. XXX..... XX...... .XX..... XX..XX.. XX..XX.. XX...XX.",
         "XX..XX.. XX..XX.. XX...... .XXXX... .XX..... XX..XX.. XX..XX.. XX.X.XX.",
         "XXXXX... .XXXXX.. XX...... ....XX.. .XX..... XX..XX.. .XXXX... XXXXXXX.",
         "XX...... ....XX.. XX...... XXXXX... ..XXX... .XXXXX.. ..XX.... .XX.XX..",
         "XX...... ....XXX. ........ ........ ........ ........ ........ ........",
     }},
    {0x78,
     {
         //  x        y        z        {        |        }        ~        7F
         "........ ........ ........ ...XXX.. ..XX.... XXX..... .XXX.XX. ........",
         "........ ........ ........ ..XX.... ..XX.... ..XX.... XX.XXX.. ...X....",
         "XX..XX.. XX..XX.. XXXXXX.. ..XX.... ..XX.... ..XX.... ........ ..XXX...",
         ".XXXX... XX..XX.. ...XX... XXX..... ..XX.... ...XXX.. ........ .XX.XX..",
         "..XX.... XX..XX.. ..XX.... ..XX.... ..XX.... ..XX.... ........ XX...XX.",
         ".XXXX... .XXXXX.. .XX..... ..XX.... ..XX.... ..XX.... ........ XX...XX.",
         "XX..XX.. ....XX.. XXXXXX.. ...XXX.. ..XX.... XXX..... ........ XXXXXXX.",
         "........ XXXXX... ........ ........ ........ ........ ........ ........",
     }},
};
// clang-format on

// Any malformed row (wrong length, a stray character) stops the build rather than shipping a
// shifted glyph: these run only at compile time and a throw there is a compile error.
consteval std::uint8_t pack_row(const char* cell)
{
    std::uint8_t bits = 0;
    for (unsigned col = 0; col < 8; ++col) {
        if (cell[col] != 'X' && cell[col] != '.')
            throw "a glyph row is eight of 'X' and '.'";
        bits = static_cast<std::uint8_t>(bits << 1 | (cell[col] == 'X' ? 1 : 0));
    }
    return bits;
}

consteval std::array<std::uint8_t, FontCodes * GlyphBytes> build_font()
{
    std::array<std::uint8_t, FontCodes * GlyphBytes> font{};
    std::array<bool, FontCodes> drawn{};
    for (const Strip& strip : font_sheet) {
        for (unsigned k = 0; k < StripGlyphs; ++k) {
            const unsigned code = strip.first_code + k;
            if (code >= FontCodes || drawn[code])
                throw "each code from 0 to 127 is drawn once";
            drawn[code] = true;
        }
        for (unsigned row = 0; row < GlyphBytes; ++row) {
            const char* line = strip.rows[row];
            for (unsigned k = 0; k < StripGlyphs; ++k) {
                const char* cell = line + k * CellChars;
                font[(strip.first_code + k) * GlyphBytes + row] = pack_row(cell);
                if (cell[8] != (k + 1 < StripGlyphs ? ' ' : '\0'))
                    throw "a strip row is eight glyph rows, one space apart";
            }
        }
    }
    for (bool d : drawn)
        if (!d)
            throw "each code from 0 to 127 is drawn once";
    return font;
}

consteval std::array<std::uint8_t, GlyphBytes> build_glyph(const char* const (&rows)[GlyphBytes])
{
    std::array<std::uint8_t, GlyphBytes> glyph{};
    for (unsigned row = 0; row < GlyphBytes; ++row) {
        glyph[row] = pack_row(rows[row]);
        if (rows[row][8] != '\0')
            throw "a glyph row is eight of 'X' and '.'";
    }
    return glyph;
}

}  // namespace

// Filled in at compile time, so code that builds the ROM image during static initialisation
// already sees the glyphs.
constinit const std::array<std::uint8_t, FontCodes * GlyphBytes> bios_font_8x8 = build_font();

// A hollow box looks like no character, so a code without a glyph is plainly not text.
constinit const std::array<std::uint8_t, GlyphBytes> bios_font_no_glyph = build_glyph({
    "........",
    ".XXXXX..",
    ".X...X..",
    ".X...X..",
    ".X...X..",
    ".X...X..",
    ".XXXXX..",
    "........",
});

}  // namespace pc
