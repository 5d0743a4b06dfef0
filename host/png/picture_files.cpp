#include "png/picture_files.h"

#include "png/png_writer.h"

namespace host {

void write_picture_png(OutputFile& file, const pc::Picture& picture)
{
    const PixelAspect aspect{picture.aspect_x, picture.aspect_y};
    if (picture.indexed())
        write_png_indexed(file, picture.width, picture.height, picture.indexes.data(), picture.palette, aspect);
    else
        write_png_rgb(file, picture.width, picture.height, picture.to_rgb32().data(), aspect);
}

std::vector<std::uint8_t> picture_png_bytes(const std::string& context, const pc::Picture& picture, PngEffort effort)
{
    const PixelAspect aspect{picture.aspect_x, picture.aspect_y};
    if (picture.indexed())
        return png_indexed_bytes(context, picture.width, picture.height, picture.indexes.data(), picture.palette,
                                 aspect, effort);
    return png_rgb_bytes(context, picture.width, picture.height, picture.to_rgb32().data(), aspect, effort);
}

// By name, for either encoder (the native one or the page's).
void write_png_indexed(const std::string& path, int width, int height, const std::uint8_t* indexes,
                       const pc::DacPalette& palette, PixelAspect aspect)
{
    OutputFile file(path, "png");
    write_png_indexed(file, width, height, indexes, palette, aspect);
}

void write_png_rgb(const std::string& path, int width, int height, const std::uint32_t* rgb, PixelAspect aspect)
{
    OutputFile file(path, "png");
    write_png_rgb(file, width, height, rgb, aspect);
}

}  // namespace host
