#pragma once
// The one machine instance that the ported code's free functions (far pointers, ports, BIOS,
// console) reach. A MachineBinding (machine.h) sets it for its lifetime.

namespace pc {

class Machine;
class Memory;

struct BoundMachine {
    Machine* machine = nullptr;
    Memory* memory = nullptr;  // the machine's memory, kept here so a far access is one load
};

extern BoundMachine bound;

// Ends the process with one line on standard error when the ported code reaches for the PC and
// none is bound (a library routine called before pc_run, or after it returned): the line names
// the routine, as far as the program's symbols tell, and says where library routines run.
[[noreturn]] void no_machine_running();

inline Memory& bound_memory()
{
    if (bound.memory == nullptr) [[unlikely]]
        no_machine_running();
    return *bound.memory;
}

}  // namespace pc
