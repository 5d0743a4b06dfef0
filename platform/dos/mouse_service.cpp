// The mouse driver's entry points: its service (INT 33h) and its interrupt handler (IRQ 4).

#include "bios/bios_handlers.h"
#include "machine/machine.h"

namespace pc {

void mouse_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    cpu.flags |= InterruptFlag;
    const std::uint16_t function = cpu.regs.x.ax;
    // The handler's address, taken before function 14h gives back the old one in its place.
    const std::uint16_t segment = cpu.sregs.es, offset = cpu.regs.x.dx;
    const bool naming_a_handler =
        (function == 0x000C || function == 0x0014 || function == 0x0018) && (segment != 0 || offset != 0);
    if (!machine.mouse().service(cpu, machine.bios())) {
        function_not_emulated("mouse", MouseVector, cpu.regs.x.ax);
        return;
    }
    if (naming_a_handler && machine.bios().handler_at(segment, offset) == nullptr)
        machine.bios().not_emulated("mouse: an event handler at an address no handler was given",
                                    "no handler is called");
}

void mouse_interrupt_handler()
{
    Machine& machine = bound_machine();
    machine.mouse().serve_interrupt(machine.cpu());
    machine.port_out(PicCommandPort, PicNonSpecificEoi);
}

}  // namespace pc
