#include "frame_hashes.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "sha256.h"

namespace host {

namespace {

constexpr std::size_t FlushBytes = 64 * 1024;

}  // namespace

std::vector<std::uint8_t> picture_hash_input(const pc::Picture& picture)
{
    // Copied as whole runs of bytes: a hash is taken of every frame, and a copy byte by byte
    // (the way some standard libraries copy from an iterator) took as long as the hash itself.
    const std::vector<std::uint8_t>& first = picture.kind == pc::PictureKind::text ? picture.text_cells : picture.indexes;
    const std::size_t colors = picture.kind == pc::PictureKind::text ? 0 : picture.palette.size();
    std::vector<std::uint8_t> bytes(first.size() + 3 * colors);
    std::copy(first.data(), first.data() + first.size(), bytes.data());
    std::uint8_t* out = bytes.data() + first.size();
    for (std::size_t i = 0; i < colors; ++i) {
        *out++ = picture.palette[i].red;
        *out++ = picture.palette[i].green;
        *out++ = picture.palette[i].blue;
    }
    return bytes;
}

std::string picture_sha256(const pc::Picture& picture)
{
    const std::vector<std::uint8_t> bytes = picture_hash_input(picture);
    return sha256_hex(bytes.data(), bytes.size());
}

std::string frame_hash_line(std::int64_t frame, pc::Nanoseconds time_ns, const std::string& geometry,
                            const std::string& sha256)
{
    char head[64];
    std::snprintf(head, sizeof head, "%" PRId64 " %" PRId64 ".%09" PRId64 " ", frame, time_ns / 1'000'000'000,
                  time_ns % 1'000'000'000);
    return head + geometry + " " + sha256 + "\n";
}

std::string frame_hash_line(std::int64_t frame, pc::Nanoseconds time_ns, const pc::Picture& picture)
{
    return frame_hash_line(frame, time_ns, pc::picture_geometry_name(picture), picture_sha256(picture));
}

void FrameHashFile::add(std::int64_t frame, pc::Nanoseconds time_ns, const pc::Picture& picture, bool same_as_last)
{
    if (!same_as_last || last_sha256_.empty()) {
        last_sha256_ = picture_sha256(picture);
        last_geometry_ = pc::picture_geometry_name(picture);
    }
    pending_ += frame_hash_line(frame, time_ns, last_geometry_, last_sha256_);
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
