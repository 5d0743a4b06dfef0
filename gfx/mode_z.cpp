// Mode Z: mode 13h reprogrammed into an unchained 320 x 400 mode with two pages in display
// memory. Each plane offset holds four pixels, one in each plane; the Map Mask picks the planes a
// store reaches, the CRTC start address picks the page shown.

#include "mode_z_registers.h"
#include "orbilo/libs.h"

far_ptr<unsigned char> page_0_buffer = MK_FP<unsigned char>(0xA000, 0x0000);
far_ptr<unsigned char> page_1_buffer = MK_FP<unsigned char>(0xA000, 0x8000);
std::int16_t mode_z_page = 0;

void Set_Mode_Z(void)
{
    unsigned char data;

    // Start from mode 13h: its timing, its palette, and memory cleared.
    SGM(0x13);

    // One scan line per pixel row: 400 rows instead of 200 doubled ones.
    outp(CRTC_INDEX, CRTC_MAX_SCANLINE);
    data = inp(CRTC_DATA);
    outp(CRTC_DATA, static_cast<unsigned char>(data & 0xF0));

    // Doubleword addressing off.
    outp(CRTC_INDEX, CRTC_UNDERLINE);
    data = inp(CRTC_DATA);
    outp(CRTC_DATA, static_cast<unsigned char>(data & 0xBF));

    // Byte addressing on: the display fetches plane offset n for pixels 4n to 4n + 3.
    outp(CRTC_INDEX, CRTC_MODE_CONTROL);
    data = inp(CRTC_DATA);
    outp(CRTC_DATA, static_cast<unsigned char>(data | 0x40));

    // Host odd/even addressing off.
    outp(GFX_INDEX, GFX_MODE);
    data = inp(GFX_DATA);
    outp(GFX_DATA, static_cast<unsigned char>(data & 0xEF));

    // Chain odd/even off.
    outp(GFX_INDEX, GFX_MISC);
    data = inp(GFX_DATA);
    outp(GFX_DATA, static_cast<unsigned char>(data & 0xFD));

    // Chain-4 off, odd/even disabled: a CPU address is the same offset in every plane.
    outp(SEQUENCER_INDEX, SEQ_MEMORY_MODE);
    data = inp(SEQUENCER_DATA);
    data = static_cast<unsigned char>(data & 0xF7);
    data = static_cast<unsigned char>(data | 0x04);
    outp(SEQUENCER_DATA, data);

    // Every store reaches all four planes.
    outp(SEQUENCER_INDEX, SEQ_MAP_MASK);
    outp(SEQUENCER_DATA, 0x0F);

    // The BIOS cleared only what chain-4 reaches, so clear the working page in every plane:
    // 16,000 word stores are 128,000 pixels.
    rep_stosw(video_buffer, 0, 16000);
}

void Fill_Screen_Z(std::int16_t color)
{
    const std::uint16_t byte = static_cast<unsigned char>(color);

    outpw(SEQUENCER_INDEX, 0x0F02);
    rep_stosw(video_buffer, static_cast<std::uint16_t>((byte << 8) | byte), 16000);
}

void Set_Visual_Page_Mode_Z(std::int16_t page)
{
    // Low byte first; the adapter takes the new start at its next vertical sync, so there is
    // no wait here.
    if (page == 0) {
        outp(CRTC_INDEX, CRTC_START_LOW);
        outp(CRTC_DATA, 0x00);
        outp(CRTC_INDEX, CRTC_START_HIGH);
        outp(CRTC_DATA, 0x00);
    } else if (page == 1) {
        outp(CRTC_INDEX, CRTC_START_LOW);
        outp(CRTC_DATA, 0x00);
        outp(CRTC_INDEX, CRTC_START_HIGH);
        outp(CRTC_DATA, 0x80);
    }
}

void Set_Working_Page_Mode_Z(std::int16_t page)
{
    if (page == 0)
        video_buffer = page_0_buffer;
    else
        video_buffer = page_1_buffer;
}
