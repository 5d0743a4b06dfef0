/* GRID.C - the cells of LIFE */
#include <stdlib.h>
#include <string.h>
#include "life.h"

int grid_alloc()
{
    grid = malloc(COLS * ROWS);
    next = malloc(COLS * ROWS);
    if (grid == NULL || next == NULL)
        return 0;
    memset(grid, 0, COLS * ROWS);
    memset(next, 0, COLS * ROWS);
    return 1;
}

static void set(x, y)
int x, y;
{
    grid[y * COLS + x] = 1;
}

void grid_seed()
{
    /* an R-pentomino in the middle */
    set(40, 24); set(41, 24); set(39, 25); set(40, 25); set(40, 26);
    /* a glider at the top left, heading down and right */
    set(2, 1); set(3, 2); set(1, 3); set(2, 3); set(3, 3);
    generation = 0;
}

/* the grid wraps round at its edges */
int cell_at(x, y)
int x, y;
{
    if (x < 0)
        x += COLS;
    else if (x >= COLS)
        x -= COLS;
    if (y < 0)
        y += ROWS;
    else if (y >= ROWS)
        y -= ROWS;
    return grid[y * COLS + x];
}

void grid_step()
{
    register int x, y;
    int n;
    unsigned char *swap;

    alive = 0;
    for (y = 0; y < ROWS; y++)
        for (x = 0; x < COLS; x++) {
            n = cell_at(x - 1, y - 1) + cell_at(x, y - 1) + cell_at(x + 1, y - 1)
              + cell_at(x - 1, y)                         + cell_at(x + 1, y)
              + cell_at(x - 1, y + 1) + cell_at(x, y + 1) + cell_at(x + 1, y + 1);
            next[y * COLS + x] = (n == 3 || (n == 2 && grid[y * COLS + x])) ? 1 : 0;
            alive += next[y * COLS + x];
        }
    swap = grid;
    grid = next;
    next = swap;
    generation++;
}
