#include "picture_files.h"

#include "png_writer.h"

namespace host {

void write_picture_png(OutputFile& file, const pc::Picture& picture)
{
    const PixelAspect aspect{picture.aspect_x, picture.aspect_y};
    if (picture.indexed())
        write_png_indexed(file, picture.width, picture.height, picture.indexes.data(), picture.palette, aspect);
    else
        write_png_rgb(file, picture.width, picture.height, picture.rgb.data(), aspect);
}

}  // namespace host
