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

}  // namespace pc
