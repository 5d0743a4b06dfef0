// A program for the window's tests. With no argument it prints every key it reads as
// "key ASCII SCAN" and ends on ESC, so that a test sees which keys reach the program. With
// "spin" it never ends and never calls the PC: a loop on the host's processor alone, which only
// the end of the process stops. With "poll" it reads the keyboard's port for ever.

#include <stdio.h>
#include <string.h>

#include <orbilo/dos.h>
#include <orbilo/pc_run.h>

static const pc_program probe = {
    .name = "key_probe",
    .arguments = "[spin|poll]",
    .most_arguments = 1,
};

static volatile unsigned long spins;

static int Probe(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "spin") == 0) {
        dos_printf("spinning\n");
        for (;;)
            spins = spins + 1;
    }
    if (argc > 1 && strcmp(argv[1], "poll") == 0) {
        dos_printf("polling\n");
        for (;;)
            spins = spins + inp(0x60);
    }
    dos_printf("ready\n");
    for (;;) {
        int ascii = getch();
        int scan = ascii == 0 ? getch() : 0;
        dos_printf("key %d %d\n", ascii, scan);
        if (ascii == 27)
            return 0;
    }
}

int main(int argc, char** argv) { return pc_run(argc, argv, probe, Probe); }
