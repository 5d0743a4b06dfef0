#pragma once
// Where a recording's sound goes: 16-bit mono samples at the speaker's 48 kHz, in order, from the
// first recorded frame's vertical sync on (speaker_audio.h makes them).

#include <cstddef>
#include <cstdint>

namespace host {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void write(const std::int16_t* samples, std::size_t count) = 0;
    // Completes an output that is a file of its own; until then nothing looks complete.
    virtual void finish() {}
};

// The samples as the files carry them: 16-bit little-endian, whatever the host.
inline void append_little_endian(const std::int16_t* samples, std::size_t count, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        out[2 * i] = static_cast<std::uint8_t>(value);
        out[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

}  // namespace host
