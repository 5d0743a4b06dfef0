#include "wav_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/host_error.h"
#include "chips/speaker_audio.h"

namespace host {

namespace {

constexpr std::uint32_t StreamSize = 0xFFFFFFFF;
constexpr std::uint32_t HeaderBytes = 44;
constexpr std::uint16_t Channels = 1;
constexpr std::uint16_t BitsPerSample = 16;

// Little-endian fields at their offsets.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    put16(out, at, static_cast<std::uint16_t>(value));
    put16(out, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void put_tag(std::vector<std::uint8_t>& out, std::size_t at, const char* tag) { std::memcpy(&out[at], tag, 4); }

}  // namespace

std::vector<std::uint8_t> WavWriter::header(std::uint32_t data_bytes)
{
    const auto rate = static_cast<std::uint32_t>(pc::AudioSampleRateHz);
    std::vector<std::uint8_t> out(HeaderBytes);
    put_tag(out, 0, "RIFF");
    put32(out, 4, data_bytes == StreamSize ? StreamSize : data_bytes + HeaderBytes - 8);
    put_tag(out, 8, "WAVE");
    put_tag(out, 12, "fmt ");
    put32(out, 16, 16);
    put16(out, 20, 1);  // PCM
    put16(out, 22, Channels);
    put32(out, 24, rate);
    put32(out, 28, rate * Channels * BitsPerSample / 8);
    put16(out, 32, Channels * BitsPerSample / 8);
    put16(out, 34, BitsPerSample);
    put_tag(out, 36, "data");
    put32(out, 40, data_bytes);
    return out;
}

WavWriter::WavWriter(const std::string& path) : file_(path, "record")
{
    const std::vector<std::uint8_t> head = header(StreamSize);
    file_.write(head.data(), head.size());
}

void WavWriter::write(const std::int16_t* samples, std::size_t count)
{
    bytes_.resize(2 * count);
    append_little_endian(samples, count, bytes_.data());
    file_.write(bytes_.data(), bytes_.size());
    data_bytes_ += bytes_.size();
}

void WavWriter::finish()
{
    // Past 4 GB (12 hours) the sizes say "a stream" as for a pipe.
    if (file_.seekable() && data_bytes_ + HeaderBytes < StreamSize) {
        const std::vector<std::uint8_t> head = header(static_cast<std::uint32_t>(data_bytes_));
        if (::pwrite(file_.descriptor(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
            throw HostError("record: " + file_.cannot_write() + ": " + std::strerror(errno));
    }
    file_.commit();
}

}  // namespace host
