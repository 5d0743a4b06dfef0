#pragma once
// A fresh machine for tests of the graphics library. The library's globals that say where drawing
// goes (the display window, the double buffer and its size) live across tests: they are put back
// as a program starts with them when each test ends, whether it passed or not.

#include "orbilo/libs.h"
#include "machine_fixture.h"

// The globals as a program starts with them.
inline void reset_library_globals()
{
    video_buffer = MK_FP<unsigned char>(0xA000, 0x0000);
    double_buffer = nullptr;
    double_buffer_height = 200;
    double_buffer_size = 32000;
}

struct LibraryTest : MachineTest {
    using MachineTest::MachineTest;
    ~LibraryTest() override { reset_library_globals(); }
};
