#include "frame_hashes.h"

#include <openssl/evp.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "host_error.h"

namespace host {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

constexpr std::size_t FlushBytes = 64 * 1024;

}  // namespace

std::string picture_sha256(const pc::Picture& picture)
{
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw HostError("frame-hashes: cannot start SHA-256");
    auto add = [&](const void* data, std::size_t size) {
        if (EVP_DigestUpdate(context.get(), data, size) != 1)
            throw HostError("frame-hashes: SHA-256 failed");
    };
    if (picture.indexed()) {
        add(picture.indexes.data(), picture.indexes.size());
        std::array<std::uint8_t, 768> dac{};
        for (std::size_t i = 0; i < picture.palette.size(); ++i) {
            dac[3 * i] = picture.palette[i].red;
            dac[3 * i + 1] = picture.palette[i].green;
            dac[3 * i + 2] = picture.palette[i].blue;
        }
        add(dac.data(), dac.size());
    } else if (picture.kind == pc::PictureKind::text_80x25) {
        add(picture.text_cells.data(), picture.text_cells.size());
    } else {
        for (const std::uint32_t pixel : picture.rgb) {
            const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                           static_cast<std::uint8_t>(pixel)};
            add(bytes, 3);
        }
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1)
        throw HostError("frame-hashes: SHA-256 failed");
    static constexpr char Hex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += Hex[digest[i] >> 4];
        hex += Hex[digest[i] & 15];
    }
    return hex;
}

std::string frame_hash_line(std::int64_t frame, pc::Nanoseconds time_ns, const pc::Picture& picture)
{
    char head[64];
    std::snprintf(head, sizeof head, "%" PRId64 " %" PRId64 ".%09" PRId64 " ", frame, time_ns / 1'000'000'000,
                  time_ns % 1'000'000'000);
    return head + std::string(pc::picture_kind_name(picture.kind)) + " " + picture_sha256(picture) + "\n";
}

void FrameHashFile::add(std::int64_t frame, pc::Nanoseconds time_ns, const pc::Picture& picture)
{
    pending_ += frame_hash_line(frame, time_ns, picture);
    if (pending_.size() >= FlushBytes) {
        sink_->write(reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size());
        pending_.clear();
    }
}

void FrameHashFile::finish()
{
    sink_->write(reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size());
    pending_.clear();
    sink_->finish();
}

}  // namespace host
