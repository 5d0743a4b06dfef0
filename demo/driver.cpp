// The demo driver: the order of the stages, the ESC test points, the flash and the shut-down.

#include "orbilo.h"

namespace orbilo {

// Plays the stages in turn on one scene_state, which carries its values from each to the next. An
// ESC found between stages, or reported by Play_Sines, jumps to the shut-down that a full run also
// reaches.
bool Poll_Escape(scene_state_ptr s)
{
    if (!kbhit())
        return false;
    // Reached only when a key is waiting, as getch() would otherwise block. A key other than ESC
    // is used up here.
    s->a = static_cast<std::int16_t>(getch());
    return s->a == 27;
}

void Flash_Screen(void)
{
    Fill_Screen(31);
    delay(100);
    Fill_Screen(0);
}

void Draw_Rec(std::int16_t vux, std::int16_t vuy, std::int16_t hnx, std::int16_t hny, std::int16_t col)
{
    Line_H(vux, hnx, vuy, col);
    Line_H(vux, hnx, hny, col);
    Line_V(vuy, hny, vux, col);
    Line_V(vuy, hny, hnx, col);
}

void main(void)
{
    scene_state s;

    SGM(0x13);
    Play_Ellipse(&s);
    if (Poll_Escape(&s))
        goto shut_down;
    Flash_Screen();
    Play_Tunnel(&s);
    if (Poll_Escape(&s))
        goto shut_down;
    if (Play_Sines(&s))
        goto shut_down;
    if (Poll_Escape(&s))
        goto shut_down;
    Play_Greetings(&s);

shut_down:
    Flash_Screen();
    SGM(0x03);
    clrscr();
    dos_printf("\nPower to the Gorurnment???");
    dos_printf("\n\nExtra Greetings to the people who made the HSC songs!!!\n\n");
}

}  // namespace orbilo
