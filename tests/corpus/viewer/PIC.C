/* PIC.C - pictures: made, saved as a .PIC file (the letters PIC1, width
 * and height low byte first, the palette, the pixels), loaded and shown.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dos.h>
#include "pic.h"

PICTURE *pic_new(char *name)
{
    PICTURE *pic = malloc(sizeof(PICTURE));

    if (pic == NULL)
        return NULL;
    pic->width = PIC_W;
    pic->height = PIC_H;
    pic->palette = malloc(PAL_BYTES);
    pic->pixels = malloc(PIC_BYTES);
    pic->name = name;
    if (pic->palette == NULL || pic->pixels == NULL) {
        pic_free(pic);
        return NULL;
    }
    return pic;
}

void pic_free(PICTURE *pic)
{
    if (pic->palette != NULL)
        free(pic->palette);
    if (pic->pixels != NULL)
        free(pic->pixels);
    free(pic);
}

static void put_word(unsigned w, FILE *f)
{
    fputc(w & 0xFF, f);
    fputc(w >> 8, f);
}

static unsigned get_word(FILE *f)
{
    unsigned low = fgetc(f);
    return low | (fgetc(f) << 8);
}

int pic_save(PICTURE *pic, char *file)
{
    FILE *f = fopen(file, "wb");

    if (f == NULL)
        return 0;
    fwrite("PIC1", 1, 4, f);
    put_word(pic->width, f);
    put_word(pic->height, f);
    fwrite(pic->palette, 1, PAL_BYTES, f);
    fwrite(pic->pixels, 1, PIC_BYTES, f);
    fclose(f);
    return 1;
}

PICTURE *pic_load(char *file)
{
    char magic[4];
    FILE *f = fopen(file, "rb");
    PICTURE *pic;

    if (f == NULL)
        return NULL;
    if (fread(magic, 1, 4, f) != 4 || memcmp(magic, "PIC1", 4) != 0 ||
        (pic = pic_new(file)) == NULL) {
        fclose(f);
        return NULL;
    }
    pic->width = get_word(f);
    pic->height = get_word(f);
    if (fread(pic->palette, 1, PAL_BYTES, f) != PAL_BYTES ||
        fread(pic->pixels, 1, PIC_BYTES, f) != PIC_BYTES) {
        pic_free(pic);
        pic = NULL;
    }
    fclose(f);
    return pic;
}

void pic_show(PICTURE *pic)
{
    unsigned char *screen = MK_FP(0xA000, 0);
    int i;

    outportb(0x3C8, 0);
    for (i = 0; i < PAL_BYTES; i++)
        outportb(0x3C9, pic->palette[i]);
    memcpy(screen, pic->pixels, PIC_BYTES);
}

void far pic_invert(PICTURE *pic)
{
    unsigned char *p = pic->pixels;
    unsigned n;

    for (n = 0; n < PIC_BYTES; n++, p++)
        *p = 255 - *p;
}

void far pic_mirror(PICTURE *pic)
{
    int x, y;
    unsigned char t, *row;

    for (y = 0; y < pic->height; y++) {
        row = pic->pixels + (unsigned)y * pic->width;
        for (x = 0; x < pic->width / 2; x++) {
            t = row[x];
            row[x] = row[pic->width - 1 - x];
            row[pic->width - 1 - x] = t;
        }
    }
}
