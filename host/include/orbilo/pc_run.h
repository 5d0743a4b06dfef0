#pragma once
// Starting a program on the emulated PC.
//
//     #include <orbilo/libs.h>
//     #include <orbilo/pc_run.h>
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
// not written, 2 on bad options; a signal that ends the run (SIGINT, SIGTERM, SIGHUP) removes
// what was not yet written and ends the process by that signal. Everything the
// program does with the library and the DOS-style calls of dos.h reaches that PC.
//
// A program that takes arguments of its own, or wants more in --help, describes itself in a
// pc_program and has a main of its own, as a DOS program's main:
//
//     static const pc_option options[] = {{"--level", "N", "start at level N"}, {}};
//     static const pc_program viewer = {.name = "viewer", .summary = "Shows FILE.", .arguments = "FILE",
//                                       .least_arguments = 1, .most_arguments = 1, .options = options};
//     static int view(int argc, char** argv) { ...; return 0; }
//     int main(int argc, char** argv) { return pc_run(argc, argv, viewer, view); }
//
// The program's main gets its name in argv[0] and, after it, in their order, every argument that
// is neither a front-end option nor such an option's value (everything after "--" among them);
// its return value is the exit status when it runs to its end. A program that ends itself through
// DOS (INT 21h function 4Ch) gives the return code in AL as the exit status.

#include "orbilo/needs_cxx20.h"

// An option of the program's own: listed in --help and handed to the program with its value.
struct pc_option {
    const char* name = nullptr;      // as "--level"; a pc_option with no name ends a list
    const char* argument = nullptr;  // the value's name in --help, as "N"; null for a flag
    const char* help = nullptr;      // what it does, for --help
};

struct pc_program {
    const char* name = nullptr;     // the command's name, in messages, --help and --version
    const char* summary = nullptr;  // one line on what it is, for --help (default: "Runs NAME on an emulated PC.")
    const char* version = nullptr;  // for --version (default: the library's)
    // How long the program runs on its own, in seconds of emulated time, when that is known (0 when
    // not): a recording's progress bar shows its share of it.
    double expected_seconds = 0;
    const char* arguments = nullptr;  // its arguments in the usage line, as "FILE..."; null: it takes none
    int least_arguments = 0;          // fewer is a usage error (exit status 2)
    int most_arguments = -1;          // more is a usage error; -1: any number
    const pc_option* options = nullptr;  // its own options, ended by one with no name
    // False for a batch program: no window and no front-end options, headless on virtual time with
    // the console's text discarded; only --help and --version are taken before its arguments.
    bool front_end = true;
    // In a window: whether the last screen stays until a key is pressed however the program ended
    // (a closing screen meant to be read). Otherwise it stays only when the program ended by
    // itself, saying so in the title; one that ended on a key the user typed closes at once.
    bool keep_last_screen = false;
    // Whether its arguments name files it reads: an output option naming one of them (--png
    // picture.pcx picture.pcx) is then a usage error, so that a run never replaces its own input.
    bool reads_argument_files = false;
};

int pc_run(int argc, char** argv, const pc_program& program, int (*main)(int argc, char** argv));
// A program that takes no arguments and ends with status 0.
int pc_run(int argc, char** argv, const pc_program& program, void (*main)(void));
int pc_run(int argc, char** argv, const char* program_name, void (*program)(void));
