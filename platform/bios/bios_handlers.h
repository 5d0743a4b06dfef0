#pragma once
// The interrupt handlers that the emulated PC's BIOS and DOS put in the vector table at power-on.
// Each reads and sets the CPU's registers (Machine::cpu) as the real service does, and reaches the
// machine the program runs on; a program that hooks one of these vectors and keeps the old one
// chains to the service by calling it.
//
//   08h  timer (IRQ 0): counts the tick, runs INT 1Ch, sends the EOI
//   09h  keyboard (IRQ 1): takes the scan code from 60h, keeps the shift state, queues the key,
//        sends the EOI
//   10h  video: 00h set mode, 02h set cursor (text), 0Ch write pixel, 0Dh read pixel (mode 13h),
//        0Eh teletype (text), 0Fh get mode, 10h with AL 10h/12h/15h/17h the DAC's colours
//   16h  keys: 00h read, 01h test (ZF set when none waits), 02h shift flags
//   1Ah  time: 00h tick count in CX:DX and the midnight flag in AL, which the read clears
//   1Ch  user tick: returns at once, for programs to hook
//   21h  DOS: 02h write DL, 09h write the string at DS:DX up to '$', 2Ch time of day,
//        4Ch end the program with the return code in AL
//
// A function they lack is reported once on standard error, naming it in hex, and returns with
// the carry flag set; so does every vector without a service.

#include <cstdint>

namespace pc {

constexpr std::uint8_t BiosTimerVector = 0x08;
constexpr std::uint8_t BiosKeyboardVector = 0x09;
constexpr std::uint8_t BiosVideoVector = 0x10;
constexpr std::uint8_t BiosKeyServiceVector = 0x16;
constexpr std::uint8_t BiosTimeVector = 0x1A;
constexpr std::uint8_t BiosUserTickVector = 0x1C;
constexpr std::uint8_t DosFunctionVector = 0x21;

// The BIOS data area's shift flags (0040:0017) and their bits.
constexpr std::uint32_t BiosShiftFlagsAddress = 0x417;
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
void bios_key_service();
void bios_time_service();
void bios_user_tick();
void dos_function_service();

// What a vector without a service runs: says so once and sets the carry flag.
void vector_not_emulated(std::uint8_t vector);
// The same for a function of a service ("bios: INT 10h function 4Fh"); function is AH, or AH and
// AL as four hex digits where the service's functions have subfunctions in AL.
void function_not_emulated(const char* owner, std::uint8_t vector, std::uint16_t function);

}  // namespace pc
