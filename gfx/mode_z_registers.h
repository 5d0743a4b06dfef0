#pragma once
// The VGA ports and register indexes that the mode Z routines program, by their reference names.

#define SEQUENCER_INDEX 0x3C4
#define SEQUENCER_DATA 0x3C5
#define GFX_INDEX 0x3CE
#define GFX_DATA 0x3CF
#define CRTC_INDEX 0x3D4
#define CRTC_DATA 0x3D5

#define CRTC_MAX_SCANLINE 0x09
#define CRTC_UNDERLINE 0x14
#define CRTC_MODE_CONTROL 0x17
#define CRTC_START_HIGH 0x0C
#define CRTC_START_LOW 0x0D
#define GFX_MODE 0x05
#define GFX_MISC 0x06
#define SEQ_MAP_MASK 0x02
#define SEQ_MEMORY_MODE 0x04
