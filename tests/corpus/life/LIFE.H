/* LIFE.H - what the modules of LIFE share */

#define COLS 80
#define ROWS 50

#ifndef CELL
#define CELL 2              /* pixels a cell, one of them the gap */
#endif

#define ALIVE_COLOUR 10
#define DEAD_COLOUR  0

/* two generations of COLS x ROWS bytes on the far heap (in the compact
   model a plain pointer is far) */
unsigned char *grid;
unsigned char *next;
int generation;
int alive;

/* GRID.C */
int  grid_alloc();
void grid_seed();
void grid_step();
int  cell_at();

/* SCREEN.C */
void screen_init();
void screen_done();
void draw_grid();
