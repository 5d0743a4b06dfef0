/* VIEW.C - a picture viewer of the large model: it makes a sample
 * picture (a colour ramp across, darker rings round a point left of the
 * middle), saves it as SAMPLE.PIC (or the file named on its command
 * line), frees it, loads the file back and shows it in mode 13h.  The
 * keys run the filters of a table of far function pointers: I inverts
 * the picture, M mirrors it; Esc ends the viewer, which says what it
 * showed and how many filters it ran.  Every pointer of the program is
 * written without far; the large model (-ml) makes them far.
 *
 * Check: the pictures at 0.5 s (as loaded) and at 1.5 s (after I at
 * 1 s) differ; at 0.5 s the top left pixel is colour 0 (black) and the
 * top right one the ramp's last colour, and after I they swap round;
 * the scratch folder holds SAMPLE.PIC; the console says "shown
 * SAMPLE.PIC 320x200 after 1 filters" and the exit status is 0.
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>
#include "pic.h"

FILTER filters[] = { pic_invert, pic_mirror };
char *keys = "im";

static void video_mode(int mode)
{
    union REGS r;

    r.x.ax = mode;
    int86(0x10, &r, &r);
}

static void make_sample(PICTURE *pic)
{
    unsigned char *p = pic->pixels;
    int x, y, dx, dy, i;

    for (i = 0; i < 256; i++) {
        pic->palette[i * 3] = i >> 2;
        pic->palette[i * 3 + 1] = (255 - i) >> 3;
        pic->palette[i * 3 + 2] = 32;
    }
    for (y = 0; y < PIC_H; y++)
        for (x = 0; x < PIC_W; x++) {
            dx = x - 120;
            dy = y - 100;
            i = (int)((long)x * 255 / (PIC_W - 1));
            if ((((long)dx * dx + (long)dy * dy) >> 9) & 1)
                i = i / 2;
            *p++ = (unsigned char)i;
        }
    pic->pixels[0] = 0;
}

int main(int argc, char *argv[])
{
    char *file = argc > 1 ? argv[1] : "SAMPLE.PIC";
    PICTURE *pic = pic_new("sample");
    int key, ran = 0;
    char *k;

    if (pic == NULL) {
        printf("not enough memory\n");
        return 1;
    }
    make_sample(pic);
    if (!pic_save(pic, file)) {
        printf("cannot write %s\n", file);
        return 1;
    }
    pic_free(pic);
    if ((pic = pic_load(file)) == NULL) {
        printf("cannot read %s\n", file);
        return 1;
    }
    video_mode(0x13);
    pic_show(pic);
    while ((key = getch()) != 27)
        for (k = keys; *k; k++)
            if (*k == key) {
                filters[k - keys](pic);
                pic_show(pic);
                ran++;
            }
    video_mode(3);
    printf("shown %s %dx%d after %d filters\n", pic->name, pic->width, pic->height, ran);
    pic_free(pic);
    return 0;
}
