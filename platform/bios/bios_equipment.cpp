// The BIOS's equipment list (INT 11h) and memory size (INT 12h): the words the power-on test left
// in the data area.

#include "bios/bios_handlers.h"
#include "bios/bios_screen.h"
#include "machine/machine.h"

namespace pc {

namespace {

std::uint16_t data_word(const Machine& machine, std::uint32_t linear)
{
    return static_cast<std::uint16_t>(machine.ram_byte(linear) | machine.ram_byte(linear + 1) << 8);
}

}  // namespace

void bios_equipment_service()
{
    Machine& machine = bound_machine();
    machine.cpu().regs.x.ax = data_word(machine, BiosEquipmentAddress);
}

void bios_memory_size_service()
{
    Machine& machine = bound_machine();
    machine.cpu().regs.x.ax = data_word(machine, BiosMemorySizeAddress);
}

}  // namespace pc
