// Bitmaps and scrolling layers: off-screen pixel blocks copied to and from buffers of 320-byte
// rows. A bitmap remembers where it sits; a layer is a strip at least a screen wide, drawn across
// the whole width of a buffer from any of its columns and wrapping at its right edge.

#include "buffer_rows.h"
#include "orbilo/libs.h"

std::int16_t Bitmap_Allocate(bitmap_ptr image, std::int16_t width, std::int16_t height)
{
    image->buffer = Pixel_Block(width, height, 1);
    return image->buffer ? 1 : 0;
}

void Bitmap_Delete(bitmap_ptr the_bitmap)
{
    // Cleared once freed, so a repeated delete releases nothing.
    if (the_bitmap->buffer) {
        farfree(the_bitmap->buffer);
        the_bitmap->buffer = nullptr;
    }
}

void Bitmap_Get(bitmap_ptr image, far_ptr<unsigned char> source)
{
    // Without a block (a failed or deleted allocation) there is nowhere to put the pixels.
    if (!image->buffer)
        return;
    Buffer_To_Block(image->buffer, image->width, source + Row_Offset(image->x, image->y), image->width, image->height);
}

void Bitmap_Put(bitmap_ptr image, far_ptr<unsigned char> destination, std::int16_t transparent)
{
    if (!image->buffer)
        return;
    Block_To_Buffer(destination + Row_Offset(image->x, image->y), image->buffer, image->width, image->width,
                    image->height, transparent);
}

std::int16_t Layer_Create(layer_ptr dest_layer, std::int16_t width, std::int16_t height)
{
    dest_layer->buffer = Pixel_Block(width, height, 2);
    if (!dest_layer->buffer)
        return 0;
    dest_layer->width = width;
    dest_layer->height = height;
    return 1;
}

void Layer_Delete(layer_ptr the_layer)
{
    if (the_layer->buffer) {
        farfree(the_layer->buffer);
        the_layer->buffer = nullptr;
    }
}

void Layer_Build(layer_ptr dest_layer, std::int16_t dest_x, std::int16_t dest_y, far_ptr<unsigned char> source_buffer,
                 std::int16_t source_x, std::int16_t source_y, std::int16_t width, std::int16_t height)
{
    if (!dest_layer->buffer)
        return;
    const std::int16_t layer_width = dest_layer->width;
    far_ptr<unsigned char> from = source_buffer + Row_Offset(source_x, source_y);
    far_ptr<unsigned char> to =
        dest_layer->buffer + static_cast<std::uint16_t>(dest_y * layer_width + dest_x);
    Buffer_To_Block(to, layer_width, from, width, height);
}

void Layer_Draw(layer_ptr source_layer, std::int16_t source_x, std::int16_t source_y, far_ptr<unsigned char> dest_buffer,
                std::int16_t dest_y, std::int16_t dest_height, std::int16_t transparent)
{
    const std::int16_t layer_width = source_layer->width;

    // Two pieces a row cover the destination only when the layer is at least as wide as it; a
    // narrower layer would read past the end of its rows, so it draws nothing.
    if (!source_layer->buffer || layer_width < 320)
        return;
    // A starting column outside the layer is brought back into it, so the right piece always
    // starts and ends inside the row.
    if (source_x < 0 || source_x > layer_width) {
        source_x = static_cast<std::int16_t>(source_x % layer_width);
        if (source_x < 0)
            source_x = static_cast<std::int16_t>(source_x + layer_width);
    }

    far_ptr<unsigned char> dest_buffer_l = dest_buffer + Row_Offset(0, dest_y);
    far_ptr<unsigned char> layer_buffer_l =
        source_layer->buffer + static_cast<std::uint16_t>(source_y * layer_width + source_x);
    far_ptr<unsigned char> dest_buffer_r = dest_buffer_l;
    far_ptr<unsigned char> layer_buffer_r = layer_buffer_l;
    std::int16_t left_width;
    std::int16_t right_width;

    if (static_cast<std::int16_t>(layer_width - source_x) >= 320) {
        left_width = 320;
        right_width = 0;
    } else {
        left_width = static_cast<std::int16_t>(layer_width - source_x);
        right_width = static_cast<std::int16_t>(320 - left_width);
        dest_buffer_r = dest_buffer_l + left_width;
        layer_buffer_r = layer_buffer_l - source_x;
    }

    if (left_width)
        Block_To_Buffer(dest_buffer_l, layer_buffer_l, layer_width, left_width, dest_height, transparent);
    if (right_width)
        Block_To_Buffer(dest_buffer_r, layer_buffer_r, layer_width, right_width, dest_height, transparent);
}
