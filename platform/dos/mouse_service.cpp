// The mouse driver's entry points: its service (INT 33h) and its interrupt handler (IRQ 4).

#include "bios/bios_handlers.h"
#include "machine/machine.h"

namespace pc {

void mouse_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    cpu.flags |= InterruptFlag;
    const bool naming_a_handler = cpu.regs.x.ax == 0x000C && (cpu.sregs.es != 0 || cpu.regs.x.dx != 0);
    if (!machine.mouse().service(cpu, machine.bios())) {
        function_not_emulated("mouse", MouseVector, cpu.regs.x.ax);
        return;
    }
    if (naming_a_handler && machine.bios().handler_at(cpu.sregs.es, cpu.regs.x.dx) == nullptr)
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
