// PCX pictures: 320 x 200 pixels of 256 colours, run-length encoded, with the palette in the
// last 768 bytes of the file. The loader derives nothing from the header: every file is decoded
// as 64,000 one-byte pixels (and the one further byte that the decoding loop always stores).

#include <cstdio>
#include <cstring>

#include "orbilo/libs.h"

namespace {

constexpr std::uint16_t PCX_BLOCK_BYTES = 64001;  // 320 x 200 pixels and the byte after them
constexpr std::int32_t PCX_LAST_INDEX = 64000;    // the loop stores while the count is at most this
constexpr std::int32_t PCX_RUN_SLACK = 62;        // a run of 63 begun at the last index passes it by 62
// The most pixel data a picture can take: each of the block's bytes as a run of one, two file
// bytes apiece. Only runs of no pixels (C0h pairs) take a file past it, and an endless stream of
// them would keep the loop reading for ever: from here on the data reads as the end of the file.
constexpr std::int32_t PCX_MAX_DATA_BYTES = 2 * PCX_BLOCK_BYTES;

// Decoded pixels, and room for the part of a last run that would carry past the block.
unsigned char decoded[PCX_BLOCK_BYTES + PCX_RUN_SLACK];

// One byte from the stream. The stream is locked once for the whole load, so each read is the
// buffered stream's inline fast path rather than a locked call.
inline int Read_Int(std::FILE* fp)
{
    return getc_unlocked(fp);
}

// A byte of the pixel data, of which at most PCX_MAX_DATA_BYTES are read.
inline int Read_Data(std::FILE* fp, std::int32_t* budget)
{
    if (*budget == 0)
        return EOF;
    --*budget;
    return Read_Int(fp);
}

// The end of the file (and a read error) reads as 255, as the stream's EOF stored in a byte.
inline unsigned char Read_Byte(std::FILE* fp)
{
    return static_cast<unsigned char>(Read_Int(fp));
}

// A palette component: the file's byte divided by 4 for the DAC's six bits. A read at the end of
// the file stores 255, as EOF shifted right stays all ones: the record then holds 255, and the
// DAC, which keeps six bits, shows 63.
inline unsigned char Read_Component(std::FILE* fp)
{
    const int data = Read_Int(fp);
    return data == EOF ? 255 : static_cast<unsigned char>(data >> 2);
}

}  // namespace

pcx_load_info pcx_last_load = {-1, 0, 0};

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
        flockfile(fp);
        first = Read_Int(fp);
        if (first == EOF && std::ferror(fp)) {
            funlockfile(fp);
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
    // more than 64,000 bytes are stored. The bytes are decoded into the program's own data and
    // moved into the block in one copy, which costs far less than a routed store per byte. A
    // run that would carry past the block (any file but a standard 320 x 200 one may end with
    // one) lands in the slack behind the decoded bytes, counts in full, and is never copied:
    // nothing outside the 64,001-byte block is written. A record whose PCX_Init failed has no
    // block: the file is read just the same, and no pixel is stored anywhere.
    std::int32_t count = 0;
    std::int32_t budget = PCX_MAX_DATA_BYTES;
    bool data_ran_out = false;
    while (count <= PCX_LAST_INDEX) {
        const int read = Read_Data(fp, &budget);
        data_ran_out = data_ran_out || read == EOF;
        const unsigned char data = static_cast<unsigned char>(read);
        if (data >= 192) {
            const std::int32_t num_bytes = data - 192;
            const int value_read = Read_Data(fp, &budget);
            data_ran_out = data_ran_out || value_read == EOF;
            const unsigned char value = static_cast<unsigned char>(value_read);
            std::memset(decoded + count, value, static_cast<std::size_t>(num_bytes));
            count += num_bytes;
        } else {
            decoded[count++] = data;
        }
    }
    if (image->buffer)
        _fmemcpy(image->buffer, decoded, PCX_BLOCK_BYTES);

    // The palette is found by its distance from the end alone. In a file shorter than that the
    // seek fails, and the reads go on from where decoding left the stream: at its end, since
    // such a file cannot hold the 64,001 pixels. (A stream that cannot seek goes on where
    // decoding stopped.)
    pcx_last_load.data_end = std::ftell(fp);
    pcx_last_load.data_complete = data_ran_out ? 0 : 1;
    pcx_last_load.palette_start = std::fseek(fp, -768L, SEEK_END) == 0 ? std::ftell(fp) : -1;
    for (std::int16_t index = 0; index < 256; index++) {
        image->palette[index].red = Read_Component(fp);
        image->palette[index].green = Read_Component(fp);
        image->palette[index].blue = Read_Component(fp);
    }
    funlockfile(fp);
    std::fclose(fp);

    if (load_palette) {
        for (std::int16_t index = 0; index < 256; index++)
            Write_Color_Reg(index, &image->palette[index]);
    }
    return 1;
}

void PCX_Delete(pcx_picture_ptr image)
{
    // The DOS code left buffer pointing at the freed block, so a second delete freed whatever
    // the heap had handed out there since. As the other delete routines do, it is set to null.
    if (image->buffer) {
        farfree(image->buffer);
        image->buffer = nullptr;
    }
}

void PCX_Show_Buffer(pcx_picture_ptr image)
{
    rep_movsw(video_buffer, image->buffer, 32000);
}

void PCX_Copy_To_Buffer(pcx_picture_ptr image, far_ptr<unsigned char> buffer)
{
    fwordcpy(buffer, image->buffer, static_cast<std::int16_t>(double_buffer_size));
}
