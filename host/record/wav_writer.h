#pragma once
// The speaker's sound as a WAV file (--record FILE.wav): RIFF, PCM, 16-bit mono at 48 kHz. The
// sizes in the header are filled in when the recording is complete; a FIFO or device that cannot
// seek back keeps the "as long as the stream" sizes (FFFFFFFFh) that players take for a stream.

#include <cstdint>
#include <string>
#include <vector>

#include "audio_output.h"
#include "files/output_file.h"

namespace host {

class WavWriter final : public AudioOutput {
public:
    explicit WavWriter(const std::string& path);
    void write(const std::int16_t* samples, std::size_t count) override;
    void finish() override;

    // The 44 bytes of the header for data_bytes of samples.
    static std::vector<std::uint8_t> header(std::uint32_t data_bytes);

private:
    OutputFile file_;
    std::uint64_t data_bytes_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace host
