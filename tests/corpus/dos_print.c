/* dos_print.c - DOS and BIOS services handed the program's own data.
 *
 * A $-terminated string printed by INT 21h function 09h from DS:DX (the
 * small model way: segread for DS, the string's near address as DX), a
 * palette table set by INT 10h function 1012h from ES:DX made with FP_SEG
 * and FP_OFF, and a local buffer filled through a far pointer made from
 * it, then read back near.  Each of these only works when the data is
 * where the far address says.
 *
 * Check: the console holds "Greetings from INT 21h!" and "buffer ABCDEFG",
 * the DAC read back through port 3C9h gives "dac 63 32 0" for register 1,
 * and the picture at the end (mode 13h) has pixel (10,10) in that orange
 * (255,130,0).
 */
#include <stdio.h>
#include <dos.h>

char greeting[] = "Greetings from INT 21h!\r\n$";
unsigned char orange[2][3] = { { 0, 0, 0 }, { 63, 32, 0 } };

void say_hello()
{
    union REGS regs;
    struct SREGS segs;

    segread(&segs);
    regs.h.ah = 0x09;
    regs.x.dx = (unsigned)greeting;
    intdosx(&regs, &regs, &segs);
}

void set_palette(void)
{
    union REGS regs;
    struct SREGS segs;

    regs.x.ax = 0x1012;
    regs.x.bx = 0;
    regs.x.cx = 2;
    segs.es = FP_SEG(orange);
    regs.x.dx = FP_OFF(orange);
    int86x(0x10, &regs, &regs, &segs);
}

int main(void)
{
    char buffer[8];
    char far *fill = (char far *)buffer;
    unsigned char far *vga;
    union REGS regs;
    int i;

    say_hello();
    for (i = 0; i < 7; i++)
        fill[i] = 'A' + i;
    fill[7] = '\0';
    printf("buffer ");
    for (i = 0; buffer[i]; i++)
        putchar(buffer[i]);
    putchar('\n');

    regs.x.ax = 0x13;
    int86(0x10, &regs, &regs);
    set_palette();
    outportb(0x3C7, 1);
    i = inportb(0x3C9);
    printf("dac %d", i);
    i = inportb(0x3C9);
    printf(" %d", i);
    printf(" %d\n", inportb(0x3C9));
    vga = (unsigned char far *)MK_FP(0xA000, 0);
    for (i = 0; i < 320 * 20; i++)
        vga[i] = 1;
    return 0;
}
