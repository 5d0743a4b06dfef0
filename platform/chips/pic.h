#pragma once
// The programmable interrupt controller (8259A) of the PC: eight request lines, line 0 (the
// timer) of the highest priority and line 7 of the lowest; line n raises vector 08h + n as the
// BIOS programs it.
//
// Modelled: edge-triggered requests (one latch a line, so requests that come while one waits
// collapse into it), the mask register at 21h, the in-service register, non-specific EOI (20h)
// and specific EOI (60h + line) at 20h, reading the request or in-service register through
// OCW3, and the initialisation words (ICW1 at 20h, then ICW2 with the vector base, and ICW3/ICW4
// when ICW1 asks for them, at 21h). Not modelled: a second controller, special mask mode,
// automatic EOI and rotation; the command bits for them are accepted and ignored.

#include <cstdint>
#include <optional>

namespace pc {

constexpr std::uint16_t PicCommandPort = 0x20;
constexpr std::uint16_t PicDataPort = 0x21;
constexpr std::uint8_t PicNonSpecificEoi = 0x20;
constexpr unsigned TimerIrq = 0;
constexpr unsigned KeyboardIrq = 1;

class Pic {
public:
    void reset();

    void raise(unsigned line) { requests_ |= static_cast<std::uint8_t>(1u << line); }
    // The vector of the request to serve now, if any: the highest-priority one that is not
    // masked and outranks every line in service. It moves from requested to in service. Asked at
    // every call into the machine, so the usual answer is inline.
    std::optional<std::uint8_t> acknowledge()
    {
        if ((requests_ & ~mask_) == 0) [[likely]]
            return std::nullopt;
        return serve_request();
    }

    // Whether a request that is not masked waits (acknowledge may serve it, or one in service
    // holds it back).
    bool request_waiting() const { return (requests_ & ~mask_) != 0; }
    void write_command(std::uint8_t value);
    void write_data(std::uint8_t value);
    std::uint8_t read_command() const { return read_in_service_ ? in_service_ : requests_; }
    std::uint8_t read_data() const { return mask_; }

    std::uint8_t requests() const { return requests_; }
    std::uint8_t in_service() const { return in_service_; }
    std::uint8_t mask() const { return mask_; }
    std::uint8_t vector_base() const { return vector_base_; }

private:
    enum class Init : std::uint8_t { done, vector_base, cascade, mode };

    std::optional<std::uint8_t> serve_request();

    std::uint8_t requests_ = 0;
    std::uint8_t in_service_ = 0;
    std::uint8_t mask_ = 0;
    std::uint8_t vector_base_ = 0x08;
    Init init_ = Init::done;
    bool single_ = true;      // ICW1 bit 1: no cascade word follows
    bool needs_mode_ = false;  // ICW1 bit 0: ICW4 follows
    bool read_in_service_ = false;
};

}  // namespace pc
