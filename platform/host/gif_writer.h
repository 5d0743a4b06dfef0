#pragma once
// An animated GIF of the recording, written with giflib, exact to the emulated colours.
//
// A 256-colour frame needs no quantising: each frame's colour table is the DAC itself. The
// picture is scaled nearest-neighbour to 320 x 240 times the scale (4:3 in square pixels, as GIF
// has no pixel aspect: a mode 13h row in five shows twice at 320 x 240); text screens take their
// colours from the few the screen shows.
//
// Only what changed on screen is stored: the rectangle around the pixels whose colour differs
// from what is shown, with the others transparent. A DAC change recolours the pixels already
// shown, so those count as changed too; the frame then carries its own colour table, cut to the
// indexes it uses. A picture that shows the same as the one before stretches that frame's delay.
//
// Delays are in hundredths of a second, and players slow anything under 2/100 s down to 10/100 s,
// so the output frame rate is at most 50 a second; frame k starts at k / rate seconds rounded to
// the nearest hundredth. The animation loops.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "byte_sink.h"
#include "frame_rate.h"
#include "video_writer.h"

struct GifFileType;

namespace host {

constexpr FrameRate GifMostFrameRate{50, 1};
constexpr int GifBaseWidth = 320;
constexpr int GifBaseHeight = 240;

class GifWriter final : public VideoWriter {
public:
    // scale: the picture is GifBaseWidth x GifBaseHeight times this.
    GifWriter(std::unique_ptr<ByteSink> sink, FrameRate rate, int scale);
    ~GifWriter() override;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void write(const pc::Picture& picture, std::int64_t repeats) override;
    void finish() override;

private:
    // A frame waiting for its delay, which is known once a different picture comes.
    struct Pending {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<std::uint8_t> indexes;  // width x height
        int table_size = 0;                 // entries of its own colour table; 0: the global one
        std::array<std::uint32_t, 256> colors{};  // its own colour table
        int transparent = -1;               // the index that leaves the pixel as shown; -1: none
        std::int64_t first_output_frame = 0;
        std::int64_t output_frames = 0;
    };

    void scale_picture(const pc::Picture& picture);
    void start_file();
    void begin_pending(std::int64_t first_output_frame);
    void put_pending();
    int centiseconds_at(std::int64_t output_frame) const;
    void check(int result, const char* what);
    void flush_bytes(bool all);
    static int collect_bytes(GifFileType* gif, const std::uint8_t* data, int size);

    std::unique_ptr<ByteSink> sink_;
    FrameRate rate_;
    int width_;
    int height_;
    GifFileType* gif_ = nullptr;
    std::vector<std::uint8_t> bytes_;  // encoded, not yet handed to the sink

    // The picture being written, scaled: palette indexes and the colours they stand for.
    std::vector<std::uint8_t> indexes_;
    std::array<std::uint32_t, 256> colors_{};
    std::array<std::uint32_t, 256> global_colors_{};
    std::vector<std::uint32_t> shown_;  // 0x00RRGGBB of every pixel once the pending frame shows
    bool started_ = false;
    Pending pending_;
    std::int64_t next_output_frame_ = 0;
};

}  // namespace host
