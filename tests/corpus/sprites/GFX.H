/* GFX.H - the sprite engine's interface: mode 13h, a back buffer in far
 * memory, sprites drawn with colour 0 transparent.
 */
#ifndef _GFX_H
#define _GFX_H

#define SCREEN_W   320
#define SCREEN_H   200
#define SPRITE_W   16
#define SPRITE_H   16
#define MAX_SPRITES 8

#define OFFSET(x, y)  ((unsigned)(y) * SCREEN_W + (x))

typedef unsigned char BYTE;
typedef unsigned int  WORD;

typedef struct {
    int x, y;           /* top left corner on the screen */
    int dx, dy;         /* step each frame */
} SPRITE;

enum { BACKGROUND = 16, FRAME_COLOUR = 31 };

extern BYTE far *video;        /* A000:0000 */
extern BYTE far *backbuf;      /* 64000 bytes from farmalloc */
extern BYTE game_palette[];    /* 32 colours, 6 bits a channel */
extern int frames_drawn;

int  gfx_open(void);
void gfx_close(void);
void set_palette(BYTE *pal, int first, int count);
void clear_buffer(BYTE colour);
void far draw_sprite(SPRITE *s, BYTE far *image);
void flip(void);

/* a sprite stays on the screen: it bounces off the edges */
static void bounce(SPRITE *s)
{
    if (s->x + s->dx < 0 || s->x + s->dx > SCREEN_W - SPRITE_W) s->dx = -s->dx;
    if (s->y + s->dy < 0 || s->y + s->dy > SCREEN_H - SPRITE_H) s->dy = -s->dy;
    s->x += s->dx;
    s->y += s->dy;
}

#endif
