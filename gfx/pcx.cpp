// PCX pictures: 320 x 200 pixels of 256 colours, run-length encoded, with the palette in the
// last 768 bytes of the file. The loader derives nothing from the header: every file is decoded
// as 64,000 one-byte pixels (and the one further byte that the decoding loop always stores).

#include <cstdio>

#include "libs.h"

namespace {

constexpr std::uint16_t PCX_BLOCK_BYTES = 64001;  // 320 x 200 pixels and the byte after them
constexpr std::int32_t PCX_LAST_INDEX = 64000;    // the loop stores while the count is at most this

// The end of the file (and a read error) reads as 255, as the stream's EOF stored in a byte.
inline unsigned char Read_Byte(std::FILE* fp)
{
    return static_cast<unsigned char>(std::fgetc(fp));
}

// A palette component: the file's byte divided by 4 for the DAC's six bits. A read at the end of
// the file stores 255, as EOF shifted right stays all ones: the record then holds 255, and the
// DAC, which keeps six bits, shows 63.
inline unsigned char Read_Component(std::FILE* fp)
{
    const int data = std::fgetc(fp);
    return data == EOF ? 255 : static_cast<unsigned char>(data >> 2);
}

}  // namespace

std::int16_t PCX_Init(pcx_picture_ptr image)
{
    image->buffer = (far_ptr<unsigned char>)farmalloc(PCX_BLOCK_BYTES);
    if (!image->buffer) {
        dos_printf("\nPCX SYSTEM - Couldn't allocate PCX image buffer");
        return 0;
    }
    return 1;
}

std::int16_t PCX_Load(const char* filename, pcx_picture_ptr image, std::int16_t load_palette)
{
    std::FILE* fp = std::fopen(filename, "rb");
    // On Linux a directory opens and then fails every read; DOS would not have opened it. A read
    // error on the very first byte is taken as a file that cannot be opened, before anything in
    // the record changes. (An empty file gives EOF without an error and loads as 255s.)
    int first = EOF;
    if (fp) {
        first = std::fgetc(fp);
        if (first == EOF && std::ferror(fp)) {
            std::fclose(fp);
            fp = nullptr;
        }
    }
    if (!fp) {
        dos_printf("\nPCX SYSTEM - Couldn't find file: %s", filename);
        return 0;
    }

    unsigned char* header = reinterpret_cast<unsigned char*>(&image->header);
    header[0] = static_cast<unsigned char>(first);
    for (std::size_t index = 1; index < sizeof(pcx_header); index++)
        header[index] = Read_Byte(fp);

    // The decoder knows no rows: a run goes on into the next row, and the loop ends only once
    // more than 64,000 bytes are stored. A run that would carry past the block (any file but a
    // standard 320 x 200 one may end with such a run) is cut at the block's end, but still
    // counts in full. A record whose PCX_Init failed has no block: the file is read just the
    // same, but no pixel is stored anywhere.
    const far_ptr<unsigned char> buffer = image->buffer;
    std::int32_t count = 0;
    while (count <= PCX_LAST_INDEX) {
        const unsigned char data = Read_Byte(fp);
        if (data >= 192) {
            const std::int32_t num_bytes = data - 192;
            const unsigned char value = Read_Byte(fp);
            const std::int32_t room = PCX_BLOCK_BYTES - count;
            if (buffer && num_bytes > 0)
                _fmemset(buffer + static_cast<std::uint16_t>(count), value,
                         static_cast<std::uint32_t>(num_bytes < room ? num_bytes : room));
            count += num_bytes;
        } else {
            if (buffer)
                buffer[static_cast<std::uint16_t>(count)] = data;
            count++;
        }
    }

    // The palette is found by its distance from the end alone. In a file shorter than that the
    // seek fails, and the reads go on from where decoding left the stream: at its end, since
    // such a file cannot hold the 64,001 pixels.
    std::fseek(fp, -768L, SEEK_END);
    for (std::int16_t index = 0; index < 256; index++) {
        image->palette[index].red = Read_Component(fp);
        image->palette[index].green = Read_Component(fp);
        image->palette[index].blue = Read_Component(fp);
    }
    std::fclose(fp);

    if (load_palette) {
        for (std::int16_t index = 0; index < 256; index++)
            Write_Color_Reg(index, &image->palette[index]);
    }
    return 1;
}

void PCX_Delete(pcx_picture_ptr image)
{
    if (image->buffer)
        farfree(image->buffer);
}

void PCX_Show_Buffer(pcx_picture_ptr image)
{
    rep_movsw(video_buffer, image->buffer, 32000);
}

void PCX_Copy_To_Buffer(pcx_picture_ptr image, far_ptr<unsigned char> buffer)
{
    fwordcpy(buffer, image->buffer, static_cast<std::int16_t>(double_buffer_size));
}
