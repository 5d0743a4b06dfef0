#pragma once
// The keyboard controller (8042) as a program sees it: scan codes (set 1) at port 60h, one at a
// time, each raising the keyboard interrupt (IRQ 1) when it lands in the output buffer.
//
// A key from the front end is a press and, a while later, a release: its make code, then its
// break code (the make code with bit 7 set). Bytes wait in order; the next one moves into the
// output buffer once the last has been read from 60h. A read of 60h gives the byte in the buffer
// (again, if read twice, as the chip does) and empties it. Port 64h bit 0 tells whether the
// buffer holds a byte. Port 61h (system control port B) keeps what is written to it: programs
// pulse its bit 7 to acknowledge a key, as on the PC/XT. Its speaker bits (0, 1, 4, 5) are the
// speaker's (speaker.h), to which the I/O map hands them too.
//
// The front ends send the bytes a keyboard sends: each key's make code when it goes down (again
// while it is held, as the keyboard repeats it) and its break code when it comes up, extended
// keys after an E0h prefix (bios_keys.h has the codes). What a key means is the BIOS's to say.

#include <cstdint>
#include <deque>

namespace pc {

constexpr std::uint16_t KeyboardDataPort = 0x60;
constexpr std::uint16_t SystemControlPort = 0x61;
constexpr std::uint16_t KeyboardStatusPort = 0x64;
constexpr std::uint8_t ScanBreakBit = 0x80;

class KeyboardController {
public:
    void reset() { *this = KeyboardController(); }
    void send(std::uint8_t code) { waiting_.push_back(code); }

    // Moves the next byte into an empty output buffer; true when it did (the interrupt is raised).
    // Asked at every call into the machine, so the usual answer is inline.
    bool load_next()
    {
        if (full_ || waiting_.empty()) [[likely]]
            return false;
        output_ = waiting_.front();
        waiting_.pop_front();
        full_ = true;
        return true;
    }
    // Whether load_next would move a byte now.
    bool byte_to_load() const { return !full_ && !waiting_.empty(); }
    std::uint8_t read_data();
    std::uint8_t read_status() const { return full_ ? 0x01 : 0x00; }
    void write_system_control(std::uint8_t value) { system_control_ = value; }
    std::uint8_t read_system_control() const { return system_control_; }

    // Whether the make code of a key that types something is still on its way to the BIOS.
    bool keystroke_waiting() const;

private:
    std::deque<std::uint8_t> waiting_;
    std::uint8_t output_ = 0;
    bool full_ = false;
    std::uint8_t system_control_ = 0;
};

}  // namespace pc
