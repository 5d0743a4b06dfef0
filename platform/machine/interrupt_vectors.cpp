#include "machine/interrupt_vectors.h"

#include <cstdio>
#include <utility>

#include "bios/bios_handlers.h"
#include "machine/machine.h"

namespace pc {

namespace {

template <std::size_t... Vector>
constexpr std::array<InterruptHandler, 256> not_emulated_handlers(std::index_sequence<Vector...>)
{
    return {+[] { vector_not_emulated(static_cast<std::uint8_t>(Vector)); }...};
}

}  // namespace

InterruptVectors::InterruptVectors() : power_on_(not_emulated_handlers(std::make_index_sequence<256>()))
{
    power_on_[BiosTimerVector] = bios_timer_handler;
    power_on_[BiosKeyboardVector] = bios_keyboard_handler;
    power_on_[BiosVideoVector] = bios_video_service;
    power_on_[BiosEquipmentVector] = bios_equipment_service;
    power_on_[BiosMemorySizeVector] = bios_memory_size_service;
    power_on_[BiosKeyServiceVector] = bios_key_service;
    power_on_[BiosTimeVector] = bios_time_service;
    power_on_[BiosUserTickVector] = bios_user_tick;
    power_on_[DosFunctionVector] = dos_function_service;
    power_on_[MouseVector] = mouse_service;
    power_on_[MouseIrqVector] = mouse_interrupt_handler;
    reset();
}

void vector_not_emulated(std::uint8_t vector)
{
    Machine& machine = bound_machine();
    char what[40];
    std::snprintf(what, sizeof what, "bios: INT %02Xh", vector);
    machine.bios().not_emulated(what, "the call returns with the carry flag set");
    machine.cpu().set_carry(true);
}

void function_not_emulated(const char* owner, std::uint8_t vector, std::uint16_t function)
{
    Machine& machine = bound_machine();
    char what[64];
    std::snprintf(what, sizeof what, function > 0xFF ? "%s: INT %02Xh function %04Xh" : "%s: INT %02Xh function %02Xh",
                  owner, vector, function);
    machine.bios().not_emulated(what, "the call returns with the carry flag set");
    machine.cpu().set_carry(true);
}

}  // namespace pc
