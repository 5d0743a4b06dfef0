// Timing by the BIOS tick counter, and the timer chip that sets its rate.

#include <cstdlib>

#include "orbilo/libs.h"

void Time_Delay(std::int16_t clicks)
{
    const far_ptr<long> clock = MK_FP<long>(0x0000, 0x046C);
    const std::int32_t start_time = *clock;
    // At midnight the count returns to 0: the difference is then large and ends the wait.
    while (std::labs(static_cast<std::int32_t>(*clock) - start_time) < static_cast<std::int32_t>(clicks)) {
    }
}

std::int32_t Timer_Query(void)
{
    const far_ptr<long> clock = MK_FP<long>(0x0000, 0x046C);
    return *clock;
}

void Timer_Program(std::int16_t timer, std::uint16_t rate)
{
    outp(0x43, 0x3C);  // counter 0, low byte then high byte, mode 2 (rate generator), binary
    outp(static_cast<std::uint16_t>(timer), static_cast<std::uint8_t>(rate & 0x00FF));
    outp(static_cast<std::uint16_t>(timer), static_cast<std::uint8_t>(rate >> 8));
}
