#pragma once
// The interrupt handlers that the emulated PC's BIOS and DOS put in the vector table at power-on.
// Each reads and sets the CPU's registers (Machine::cpu) as the real service does, and reaches the
// machine the program runs on; a program that hooks one of these vectors and keeps the old one
// chains to the service by calling it.
//
//   08h  timer (IRQ 0): counts the tick, runs INT 1Ch, sends the EOI
//   09h  keyboard (IRQ 1): takes the scan code from 60h, keeps the shift state, queues the key,
//        sends the EOI
//   10h  video: 00h set mode, 01h cursor shape, 02h/03h set/get cursor, 04h light pen (none),
//        05h page, 06h/07h
//        scroll, 08h read cell, 09h/0Ah write cells, 0Ch/0Dh pixels (13h and the 16-colour
//        modes), 0Eh teletype,
//        0Bh border and CGA palette, 0Fh get mode, 10h with AL 00h-03h/07h-09h (palette
//        registers, blink), 10h/12h/15h/17h the DAC's colours, 13h/1Ah its colour pages,
//        18h/19h its pixel mask, 1130h font information,
//        12h BL=10h adapter information, 13h write string, 1Ah display combination,
//        1Bh functionality and state
//   11h  equipment list;  12h  memory size in KB
//   16h  keys: 00h/10h read, 01h/11h test (ZF set when none waits), 02h/12h shift flags,
//        05h store a keystroke
//   1Ah  time: 00h tick count in CX:DX and the midnight flag in AL, which the read clears;
//        01h sets it; 02h/03h the clock's time, 04h/05h its date, in BCD
//   1Ch  user tick: returns at once, for programs to hook
//   21h  DOS: 00h/4Ch end the program, 01h/06h/07h/08h/0Ah/0Bh/0Ch console input, 02h/09h output,
//        25h/35h vectors, 2Ah/2Bh date, 2Ch/2Dh time of day, 30h version, 48h/49h/4Ah memory
//        blocks
//   0Ch  the mouse (IRQ 4): the driver moves its cursor and calls the program's handler
//   33h  the mouse driver (mouse_driver.h)
//
// A function they lack is reported once on standard error, naming it in hex, and returns with
// the carry flag set; so does every vector without a service.

#include <array>
#include <cstdint>

namespace pc {

constexpr std::uint8_t BiosTimerVector = 0x08;
constexpr std::uint8_t BiosKeyboardVector = 0x09;
constexpr std::uint8_t BiosVideoVector = 0x10;
constexpr std::uint8_t BiosEquipmentVector = 0x11;
constexpr std::uint8_t BiosMemorySizeVector = 0x12;
constexpr std::uint8_t BiosKeyServiceVector = 0x16;
constexpr std::uint8_t BiosTimeVector = 0x1A;
constexpr std::uint8_t BiosUserTickVector = 0x1C;
constexpr std::uint8_t DosFunctionVector = 0x21;
constexpr std::uint8_t MouseVector = 0x33;
constexpr std::uint8_t MouseIrqVector = 0x0C;  // IRQ 4, where the mouse sits at COM1

// The BIOS data area's shift flags (0040:0017) and their bits.
constexpr std::uint32_t BiosShiftFlagsAddress = 0x417;
constexpr std::uint32_t BiosShiftFlags2Address = 0x418;
constexpr std::uint32_t BiosKeyboardFlags3Address = 0x496;
constexpr std::uint8_t KeyboardEnhanced = 0x10;  // in flags 3: a 101/102-key keyboard
constexpr std::uint8_t ShiftRight = 0x01;
constexpr std::uint8_t ShiftLeft = 0x02;
constexpr std::uint8_t ShiftCtrl = 0x04;
constexpr std::uint8_t ShiftAlt = 0x08;
constexpr std::uint8_t ShiftScrollLock = 0x10;
constexpr std::uint8_t ShiftNumLock = 0x20;
constexpr std::uint8_t ShiftCapsLock = 0x40;
constexpr std::uint8_t ShiftInsert = 0x80;

void bios_timer_handler();
void bios_keyboard_handler();
void bios_video_service();
// The 16 bytes of the static functionality table that INT 10h function 1Bh points to.
std::array<std::uint8_t, 16> video_static_functionality();
void bios_equipment_service();
void bios_memory_size_service();
void bios_key_service();
void bios_time_service();
void bios_user_tick();
void dos_function_service();
void mouse_service();
void mouse_interrupt_handler();

// What a vector without a service runs: says so once and sets the carry flag.
void vector_not_emulated(std::uint8_t vector);
// The same for a function of a service ("bios: INT 10h function 4Fh"); function is AH, or AH and
// AL as four hex digits where the service's functions have subfunctions in AL.
void function_not_emulated(const char* owner, std::uint8_t vector, std::uint16_t function);

}  // namespace pc
