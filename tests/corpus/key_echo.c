/* key_echo.c - every key as a program sees it: the keyboard's port and the BIOS's keystrokes.
 *
 * The main loop watches the keyboard's data port, printing each new byte that shows there
 * ("60h 2A": the last byte the BIOS's handler took; bytes that come together show only the
 * last), and takes every keystroke through the enhanced keyboard functions of INT 16h, printing
 * its word, its character and the shift flags at 0040:0017 ("key 1E41 A flags 02"). ESC ends it.
 *
 * Check: with A typed as a capital (Shift held round it) the console shows the keystroke 1E41
 * with the letter A and the left Shift's flag, Shift's break code AA at the port once it is let
 * go, and ESC's keystroke 011B with no flags.
 */
#include <stdio.h>
#include <dos.h>
#include <bios.h>

#define ESC_SCAN 0x01

int main(void)
{
    unsigned char last = 0, code;
    unsigned int key, ch;
    unsigned char far *shift_flags = (unsigned char far *)MK_FP(0x40, 0x17);

    printf("ready\n");
    for (;;) {
        code = inportb(0x60);
        if (code != last) {
            printf("60h %02X\n", code);
            last = code;
        }
        if (bioskey(0x11)) {
            key = bioskey(0x10);
            ch = key & 0xFF;
            if (ch < ' ' || ch > '~')
                ch = '.';
            printf("key %04X %c flags %02X\n", key, ch, *shift_flags);
            if ((key >> 8) == ESC_SCAN)
                break;
        }
    }
    return 0;
}
