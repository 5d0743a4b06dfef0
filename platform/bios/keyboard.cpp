#include "bios/keyboard.h"

namespace pc {

bool Keyboard::push(KeyStroke key)
{
    const unsigned next = (tail_ + 1) % Slots;
    if (next == head_) {
        ++dropped_;
        return false;
    }
    slots_[tail_] = key;
    tail_ = next;
    return true;
}

std::optional<KeyStroke> Keyboard::pop()
{
    if (empty())
        return std::nullopt;
    const KeyStroke key = slots_[head_];
    head_ = (head_ + 1) % Slots;
    return key;
}

}  // namespace pc
