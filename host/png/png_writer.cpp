#include "png/png_writer.h"

#include <png.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

namespace host {

namespace {

// Everything the encoder touches. libpng leaves on an error by longjmp, so this holds nothing with a
// destructor: the strings and buffers live in the callers, which throw once libpng is done.
struct Encoding {
    std::vector<std::uint8_t>* bytes = nullptr;  // the whole file, written once it is encoded
    int width = 0;
    int height = 0;
    int color_type = PNG_COLOR_TYPE_PALETTE;
    const png_color* palette = nullptr;  // 256 entries when indexed
    const std::uint8_t* rows = nullptr;  // height rows of row_bytes, top row first
    std::size_t row_bytes = 0;
    PixelAspect aspect;
    PngEffort effort = PngEffort::smallest;
    char message[256] = {};
};

std::string context_of(const OutputFile& file) { return file.part() + ": " + file.cannot_write(); }

[[noreturn]] void fail(const std::string& context, const std::string& reason)
{
    throw HostError(context + ": " + reason);
}

[[noreturn]] void on_png_error(png_structp png, png_const_charp message)
{
    auto* enc = static_cast<Encoding*>(png_get_error_ptr(png));
    std::snprintf(enc->message, sizeof enc->message, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp)
{
    // Warnings do not stop the file, and the front ends have nowhere to show them.
}

void on_png_write(png_structp png, png_bytep data, std::size_t length)
{
    auto* enc = static_cast<Encoding*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        enc->bytes->insert(enc->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;  // no exception may pass through libpng
    }
    if (!stored)
        png_error(png, "out of memory");
}

void on_png_flush(png_structp)
{
    // The bytes reach the file once the whole picture is encoded.
}

void encode_picture(png_structp png, png_infop info, const Encoding& enc)
{
    png_set_IHDR(png, info, static_cast<png_uint_32>(enc.width), static_cast<png_uint_32>(enc.height), 8,
                 enc.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (enc.color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, enc.palette, 256);
    // pHYs gives a pixel's width to height as y density to x density.
    png_set_pHYs(png, info, static_cast<png_uint_32>(enc.aspect.y), static_cast<png_uint_32>(enc.aspect.x),
                 PNG_RESOLUTION_UNKNOWN);
    if (enc.effort == PngEffort::fast) {
        // Level 1 deflates a 256-colour frame several times faster than the default level 6, at
        // a size between the two. Indexed rows are not filtered (libpng's choice too): a
        // difference of palette indexes predicts nothing.
        png_set_compression_level(png, 1);
        if (enc.color_type == PNG_COLOR_TYPE_PALETTE)
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_write_info(png, info);
    for (int y = 0; y < enc.height; ++y)
        png_write_row(png, enc.rows + static_cast<std::size_t>(y) * enc.row_bytes);
    png_write_end(png, info);
}

// Returns false with enc.message set. The work after setjmp is in
// encode_picture, so no local here changes between setjmp and a longjmp back to it.
bool encode(Encoding& enc)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &enc, on_png_error, on_png_warning);
    if (png == nullptr) {
        std::snprintf(enc.message, sizeof enc.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(enc.message, sizeof enc.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &enc, on_png_write, on_png_flush);
    encode_picture(png, info, enc);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<std::uint8_t> encoded(const std::string& context, Encoding enc)
{
    std::vector<std::uint8_t> bytes;
    enc.bytes = &bytes;
    if (!encode(enc))
        fail(context, enc.message);
    return bytes;
}

void write_whole(OutputFile& file, const std::vector<std::uint8_t>& bytes)
{
    file.write(bytes.data(), bytes.size());
    file.commit();
}

void check_shape(const std::string& context, int width, int height, PixelAspect aspect)
{
    if (width <= 0 || height <= 0)
        fail(context, "invalid size " + std::to_string(width) + "x" + std::to_string(height));
    if (aspect.x <= 0 || aspect.y <= 0)
        fail(context, "invalid pixel aspect " + std::to_string(aspect.x) + ":" + std::to_string(aspect.y));
}

}  // namespace

std::vector<std::uint8_t> png_indexed_bytes(const std::string& context, int width, int height,
                                            const std::uint8_t* indexes, const pc::DacPalette& palette,
                                            PixelAspect aspect, PngEffort effort)
{
    check_shape(context, width, height, aspect);
    std::array<png_color, 256> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {pc::dac_level_to_8bit(palette[i].red), pc::dac_level_to_8bit(palette[i].green),
                     pc::dac_level_to_8bit(palette[i].blue)};
    Encoding enc;
    enc.width = width;
    enc.height = height;
    enc.color_type = PNG_COLOR_TYPE_PALETTE;
    enc.palette = colors.data();
    enc.rows = indexes;
    enc.row_bytes = static_cast<std::size_t>(width);
    enc.aspect = aspect;
    enc.effort = effort;
    return encoded(context, enc);
}

std::vector<std::uint8_t> png_rgb_bytes(const std::string& context, int width, int height, const std::uint32_t* rgb,
                                        PixelAspect aspect, PngEffort effort)
{
    check_shape(context, width, height, aspect);
    const std::vector<std::uint8_t> bytes =
        rgb_bytes(rgb, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    Encoding enc;
    enc.width = width;
    enc.height = height;
    enc.color_type = PNG_COLOR_TYPE_RGB;
    enc.rows = bytes.data();
    enc.row_bytes = static_cast<std::size_t>(width) * 3;
    enc.aspect = aspect;
    enc.effort = effort;
    return encoded(context, enc);
}

void write_png_indexed(OutputFile& file, int width, int height, const std::uint8_t* indexes,
                       const pc::DacPalette& palette, PixelAspect aspect)
{
    write_whole(file, png_indexed_bytes(context_of(file), width, height, indexes, palette, aspect, PngEffort::smallest));
}

void write_png_rgb(OutputFile& file, int width, int height, const std::uint32_t* rgb, PixelAspect aspect)
{
    write_whole(file, png_rgb_bytes(context_of(file), width, height, rgb, aspect, PngEffort::smallest));
}

}  // namespace host
