/* LIFE.C - Conway's game of life on a wrapped 80 x 50 grid in mode 13h, in
 * three modules built for the compact model (cl /AC /DCELL=4 life.c grid.c
 * screen.c).  The modules share their globals through LIFE.H, which defines
 * them without extern, as the Microsoft linker let several modules do, and
 * call each other's functions through K&R declarations or none at all.
 *
 * A generation a frame until ESC; SPACE pauses and goes on.  A glider starts
 * at the top left and an R-pentomino in the middle.  Check: cells are 4
 * pixels apart (3 lit and a gap), the living ones in colour 10, set to
 * 0,50,20 in the DAC; while paused the picture stays the same; at the end
 * the program prints the generation and the living cells and exits with 0.
 */
#include <stdio.h>
#include <conio.h>
#include "life.h"

main()
{
    int key = 0, paused = 0;

    if (!grid_alloc()) {
        printf("LIFE: not enough memory\n");
        return 1;
    }
    grid_seed();
    screen_init();
    draw_grid();
    while (key != 27) {
        wait_frame();
        if (!paused) {
            grid_step();
            draw_grid();
        }
        if (kbhit()) {
            key = getch();
            if (key == ' ')
                paused = !paused;
        }
    }
    screen_done();
    printf("LIFE: generation %d, %d alive\n", generation, alive);
    return 0;
}
