/* PIC.H - pictures in memory and on disk.  Built in the large model
 * (-ml): every data pointer is far without saying so, so a picture's
 * 64000 pixels come from malloc like any other block.
 */
#ifndef PIC_H
#define PIC_H

#define PIC_W      320
#define PIC_H      200
#define PIC_BYTES  64000U
#define PAL_BYTES  768

typedef struct picture {
    int width, height;
    unsigned char *palette;     /* 256 colours, 6 bits a channel */
    unsigned char *pixels;      /* width * height bytes, rows from the top */
    char *name;
} PICTURE;

typedef void (far *FILTER)(PICTURE *pic);

PICTURE *pic_new(char *name);
void pic_free(PICTURE *pic);
int pic_save(PICTURE *pic, char *file);
PICTURE *pic_load(char *file);
void pic_show(PICTURE *pic);
void far pic_invert(PICTURE *pic);
void far pic_mirror(PICTURE *pic);

#endif
