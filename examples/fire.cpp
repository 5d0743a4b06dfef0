// fire: a mode 13h fire effect, written as a DOS program of its time and ported onto the
// emulated PC with the changes docs/porting.md lists beside the DOS form.
//
// The palette goes out through the DAC's ports, the flames are worked out in a buffer of the
// program's own and copied to A000:0000 through a far pointer once a vertical retrace, and a
// handler on INT 9 reads the scan codes itself: ESC's make code stops the fire.

#include <conio.h>
#include <dos.h>
#include <stdlib.h>

#include <orbilo/pc_run.h>

#define SCREEN_WIDTH 320
#define SCREEN_HEIGHT 200
#define FIRE_HEIGHT 100
#define FIRE_TOP (SCREEN_HEIGHT - FIRE_HEIGHT)
#define ESC_MAKE 0x01

far_ptr<unsigned char> video = (far_ptr<unsigned char>)MK_FP(0xA000, 0x0000);

// Two rows more than are shown: the hot row the flames rise from, and one below it.
unsigned char fire[SCREEN_WIDTH * (FIRE_HEIGHT + 2)];

void interrupt (*old_keyboard)(void);
volatile int escape_pressed = 0;

void interrupt new_keyboard(void)
{
    unsigned char code, control;

    code = inportb(0x60);
    // Acknowledge the byte to the keyboard, as the PC/XT wants it: pulse bit 7 of port 61h.
    control = inportb(0x61);
    outportb(0x61, control | 0x80);
    outportb(0x61, control);
    if (code == ESC_MAKE)
        escape_pressed = 1;
    outportb(0x20, 0x20);
}

void set_video_mode(unsigned char mode)
{
    union REGS regs;

    regs.h.ah = 0x00;
    regs.h.al = mode;
    int86(0x10, &regs, &regs);
}

void wait_for_retrace(void)
{
    while (inportb(0x3DA) & 0x08) {
    }
    while (!(inportb(0x3DA) & 0x08)) {
    }
}

// Black to red, red to yellow, yellow to white, then white: 64 registers each.
void set_fire_palette(void)
{
    int index;

    outportb(0x3C8, 0);
    for (index = 0; index < 256; index++) {
        int step = index & 63;
        switch (index >> 6) {
        case 0: outportb(0x3C9, step); outportb(0x3C9, 0); outportb(0x3C9, 0); break;
        case 1: outportb(0x3C9, 63); outportb(0x3C9, step); outportb(0x3C9, 0); break;
        case 2: outportb(0x3C9, 63); outportb(0x3C9, 63); outportb(0x3C9, step); break;
        default: outportb(0x3C9, 63); outportb(0x3C9, 63); outportb(0x3C9, 63); break;
        }
    }
}

void burn(void)
{
    int x, y;
    unsigned int sum;
    unsigned char* row;

    // New embers along the two rows below the flames.
    for (x = 0; x < SCREEN_WIDTH; x++) {
        fire[FIRE_HEIGHT * SCREEN_WIDTH + x] = random(2) ? 255 : 0;
        fire[(FIRE_HEIGHT + 1) * SCREEN_WIDTH + x] = random(2) ? 255 : 0;
    }

    // Each cell takes the average of the three below it and the one under those, a little cooler.
    for (y = 0; y < FIRE_HEIGHT; y++) {
        row = fire + y * SCREEN_WIDTH;
        for (x = 1; x < SCREEN_WIDTH - 1; x++) {
            sum = row[SCREEN_WIDTH + x - 1] + row[SCREEN_WIDTH + x] + row[SCREEN_WIDTH + x + 1] +
                  row[2 * SCREEN_WIDTH + x];
            sum >>= 2;
            row[x] = (unsigned char)(sum > 2 ? sum - 2 : 0);
        }
    }
}

static void fire_main(void)
{
    long frames = 0;

    randomize();
    set_video_mode(0x13);
    set_fire_palette();

    old_keyboard = getvect(9);
    setvect(9, new_keyboard);

    while (!escape_pressed) {
        burn();
        wait_for_retrace();
        _fmemcpy(video + FIRE_TOP * SCREEN_WIDTH, fire, SCREEN_WIDTH * FIRE_HEIGHT);
        frames++;
    }

    setvect(9, old_keyboard);
    set_video_mode(0x03);
    cprintf("fire: %ld frames\r\n", frames);
}

int main(int argc, char** argv) { return pc_run(argc, argv, "fire", fire_main); }
