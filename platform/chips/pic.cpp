#include "chips/pic.h"

namespace pc {

void Pic::reset() { *this = Pic(); }

std::optional<std::uint8_t> Pic::serve_request()
{
    for (unsigned line = 0; line < 8; ++line) {
        const auto bit = static_cast<std::uint8_t>(1u << line);
        if ((in_service_ & bit) != 0)
            return std::nullopt;  // this line and every lower one wait for its EOI
        if ((requests_ & bit) != 0 && (mask_ & bit) == 0) {
            requests_ = static_cast<std::uint8_t>(requests_ & ~bit);
            in_service_ |= bit;
            return static_cast<std::uint8_t>(vector_base_ + line);
        }
    }
    return std::nullopt;
}

void Pic::write_command(std::uint8_t value)
{
    if ((value & 0x10) != 0) {  // ICW1: start again
        requests_ = in_service_ = mask_ = 0;
        read_in_service_ = false;
        single_ = (value & 0x02) != 0;
        needs_mode_ = (value & 0x01) != 0;
        init_ = Init::vector_base;
        return;
    }
    if ((value & 0x08) != 0) {  // OCW3: which register a read of 20h gives
        if ((value & 0x02) != 0)
            read_in_service_ = (value & 0x01) != 0;
        return;
    }
    // OCW2: the EOI commands.
    const unsigned command = value >> 5;
    if (command == 1) {  // non-specific: the highest-priority line in service
        for (unsigned line = 0; line < 8; ++line) {
            const auto bit = static_cast<std::uint8_t>(1u << line);
            if ((in_service_ & bit) != 0) {
                in_service_ = static_cast<std::uint8_t>(in_service_ & ~bit);
                return;
            }
        }
    } else if (command == 3) {  // specific: the line in the low bits
        in_service_ = static_cast<std::uint8_t>(in_service_ & ~(1u << (value & 7)));
    }
}

void Pic::write_data(std::uint8_t value)
{
    switch (init_) {
    case Init::done:
        mask_ = value;
        return;
    case Init::vector_base:
        vector_base_ = static_cast<std::uint8_t>(value & 0xF8);
        init_ = !single_ ? Init::cascade : needs_mode_ ? Init::mode : Init::done;
        return;
    case Init::cascade:
        init_ = needs_mode_ ? Init::mode : Init::done;
        return;
    case Init::mode:
        init_ = Init::done;
        return;
    }
}

}  // namespace pc
