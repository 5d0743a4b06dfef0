// PNG files in the WebAssembly build, with the same content rules as the native writer
// (png_writer.h): 8-bit indexed with the DAC's palette, or 8-bit RGB for text, and a pHYs chunk
// with the pixel aspect. The JavaScript host compresses (Node's zlib, or the browser's
// CompressionStream, which only answers asynchronously: the machine's thread waits for it as it
// waits in a sleep). The file goes through the output-file layer (output_file.h) as every output.

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "files/byte_sink.h"
#include "png/png_writer.h"

namespace {

constexpr int ColorTypeRgb = 2;
constexpr int ColorTypePalette = 3;

// raw: the image data before compression (each row led by filter type 0). palette: 768 bytes, or
// null for RGB. Returns a malloc'd block of *size bytes holding the whole file, or null.
EM_ASYNC_JS(std::uint8_t*, js_encode_png,
            (const std::uint8_t* raw, std::size_t raw_size, int width, int height, int color_type,
             const std::uint8_t* palette, int aspect_x, int aspect_y, std::size_t* size),
            {
                const file = await orbiloEncodePng(HEAPU8.slice(raw, raw + raw_size), width, height, color_type,
                                                   palette ? HEAPU8.slice(palette, palette + 768) : null,
                                                   aspect_x, aspect_y);
                if (!file)
                    return 0;
                const out = _malloc(file.length);
                HEAPU8.set(file, out);
                HEAPU32[size >> 2] = file.length;
                return out;
            });

struct FreeBlock {
    void operator()(std::uint8_t* block) const { std::free(block); }
};

std::vector<std::uint8_t> encoded_bytes(const std::string& context, int width, int height, int color_type,
                                        const std::uint8_t* rows, std::size_t row_bytes, const std::uint8_t* palette,
                                        host::PixelAspect aspect)
{
    const std::string failed = context + ": ";
    if (width <= 0 || height <= 0 || aspect.x <= 0 || aspect.y <= 0)
        throw host::HostError(failed + "invalid size or pixel aspect");
    std::vector<std::uint8_t> raw;
    raw.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rows + y * row_bytes, rows + (y + 1) * row_bytes);
    }
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t, FreeBlock> encoded(
        js_encode_png(raw.data(), raw.size(), width, height, color_type, palette, aspect.x, aspect.y, &size));
    if (!encoded)
        throw host::HostError(failed + "this host cannot compress");
    return std::vector<std::uint8_t>(encoded.get(), encoded.get() + size);
}

std::vector<std::uint8_t> palette_bytes(const pc::DacPalette& palette)
{
    std::vector<std::uint8_t> colors;
    for (const pc::DacColor& color : palette) {
        colors.push_back(pc::dac_level_to_8bit(color.red));
        colors.push_back(pc::dac_level_to_8bit(color.green));
        colors.push_back(pc::dac_level_to_8bit(color.blue));
    }
    return colors;
}

void write_whole(host::OutputFile& file, const std::vector<std::uint8_t>& bytes)
{
    file.write(bytes.data(), bytes.size());
    file.commit();
}

}  // namespace

namespace host {

// The host's compressor has one setting: the effort is the native encoder's concern.
std::vector<std::uint8_t> png_indexed_bytes(const std::string& context, int width, int height,
                                            const std::uint8_t* indexes, const pc::DacPalette& palette,
                                            PixelAspect aspect, PngEffort)
{
    return encoded_bytes(context, width, height, ColorTypePalette, indexes, static_cast<std::size_t>(width),
                         palette_bytes(palette).data(), aspect);
}

std::vector<std::uint8_t> png_rgb_bytes(const std::string& context, int width, int height, const std::uint32_t* rgb,
                                        PixelAspect aspect, PngEffort)
{
    // A size that is not positive leaves no pixels here and fails in encoded_bytes.
    const std::vector<std::uint8_t> bytes =
        rgb_bytes(rgb, static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0));
    return encoded_bytes(context, width, height, ColorTypeRgb, bytes.data(), static_cast<std::size_t>(width) * 3,
                         nullptr, aspect);
}

void write_png_indexed(OutputFile& file, int width, int height, const std::uint8_t* indexes,
                       const pc::DacPalette& palette, PixelAspect aspect)
{
    write_whole(file, png_indexed_bytes(file.part() + ": " + file.cannot_write(), width, height, indexes, palette,
                                        aspect, PngEffort::smallest));
}

void write_png_rgb(OutputFile& file, int width, int height, const std::uint32_t* rgb, PixelAspect aspect)
{
    write_whole(file, png_rgb_bytes(file.part() + ": " + file.cannot_write(), width, height, rgb, aspect,
                                    PngEffort::smallest));
}

}  // namespace host
