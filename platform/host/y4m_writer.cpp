/*
 * Writes the recording as an uncompressed YUV4MPEG2 stream: the constructor sends the text header,
 * then write sends one marker and 4:2:0 frame per repeat. The marker stays at the front of frame_,
 * so a changed picture replaces only the bytes behind it.
 */
#include <cstring>
#include <string>

#include "video_writer.h"
#include "yuv_frame.h"

namespace host {

namespace {

constexpr char FrameMarker[] = "FRAME\n";
// Leaves out the string's terminating zero, which is no part of the stream: 6 bytes.
constexpr std::size_t FrameMarkerBytes = sizeof FrameMarker - 1;

}  // namespace

Y4mWriter::Y4mWriter(std::unique_ptr<ByteSink> sink, FrameRate rate) : sink_(std::move(sink))
{
    const FrameRate exact = rate.reduced();
    const std::string header = "YUV4MPEG2 W" + std::to_string(VideoWidth) + " H" + std::to_string(VideoHeight) +
                               " F" + std::to_string(exact.numerator) + ":" + std::to_string(exact.denominator) +
                               " Ip A" + std::to_string(VideoAspectX) + ":" + std::to_string(VideoAspectY) +
                               " C420jpeg\n";
    sink_->write(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
    frame_.resize(FrameMarkerBytes + VideoFrameBytes);
    std::memcpy(frame_.data(), FrameMarker, FrameMarkerBytes);
}

bool Y4mWriter::same_as_last(const pc::Picture& picture) const
{
    // have_last_ is tested first because last_ holds no written picture before the first write.
    return have_last_ && picture.kind == last_.kind && picture.width == last_.width &&
           picture.height == last_.height && picture.palette == last_.palette && picture.indexes == last_.indexes &&
           picture.rgb == last_.rgb;
}

void Y4mWriter::write(const pc::Picture& picture, std::int64_t repeats)
{
    if (repeats <= 0)
        return;
    // Most emulated frames repeat the one before (a scene that waits a timer tick shows about
    // four), so the conversion is done once per change.
    if (!same_as_last(picture)) {
        // last_ is replaced only after this call, which still reads the previous picture through
        // the pointer; the first picture passes null.
        render_yuv420(picture, frame_.data() + FrameMarkerBytes, have_last_ ? &last_ : nullptr);
        last_ = picture;
        have_last_ = true;
    }
    for (std::int64_t i = 0; i < repeats; ++i)
        sink_->write(frame_.data(), frame_.size());
}

void Y4mWriter::finish() { sink_->finish(); }

}  // namespace host
