/* tune.c - a scale on the PC speaker with sound(), delay() and nosound().
 *
 * After half a second for its title to be read, eight notes, C4 up to
 * C5, each held for 120 ms with 30 ms of silence after it, the note's
 * name printed as it starts.  The tone comes from counter 2 of the timer
 * in mode 3, gated through port 61h, as the C library's sound() sets it
 * up.
 *
 * Check: the recorded sound has each note's pitch (its period in samples
 * is that of 1193182 / Hz timer counts) and each note begins at the
 * emulated moment the program chose, 150 ms after the one before.
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>

#define NOTE_MS 120
#define GAP_MS  30

struct note {
    char *name;
    unsigned freq;
};

static struct note scale[] = {
    { "C4", 262 }, { "D4", 294 }, { "E4", 330 }, { "F4", 349 },
    { "G4", 392 }, { "A4", 440 }, { "B4", 494 }, { "C5", 523 }
};

#define NOTES (sizeof(scale) / sizeof(scale[0]))

void play(struct note *n)
{
    printf("%s %u Hz\n", n->name, n->freq);
    sound(n->freq);
    delay(NOTE_MS);
    nosound();
    delay(GAP_MS);
}

int main(void)
{
    int i;

    printf("A scale on the speaker\n");
    delay(500);
    for (i = 0; i < NOTES; i++)
        play(&scale[i]);
    printf("%d notes\n", (int)NOTES);
    return 0;
}
