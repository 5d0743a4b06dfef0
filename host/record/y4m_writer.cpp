#include <cstring>
#include <string>

#include "video_writer.h"
#include "yuv_frame.h"

namespace host {

namespace {

constexpr char FrameMarker[] = "FRAME\n";
constexpr std::size_t FrameMarkerBytes = sizeof FrameMarker - 1;
// Repeats of one frame are handed over at least this often (about a second), so that a failing
// sink is noticed while a picture stands still.
constexpr std::int64_t MostPendingRepeats = 64;

}  // namespace

Y4mWriter::Y4mWriter(std::unique_ptr<ByteSink> sink, FrameRate rate, VideoShape shape)
    : sink_(std::move(sink)), shape_(shape)
{
    const FrameRate exact = rate.reduced();
    const std::string header = "YUV4MPEG2 W" + std::to_string(shape.width) + " H" + std::to_string(shape.height) +
                               " F" + std::to_string(exact.numerator) + ":" + std::to_string(exact.denominator) +
                               " Ip A" + std::to_string(shape.aspect_x) + ":" + std::to_string(shape.aspect_y) +
                               " C420jpeg\n";
    sink_->write(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
    background_ = std::make_unique<BackgroundWriter>(*sink_, FrameMarkerBytes + shape.frame_bytes());
    slots_.resize(background_->slots());
}

void Y4mWriter::hand_over_pending()
{
    if (pending_repeats_ <= 0)
        return;
    background_->submit(current_.slot, FrameMarkerBytes + shape_.frame_bytes(), pending_repeats_);
    pending_repeats_ = 0;
}

bool Y4mWriter::same_as_current(const pc::Picture& picture) const
{
    return have_current_ && picture.serial == slots_[current_.slot].picture.serial;
}

void Y4mWriter::write(const pc::Picture& picture, std::int64_t repeats)
{
    if (repeats <= 0)
        return;
    // Most emulated frames repeat the one before (a scene that waits a timer tick shows about
    // four), so the conversion is done once per change. A picture is rendered straight into the
    // next slot; only what changed since that slot's own picture is rendered again.
    if (!same_as_current(picture)) {
        hand_over_pending();
        current_ = background_->next_block();
        Slot& slot = slots_[current_.slot];
        if (!slot.rendered)
            std::memcpy(current_.bytes, FrameMarker, FrameMarkerBytes);
        render_yuv420(picture, shape_, current_.bytes + FrameMarkerBytes, slot.rendered ? &slot.picture : nullptr);
        slot.picture = picture;
        slot.rendered = true;
        have_current_ = true;
    }
    pending_repeats_ += repeats;
    if (pending_repeats_ >= MostPendingRepeats)
        hand_over_pending();
}

void Y4mWriter::finish()
{
    if (background_) {
        hand_over_pending();
        background_->drain();
    }
    // The slots stay until the sink is done: it may still hold some of their bytes till then.
    sink_->finish();
    background_.reset();
}

}  // namespace host
