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

constexpr std::uint8_t KeyEscape = 27;
constexpr std::uint8_t ScanEscape = 0x01;
constexpr std::uint8_t ScanUp = 72;
constexpr std::uint8_t ScanDown = 80;
constexpr std::uint8_t ScanLeft = 75;
constexpr std::uint8_t ScanRight = 77;

class Keyboard {
public:
    static constexpr unsigned Slots = 16;
    static constexpr unsigned Capacity = Slots - 1;

    bool push(KeyStroke key);  // false when the buffer is full and the key is dropped
    std::optional<KeyStroke> pop();
    bool empty() const { return head_ == tail_; }
    unsigned size() const { return (tail_ + Slots - head_) % Slots; }
    unsigned dropped() const { return dropped_; }
    void clear() { head_ = tail_ = 0; }

private:
    std::array<KeyStroke, Slots> slots_{};
    unsigned head_ = 0;
    unsigned tail_ = 0;
    unsigned dropped_ = 0;
};

}  // namespace pc
