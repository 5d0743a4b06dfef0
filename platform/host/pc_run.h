#pragma once
// Starting a program on the emulated PC.
//
//     #include "libs.h"
//     #include "pc_run.h"
//
//     static void hello(void) { SGM(0x13); Fill_Screen(1); delay(2000); }
//     int main(int argc, char** argv) { return pc_run(argc, argv, "hello", hello); }
//
// pc_run parses the front end's options from argc/argv (--headless, --keys, --png, --snapshot,
// --start-time, --run-for and the window's options; --help lists them all), builds the emulated PC
// (1 MiB of memory, the VGA in 80 x 25 text mode, the BIOS, the timer, the keyboard, the DOS
// console), runs program on it in a window on real time or headless on virtual time, and returns
// the process's exit status: 0 when the program ran or was stopped by the user or a time limit,
// 1 on a host fault (a file that cannot be written, no display) or a requested output that was
// not written, 2 on bad options; a signal that ends the run removes what was not yet written and
// ends the process by that signal. Everything the
// program does with the library and the DOS-style calls of dos.h reaches that PC.

int pc_run(int argc, char** argv, const char* program_name, void (*program)(void));
