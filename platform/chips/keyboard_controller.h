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
// The front end's keys come with the ASCII and scan code that the BIOS queues for them (it knows
// the host keyboard's modifiers); a make code carries that keystroke along, so the BIOS's key
// handler queues exactly that when it takes the code. Codes that come with none (the release,
// and modifier keys) only change the BIOS's shift state.

#include <cstdint>
#include <deque>
#include <optional>

#include "bios/keyboard.h"

namespace pc {

constexpr std::uint16_t KeyboardDataPort = 0x60;
constexpr std::uint16_t SystemControlPort = 0x61;
constexpr std::uint16_t KeyboardStatusPort = 0x64;
constexpr std::uint8_t ScanBreakBit = 0x80;

// The key's make code for a keystroke: the BIOS gives Shift, Ctrl and Alt with the function keys
// and Alt with the digits scan codes of their own, which no key sends.
std::uint8_t make_code_for(const KeyStroke& key);

class KeyboardController {
public:
    void reset() { *this = KeyboardController(); }
    void press(const KeyStroke& key) { waiting_.push_back({make_code_for(key), key}); }
    void send(std::uint8_t code) { waiting_.push_back({code, std::nullopt}); }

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

    // The keystroke that came with the byte now in the output buffer, if any.
    const std::optional<KeyStroke>& keystroke_of_output() const { return output_.key; }
    // Whether a front end's keystroke is still on its way to the BIOS.
    bool keystroke_waiting() const;

private:
    struct Byte {
        std::uint8_t code = 0;
        std::optional<KeyStroke> key;
    };
    std::deque<Byte> waiting_;
    Byte output_;
    bool full_ = false;
    std::uint8_t system_control_ = 0;
};

}  // namespace pc
