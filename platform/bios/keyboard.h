#pragma once
// The BIOS type-ahead buffer: 16 slots, one always free, so it holds 15 keystrokes; a keystroke
// that finds it full is dropped (the BIOS beeps; we count). Each entry is an ASCII code and a
// scan code; keys without an ASCII code (arrows, function keys) carry ASCII 0.

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

struct KeyStroke {
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
};

// ASCII codes of the control keys.
constexpr std::uint8_t KeyBackspace = 8;
constexpr std::uint8_t KeyTab = 9;
constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEscape = 27;

// Scan codes (set 1, as INT 16h reports them) of the keys that more than the main block's table
// names: the control keys, the function keys, and the arrows with the six keys above them (which
// the keypad's digits double as).
constexpr std::uint8_t ScanEscape = 0x01;
constexpr std::uint8_t ScanBackspace = 0x0E;
constexpr std::uint8_t ScanTab = 0x0F;
constexpr std::uint8_t ScanEnter = 0x1C;
constexpr std::uint8_t ScanSpace = 0x39;
constexpr std::uint8_t ScanF1 = 0x3B;  // F2 to F10 follow in order
constexpr std::uint8_t ScanHome = 0x47;
constexpr std::uint8_t ScanUp = 0x48;
constexpr std::uint8_t ScanPageUp = 0x49;
constexpr std::uint8_t ScanLeft = 0x4B;
constexpr std::uint8_t ScanRight = 0x4D;
constexpr std::uint8_t ScanEnd = 0x4F;
constexpr std::uint8_t ScanDown = 0x50;
constexpr std::uint8_t ScanPageDown = 0x51;
constexpr std::uint8_t ScanInsert = 0x52;
constexpr std::uint8_t ScanDelete = 0x53;

class Keyboard {
public:
    static constexpr unsigned Slots = 16;
    static constexpr unsigned Capacity = Slots - 1;

    bool push(KeyStroke key);  // false when the buffer is full and the key is dropped
    std::optional<KeyStroke> pop();
    std::optional<KeyStroke> peek() const
    {
        return empty() ? std::nullopt : std::optional<KeyStroke>(slots_[head_]);
    }
    bool empty() const { return head_ == tail_; }
    unsigned size() const { return (tail_ + Slots - head_) % Slots; }
    unsigned dropped() const { return dropped_; }
    void clear() { head_ = tail_ = 0; }
    void reset() { *this = Keyboard(); }

private:
    std::array<KeyStroke, Slots> slots_{};
    unsigned head_ = 0;
    unsigned tail_ = 0;
    unsigned dropped_ = 0;
};

}  // namespace pc
