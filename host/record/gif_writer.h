#pragma once
// An animated GIF of the recording, written with giflib, exact to the emulated colours.
//
// A 256-colour frame needs no quantising: each frame's colour table is the DAC itself. The
// picture is scaled nearest-neighbour to 320 x 240 times the scale (4:3 in square pixels, as GIF
// has no pixel aspect: a mode 13h row in five shows twice at 320 x 240). Every picture is DAC
// registers, text and 16-colour screens too.
//
// Only what changed on screen is stored: the rectangle around the pixels whose colour differs
// from what is shown, with the others transparent. A DAC change recolours the pixels already
// shown, so those count as changed too; the frame then carries its own colour table, cut to the
// indexes it uses. A picture that shows the same as the one before stretches that frame's delay.
//
// Delays are in hundredths of a second, and players slow anything under 2/100 s down to 10/100 s,
// so the output frame rate is at most 50 a second; frame k starts at k / rate seconds rounded to
// the nearest hundredth. The animation loops.
//
// The frames are compressed and written on a thread of their own, while the emulation goes on;
// a failure there (a full disk) is thrown by the next write() or by finish(). The WebAssembly
// build has no threads: there each frame is compressed by the write() that completes it, into
// the same bytes.

#include <array>
#include <bitset>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <cstdint>
#include <memory>
#include <vector>

#include "files/byte_sink.h"
#include "run/frame_rate.h"
#include "video_writer.h"

struct GifFileType;

namespace host {

constexpr FrameRate GifMostFrameRate{50, 1};
constexpr int GifBaseWidth = 320;
constexpr int GifBaseHeight = 240;

#ifdef __EMSCRIPTEN__
constexpr bool EncodesOnThread = false;
#else
constexpr bool EncodesOnThread = true;
#endif

class GifWriter final : public VideoWriter {
public:
    // scale: the picture is GifBaseWidth x GifBaseHeight times this; border: larger by the
    // overscan band around that (pc::border_band_around), for pictures that have theirs.
    GifWriter(std::unique_ptr<ByteSink> sink, FrameRate rate, int scale, bool border = false);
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
        int delay_cs = 0;  // known once the frame is handed over
    };

    void read_picture(const pc::Picture& picture);
    bool find_changes();
    void start_file();
    void begin_pending(std::int64_t first_output_frame);
    void put_pending();
    void encode(const Pending& frame);
    void run_encoder();
    void stop_encoder();
    int centiseconds_at(std::int64_t output_frame) const;
    void check(int result, const char* what);
    void flush_bytes(bool all);
    static int collect_bytes(GifFileType* gif, const std::uint8_t* data, int size);

    std::unique_ptr<ByteSink> sink_;
    FrameRate rate_;
    int width_;
    int height_;
    pc::BorderBand band_;  // of the GIF's own, at each side: none without the border
    GifFileType* gif_ = nullptr;
    std::vector<std::uint8_t> bytes_;  // encoded, not yet handed to the sink
    std::array<std::uint32_t, 256> global_colors_{};
    bool started_ = false;

    // The picture being written at its own size: palette indexes and the colours they stand
    // for, and where each output pixel samples it.
    int source_width_ = 0;
    int source_height_ = 0;
    const std::uint8_t* source_ = nullptr;     // the picture's own indexes, or blank_indexes_
    std::vector<std::uint8_t> blank_indexes_;  // a picture of no pixels, shown as one
    std::uint64_t last_serial_ = 0;            // of the last picture written
    std::array<std::uint32_t, 256> colors_{};
    std::vector<int> source_x_;
    std::vector<int> source_y_;

    // What shows once the pending frame has been drawn, at the source's size (0x00RRGGBB), and
    // which source pixels the latest picture changed, within the source rectangle.
    std::vector<std::uint32_t> shown_;
    std::vector<std::uint8_t> changed_;
    std::bitset<256> used_;  // the indexes of the changed pixels
    int changed_left_ = 0, changed_top_ = 0, changed_right_ = -1, changed_bottom_ = -1;
    int out_left_ = 0, out_top_ = 0, out_right_ = -1, out_bottom_ = -1;  // the GIF's pixels that sample it

    Pending pending_;
    std::int64_t next_output_frame_ = 0;

    // Frames handed to the encoding thread, oldest first; the front stays while it is encoded.
    std::deque<Pending> queue_;
    bool no_more_frames_ = false;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_frames_;
    std::thread encoder_;
};

}  // namespace host
