#pragma once
// What the machine has to tell that the program itself cannot see: a call it does not emulate,
// a far heap block freed twice. The machine writes nowhere on the host: each notice is kept once,
// with the number of times it came, and the front end reads the log and says what it holds.

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class MachineLog {
public:
    struct Notice {
        std::string text;  // "part: what happened", as "bios: INT 33h is not emulated; ..."
        std::uint64_t count = 0;
        bool operator==(const Notice&) const = default;
    };

    void note(const std::string& text)
    {
        for (Notice& notice : notices_)
            if (notice.text == text) {
                ++notice.count;
                return;
            }
        notices_.push_back({text, 1});
    }
    // In the order they first came.
    const std::vector<Notice>& notices() const { return notices_; }

private:
    std::vector<Notice> notices_;
};

}  // namespace pc
