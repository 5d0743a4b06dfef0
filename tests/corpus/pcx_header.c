/* pcx_header.c - a PCX file written and read back through far structs.
 *
 * A 64x40 picture of grey bands is made in a far buffer and saved as
 * PIC.PCX: its 128-byte header written with fwrite from a struct in far
 * memory, the pixels run-length encoded, the 256-colour palette after a 0Ch
 * byte.  The header is then read back with fread into another far struct,
 * checked field by field, and the picture decoded into mode 13h with the
 * file's palette.  A BMP file header (14 bytes: a word, then longs at odd
 * places, as the byte-packed DOS layout had it) is written the same way
 * and its bytes looked at one by one.
 *
 * Check: the console says "header 128 bytes", "read 10 5 1 8 64x40 planes 1
 * line 64", "pixels 2560 palette 12", "bmp 14 bytes, size 1078 at 2,
 * offset 54 at 10"; the snapshot shows band 17 (grey 4 of 63) at 20,5 and
 * band 147 (grey 36) at 60,39, black beyond the picture; the scratch folder
 * holds PIC.PCX and SHAPE.BMP besides the snapshot; status 0.
 */
#include <stdio.h>
#include <alloc.h>
#include <mem.h>
#include <conio.h>
#include <dos.h>

#define WIDTH 64
#define HEIGHT 40

typedef unsigned char byte;

struct pcx_header {
    char manufacturer;
    char version;
    char encoding;
    char bits_per_pixel;
    int xmin, ymin, xmax, ymax;
    int hres, vres;
    byte ega_palette[48];
    char reserved;
    char planes;
    int bytes_per_line;
    int palette_type;
    char filler[58];
};

struct bmp_file_header {
    unsigned type;
    unsigned long size;
    unsigned reserved1, reserved2;
    unsigned long offset;
};

byte far *video = (byte far *)0xA0000000L;

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void save_pcx(char *name, byte far *pixels)
{
    struct pcx_header far *h = farcalloc(1, sizeof(struct pcx_header));
    FILE *f = fopen(name, "wb");
    int x, y, i;

    h->manufacturer = 10;
    h->version = 5;
    h->encoding = 1;
    h->bits_per_pixel = 8;
    h->xmax = WIDTH - 1;
    h->ymax = HEIGHT - 1;
    h->hres = h->vres = 72;
    h->planes = 1;
    h->bytes_per_line = WIDTH;
    h->palette_type = 2;
    fwrite(h, sizeof(struct pcx_header), 1, f);
    for (y = 0; y < HEIGHT; y++) {
        byte far *row = pixels + y * WIDTH;
        for (x = 0; x < WIDTH; x += i) {
            for (i = 1; x + i < WIDTH && i < 63 && row[x + i] == row[x]; i++)
                ;
            if (i > 1 || row[x] >= 0xC0)
                fputc(0xC0 | i, f);
            fputc(row[x], f);
        }
    }
    fputc(12, f);
    for (i = 0; i < 256; i++) {
        fputc(i, f);
        fputc(i, f);
        fputc(i, f);
    }
    fclose(f);
    farfree(h);
}

void show_pcx(char *name)
{
    struct pcx_header far *h = farmalloc(sizeof(struct pcx_header));
    FILE *f = fopen(name, "rb");
    int c, count, n = 0, width, height;
    byte colour[3];

    fread(h, sizeof(struct pcx_header), 1, f);
    width = h->xmax - h->xmin + 1;
    height = h->ymax - h->ymin + 1;
    printf("read %d %d %d %d %dx%d planes %d line %d\n", h->manufacturer, h->version, h->encoding,
           h->bits_per_pixel, width, height, h->planes, h->bytes_per_line);
    getch();
    set_mode(0x13);
    while (n < width * height && (c = fgetc(f)) != EOF) {
        count = 1;
        if ((c & 0xC0) == 0xC0) {
            count = c & 0x3F;
            c = fgetc(f);
        }
        while (count-- > 0) {
            video[(n / width) * 320 + n % width] = c;
            n++;
        }
    }
    c = fgetc(f);
    outportb(0x3C8, 0);
    for (count = 0; count < 256; count++) {
        fread(colour, 1, 3, f);
        outportb(0x3C9, colour[0] >> 2);
        outportb(0x3C9, colour[1] >> 2);
        outportb(0x3C9, colour[2] >> 2);
    }
    fclose(f);
    farfree(h);
    getch();
    set_mode(0x03);
    printf("pixels %d palette %d\n", n, c);
}

void save_bmp_header(char *name)
{
    struct bmp_file_header far *b = farmalloc(sizeof(struct bmp_file_header));
    byte bytes[16];
    FILE *f = fopen(name, "wb");

    b->type = 0x4D42;
    b->size = 1078;
    b->reserved1 = b->reserved2 = 0;
    b->offset = 54;
    fwrite(b, sizeof(struct bmp_file_header), 1, f);
    fclose(f);
    f = fopen(name, "rb");
    fread(bytes, 1, sizeof(bytes), f);
    fclose(f);
    printf("bmp %u bytes, size %u at 2, offset %u at 10\n", sizeof(struct bmp_file_header),
           bytes[2] | bytes[3] << 8, bytes[10] | bytes[11] << 8);
    farfree(b);
}

int main(void)
{
    byte far *picture = farmalloc((long)WIDTH * HEIGHT);
    int x, y;

    for (y = 0; y < HEIGHT; y++)
        for (x = 0; x < WIDTH; x++)
            picture[y * WIDTH + x] = (y / 4) * 16 + x / 16;
    printf("header %u bytes\n", sizeof(struct pcx_header));
    save_pcx("PIC.PCX", picture);
    show_pcx("PIC.PCX");
    save_bmp_header("SHAPE.BMP");
    farfree(picture);
    return 0;
}
