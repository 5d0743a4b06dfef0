#pragma once
// Reads an animated GIF with giflib's decoder and plays it as a viewer does: each frame drawn
// over the picture before it (its transparent pixels leave that picture as it is), shown for its
// delay. The frames come one at a time to a callback, so a long animation needs no more memory
// than its picture.

#include <gif_lib.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct GifFrameSeen {
    int left = 0, top = 0, width = 0, height = 0;  // the rectangle the frame stores
    int delay_cs = 0;
    int transparent = -1;
    int disposal = 0;
    int local_table_size = 0;  // 0: the frame uses the global table
    std::int64_t start_cs = 0;  // when it begins to show
};

struct GifPlayback {
    int width = 0, height = 0;
    int global_table_size = 0;
    int frames = 0;
    std::int64_t total_cs = 0;
};

// Calls shown(frame, canvas) for every frame, canvas being the whole picture as it shows then
// (width x height of 0x00RRGGBB). Throws std::runtime_error when the file cannot be read.
inline GifPlayback play_gif(const std::string& path,
                            const std::function<void(const GifFrameSeen&, const std::vector<std::uint32_t>&)>& shown)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr)
        throw std::runtime_error("cannot open " + path + ": " + GifErrorString(error));
    struct Closer {
        GifFileType* gif;
        ~Closer() { DGifCloseFile(gif, nullptr); }
    } closer{gif};
    auto fail = [&](const char* what) { throw std::runtime_error(std::string(what) + ": " + GifErrorString(gif->Error)); };

    GifPlayback playback;
    playback.width = gif->SWidth;
    playback.height = gif->SHeight;
    playback.global_table_size = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(playback.width) * playback.height, 0);
    GifFrameSeen next;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            fail("record type");
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                fail("extension");
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
                GraphicsControlBlock control{};
                DGifExtensionToGCB(block[0], block + 1, &control);
                next.delay_cs = control.DelayTime;
                next.transparent = control.TransparentColor;
                next.disposal = control.DisposalMode;
            }
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    fail("extension");
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) != GIF_OK)
            fail("image");
        const GifImageDesc& desc = gif->Image;
        next.left = desc.Left, next.top = desc.Top, next.width = desc.Width, next.height = desc.Height;
        next.local_table_size = desc.ColorMap ? desc.ColorMap->ColorCount : 0;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr)
            throw std::runtime_error("a frame without a colour table");
        std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
        for (int y = 0; y < desc.Height; ++y) {
            if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK)
                fail("pixels");
            for (int x = 0; x < desc.Width; ++x) {
                const int index = line[x];
                if (index == next.transparent)
                    continue;
                if (index >= map->ColorCount)
                    throw std::runtime_error("a pixel beyond its colour table");
                const GifColorType c = map->Colors[index];
                canvas[static_cast<std::size_t>(desc.Top + y) * playback.width + desc.Left + x] =
                    std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
            }
        }
        next.start_cs = playback.total_cs;
        shown(next, canvas);
        playback.total_cs += next.delay_cs;
        ++playback.frames;
        next = GifFrameSeen{};
    }
    return playback;
}
