/* sprite_list.c - a list of sprites kept in far memory, drawn in mode 13h.
 *
 * The sprite records live in one farmalloc'd block (a struct with ints, a
 * long, a name, a nested struct and a far link to the next one), as a game
 * kept its objects out of DGROUP.  Each frame every sprite moves by its
 * velocity, bounces off the edges and is drawn as a filled box through a far
 * pointer to A000:0000.  A record is copied whole through far pointers to
 * make the last sprite, and the list is walked by its far links.
 *
 * Check: the console says "records 23 bytes" (the DOS layout, byte-packed),
 * "list ship0 ship1 ship2 ship3 ship4", "copy 4 at 200,20", "moved 60
 * frames" and "score 700000"; after the 60 frames (snapshot at 1.5s) the box
 * of sprite 0 (colour 40) covers pixel 73,73 and sprite 4, the copy of
 * sprite 2 (colour 42), covers pixel 263,83; a key ends it with status 0.
 */
#include <stdio.h>
#include <alloc.h>
#include <string.h>
#include <dos.h>
#include <conio.h>

#define SPRITES 5
#define BOX 8
#define SCREEN_W 320
#define SCREEN_H 200

typedef unsigned char byte;

struct vector { int dx, dy; };

struct sprite {
    int x, y;
    byte colour;
    long score;
    char name[6];
    struct vector velocity;
    struct sprite far *next;
};

byte far *video = (byte far *)0xA0000000L;

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void wait_retrace(void)
{
    while (inportb(0x3DA) & 8)
        ;
    while (!(inportb(0x3DA) & 8))
        ;
}

void draw_box(struct sprite far *s, byte colour)
{
    int i, j;
    byte far *row = video + s->y * SCREEN_W + s->x;

    for (j = 0; j < BOX; j++, row += SCREEN_W)
        for (i = 0; i < BOX; i++)
            row[i] = colour;
}

void move(struct sprite far *s)
{
    s->x += s->velocity.dx;
    s->y += s->velocity.dy;
    if (s->x < 0 || s->x > SCREEN_W - BOX) {
        s->velocity.dx = -s->velocity.dx;
        s->x += 2 * s->velocity.dx;
    }
    if (s->y < 0 || s->y > SCREEN_H - BOX) {
        s->velocity.dy = -s->velocity.dy;
        s->y += 2 * s->velocity.dy;
    }
    s->score += 1000;
}

int main(void)
{
    struct sprite far *list;
    struct sprite far *s;
    struct sprite spare;
    long total = 0;
    int i, frame;

    list = farmalloc(SPRITES * sizeof(struct sprite));
    if (list == NULL) {
        printf("no memory\n");
        return 1;
    }
    printf("records %u bytes\n", sizeof(struct sprite));
    for (i = 0; i < SPRITES - 1; i++) {
        s = &list[i];
        s->x = 10 + i * 40;
        s->y = 10 + i * 20;
        s->colour = 40 + i;
        s->score = 50000L * i;
        _fstrcpy(s->name, "ship");
        s->name[4] = '0' + i;
        s->name[5] = '\0';
        s->velocity.dx = 1;
        s->velocity.dy = i & 1 ? -1 : 1;
        s->next = &list[i + 1];
    }
    /* the last sprite starts as a copy of the third, moved elsewhere */
    spare = list[2];
    spare.x = 200;
    spare.y = 20;
    spare.name[4] = '4';
    spare.next = NULL;
    list[SPRITES - 1] = spare;
    printf("copy %d at %d,%d\n", SPRITES - 1, list[SPRITES - 1].x, (*(list + SPRITES - 1)).y);

    printf("list");
    for (s = list; s != NULL; s = s->next)
        printf(" %s", s->name);
    printf("\n");

    set_mode(0x13);
    for (frame = 0; frame < 60; frame++) {
        wait_retrace();
        for (s = list; s; s = s->next)
            draw_box(s, 0);
        for (s = list; s; s = s->next) {
            move(s);
            draw_box(s, s->colour);
        }
    }
    for (s = list; s != NULL; s = s->next)
        total += s->score;
    getch();
    set_mode(0x03);
    printf("score %ld\n", total);
    printf("moved %d frames\n", frame);
    farfree(list);
    return 0;
}
