#pragma once
// A PNG read back through libpng as it is stored, without any transformation, for tests that
// check what was written or compare with a kept picture.

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DecodedPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = -1;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;  // rows one after the other: indexes, or RGB triples
    bool has_phys = false;
    png_uint_32 x_ppu = 0;
    png_uint_32 y_ppu = 0;
    int phys_unit = -1;

    bool indexed() const { return color_type == PNG_COLOR_TYPE_PALETTE; }
};

namespace png_reader_detail {

// Called after setjmp and holds no object with a destructor, so a libpng error may skip it.
inline void copy_out(png_structp png, png_infop info, DecodedPng& out)
{
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bit_depth = png_get_bit_depth(png, info);
    out.color_type = png_get_color_type(png, info);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count) != 0)
        out.palette.assign(colors, colors + count);
    out.has_phys = png_get_pHYs(png, info, &out.x_ppu, &out.y_ppu, &out.phys_unit) != 0;
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);
    out.pixels.resize(row_bytes * out.height);
    for (png_uint_32 y = 0; y < out.height; ++y)
        std::copy(rows[y], rows[y] + row_bytes, out.pixels.data() + y * row_bytes);
}

inline bool read_into(std::FILE* file, DecodedPng& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    copy_out(png, info, out);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace png_reader_detail

// The PNG at path, or nothing when it cannot be opened or is no readable PNG.
inline std::optional<DecodedPng> read_png(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    DecodedPng out;
    const bool ok = png_reader_detail::read_into(file, out);
    std::fclose(file);
    if (!ok)
        return std::nullopt;
    return std::optional<DecodedPng>(std::move(out));
}
