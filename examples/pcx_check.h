#pragma once
// pcx_check.h: what the PCX loader cannot say itself, since it takes any file: whether a name is
// a file the tools should open at all, and whether the picture loaded from it is a sound,
// standard one (320 x 200 in one plane of 8 bits).
//
// Soundness is judged by what the loader saw (pcx_last_load), not by the byte after the pixels:
// a last run that stops one pixel long writes that byte itself and never reads the marker. A
// file is damaged when its pixel data ends early or runs on into the palette; bytes between the
// data and the palette, or a missing marker, leave doubt, and the picture is shown with a warning.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <orbilo/libs.h>

// Empty when filename names a regular file that can be opened for reading, else why not, worded
// to follow "cannot open FILE: ". Only regular files: a FIFO would block the open, and a device
// or a stream may never end.
inline std::string PCX_Cannot_Open(const char* filename)
{
    struct stat about;
    if (stat(filename, &about) != 0)
        return std::strerror(errno);
    if (S_ISDIR(about.st_mode))
        return "it is a directory";
    if (!S_ISREG(about.st_mode))
        return "not a regular file (a device, FIFO or socket)";
    std::FILE* fp = std::fopen(filename, "rb");
    if (fp == nullptr)
        return std::strerror(errno);
    std::fclose(fp);
    return {};
}

enum PCX_Verdict { PCX_SOUND, PCX_DOUBTFUL, PCX_DAMAGED };

// The verdict on the picture just loaded, and in *why (for all but PCX_SOUND) what is wrong or
// doubtful, worded to follow "FILE is " or "FILE: ".
inline PCX_Verdict PCX_Judge(const pcx_picture* picture, const pcx_load_info* load, std::string* why)
{
    const pcx_header* header = &picture->header;
    if (header->manufacturer != 10 || header->encoding != 1 || header->bits_per_pixel != 8 ||
        header->num_color_planes != 1 || header->width - header->x != 319 || header->height - header->y != 199) {
        *why = "not a 320 x 200 PCX picture of 256 colours (one plane of 8 bits)";
        return PCX_DAMAGED;
    }
    if (!load->data_complete) {
        *why = "damaged: the file ends before its 320 x 200 pixels do";
        return PCX_DAMAGED;
    }
    if (load->palette_start < 0) {
        *why = "not a file whose palette can be found (it cannot seek)";
        return PCX_DAMAGED;
    }
    if (load->data_end > load->palette_start) {
        *why = "damaged: its pixel data runs on into the palette (" + std::to_string(load->data_end - load->palette_start) +
               " bytes)";
        return PCX_DAMAGED;
    }
    const long gap = load->palette_start - load->data_end;
    if (gap > 1) {
        *why = "its pixel data ends " + std::to_string(gap) +
               " bytes before its palette, where a standard file has only the marker";
        return PCX_DOUBTFUL;
    }
    // Decoding took the byte before the palette: in a standard file that is the marker, 12.
    if (gap == 0 && picture->buffer && picture->buffer[64000] != 12) {
        *why = "no palette marker (12) before its palette";
        return PCX_DOUBTFUL;
    }
    return PCX_SOUND;
}
