// Sprites: frames cut from a PCX sprite sheet, drawn into any buffer of 320-byte rows with the
// area under them saved and put back, unclipped or clipped to 320 columns by
// double_buffer_height rows.

#include "buffer_rows.h"
#include "orbilo/libs.h"

std::uint16_t sprite_width = 16;
std::uint16_t sprite_height = 16;

// The frame that the draw routines show, or null when curr_frame names no slot or an empty one.
static far_ptr<unsigned char> Current_Frame(sprite_ptr sprite)
{
    if (sprite->curr_frame < 0 || sprite->curr_frame >= 32)
        return nullptr;
    return sprite->frames[sprite->curr_frame];
}

void PCX_Get_Sprite(pcx_picture_ptr image, sprite_ptr sprite, std::int16_t sprite_frame, std::int16_t cell_x,
                    std::int16_t cell_y)
{
    // The record has 32 slots and no more.
    if (sprite_frame < 0 || sprite_frame >= 32)
        return;

    const std::int16_t width = sprite->width;
    const std::int16_t height = sprite->height;
    far_ptr<unsigned char> frame = Pixel_Block(width, height, 1);
    sprite->frames[sprite_frame] = frame;

    if (frame) {
        const std::int16_t cx = static_cast<std::int16_t>((width + 1) * cell_x + 1);
        const std::int16_t cy = static_cast<std::int16_t>((height + 1) * cell_y + 1);
        Buffer_To_Block(frame, width, image->buffer + Row_Offset(cx, cy), width, height);
    }
    sprite->num_frames++;
}

void Sprite_Init(sprite_ptr sprite, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                 std::int16_t c1, std::int16_t c2, std::int16_t c3, std::int16_t t1, std::int16_t t2, std::int16_t t3)
{
    sprite->x = x;
    sprite->y = y;
    sprite->width = width;
    sprite->height = height;
    sprite->visible = 1;
    sprite->counter_1 = c1;
    sprite->counter_2 = c2;
    sprite->counter_3 = c3;
    sprite->threshold_1 = t1;
    sprite->threshold_2 = t2;
    sprite->threshold_3 = t3;
    sprite->curr_frame = 0;
    sprite->state = 0;
    sprite->num_frames = 0;
    // An empty clip rectangle: a clipped restore before the first clipped save puts nothing back.
    sprite->x_clip = 0;
    sprite->y_clip = 0;
    sprite->width_clip = 0;
    sprite->height_clip = 0;

    sprite->background = Pixel_Block(width, height, 1);

    for (int index = 0; index < 32; index++)
        sprite->frames[index] = nullptr;
}

void Sprite_Delete(sprite_ptr sprite)
{
    // The pointers are cleared as their blocks go, so a second delete frees nothing twice.
    if (sprite->background) {
        farfree(sprite->background);
        sprite->background = nullptr;
    }
    for (int index = 0; index < 32; index++) {
        if (sprite->frames[index]) {
            farfree(sprite->frames[index]);
            sprite->frames[index] = nullptr;
        }
    }
}

void Sprite_Under(sprite_ptr sprite, far_ptr<unsigned char> buffer)
{
    if (!sprite->background)
        return;
    Buffer_To_Block(sprite->background, sprite->width, buffer + Row_Offset(sprite->x, sprite->y), sprite->width,
                    sprite->height);
}

void Sprite_Erase(sprite_ptr sprite, far_ptr<unsigned char> buffer)
{
    if (!sprite->background)
        return;
    Block_To_Buffer(buffer + Row_Offset(sprite->x, sprite->y), sprite->background, sprite->width, sprite->width,
                    sprite->height, 0);
}

void Sprite_Draw(sprite_ptr sprite, far_ptr<unsigned char> buffer, std::int16_t transparent)
{
    const far_ptr<unsigned char> frame = Current_Frame(sprite);
    if (!frame)
        return;
    Block_To_Buffer(buffer + Row_Offset(sprite->x, sprite->y), frame, sprite->width, sprite->width, sprite->height,
                    transparent);
}

// The visible part of a sprite in a buffer of 320 columns by double_buffer_height rows. Every
// comparison is between signed 16-bit values, so negative positions are clipped, not rejected.
// Each axis is clipped at one edge only, which is enough for sprites no larger than the buffer.
struct Clip_Box {
    std::int16_t sx, sy;  // buffer column and row of the visible part
    std::int16_t bw, bh;  // its columns and rows
    std::int16_t kx, ky;  // sprite columns and rows skipped at the left and top
};

static bool Clip_Sprite(sprite_ptr sprite, Clip_Box* box)
{
    const std::int16_t H = static_cast<std::int16_t>(double_buffer_height);
    const std::int16_t width = sprite->width;
    const std::int16_t height = sprite->height;

    box->sx = sprite->x;
    box->sy = sprite->y;
    box->bw = width;
    box->bh = height;
    box->kx = 0;
    box->ky = 0;

    if (box->sx >= 320 || box->sy >= H || static_cast<std::int16_t>(box->sx + width) <= 0 ||
        static_cast<std::int16_t>(box->sy + height) <= 0)
        return false;

    if (box->sx < 0) {
        box->kx = static_cast<std::int16_t>(-box->sx);
        box->bw = static_cast<std::int16_t>(width + box->sx);
        box->sx = 0;
    } else if (static_cast<std::int16_t>(box->sx + width) >= 320) {
        box->bw = static_cast<std::int16_t>(320 - box->sx);
    }

    if (box->sy < 0) {
        box->ky = static_cast<std::int16_t>(-box->sy);
        box->bh = static_cast<std::int16_t>(height + box->sy);
        box->sy = 0;
    } else if (static_cast<std::int16_t>(box->sy + height) >= H) {
        box->bh = static_cast<std::int16_t>(H - box->sy);
    }
    return true;
}

static void Record_Clip(sprite_ptr sprite, const Clip_Box* box)
{
    sprite->x_clip = box->sx;
    sprite->y_clip = box->sy;
    sprite->width_clip = box->bw;
    sprite->height_clip = box->bh;
    sprite->visible = 1;
}

void Sprite_Under_Clip(sprite_ptr sprite, far_ptr<unsigned char> buffer)
{
    Clip_Box box;
    if (!Clip_Sprite(sprite, &box)) {
        sprite->visible = 0;
        return;
    }
    if (sprite->background)
        Buffer_To_Block(sprite->background, sprite->width, buffer + Row_Offset(box.sx, box.sy), box.bw, box.bh);
    Record_Clip(sprite, &box);
}

void Sprite_Erase_Clip(sprite_ptr sprite, far_ptr<unsigned char> buffer)
{
    if (!sprite->visible || !sprite->background)
        return;
    Block_To_Buffer(buffer + Row_Offset(sprite->x_clip, sprite->y_clip), sprite->background, sprite->width,
                    sprite->width_clip, sprite->height_clip, 0);
}

void Sprite_Draw_Clip(sprite_ptr sprite, far_ptr<unsigned char> buffer, std::int16_t transparent)
{
    Clip_Box box;
    // A sprite that went out of sight stays out until a clipped save or Sprite_Init shows it again.
    if (!sprite->visible || !Clip_Sprite(sprite, &box)) {
        sprite->visible = 0;
        return;
    }
    const far_ptr<unsigned char> frame = Current_Frame(sprite);
    if (frame) {
        const far_ptr<unsigned char> first =
            frame + static_cast<std::uint16_t>(box.ky * sprite->width + box.kx);
        Block_To_Buffer(buffer + Row_Offset(box.sx, box.sy), first, sprite->width, box.bw, box.bh, transparent);
    }
    Record_Clip(sprite, &box);
}

// The DOS routine answered 0 for every pair, which no caller can use. The sprites collide when
// their rectangles share at least one pixel; rectangles that only touch along an edge do not.
std::int16_t Sprites_Collide(sprite_ptr sprite_1, sprite_ptr sprite_2)
{
    const std::int32_t left_1 = sprite_1->x, right_1 = left_1 + sprite_1->width;
    const std::int32_t top_1 = sprite_1->y, bottom_1 = top_1 + sprite_1->height;
    const std::int32_t left_2 = sprite_2->x, right_2 = left_2 + sprite_2->width;
    const std::int32_t top_2 = sprite_2->y, bottom_2 = top_2 + sprite_2->height;
    return (left_1 < right_2 && left_2 < right_1 && top_1 < bottom_2 && top_2 < bottom_1) ? 1 : 0;
}
