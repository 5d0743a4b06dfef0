/*
 * Turns a run of pictures into a looping animated GIF that stores just the rectangle that changed.
 * write scales a picture into indexes_ and colors_ and compares it with shown_, the colours on
 * screen so far. An unchanged picture lengthens the pending frame; a changed one writes that frame
 * out and begins another. A frame is therefore written late, once its duration is known, and
 * finish must be called to write the last one. The encoder's output gathers in bytes_ and goes to
 * the sink in large blocks.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <bitset>
#include <string>
#include <unordered_map>

#include "host_error.h"

namespace host {

namespace {

// Encoded bytes go to the sink in blocks of about this size.
constexpr std::size_t FlushBytes = 1 << 20;
// A delay is a 16-bit count of hundredths; a still picture held longer than this is continued
// by an empty frame.
constexpr int LongestDelay = 60'000;

// The smallest colour table GIF allows that holds indexes 0 to highest.
int table_size_for(int highest)
{
    // GIF tables hold a power of two, at least 2: a highest index of 5 needs 8 entries, and 255
    // needs 256.
    int size = 2;
    while (size <= highest)
        size *= 2;
    return size;
}

struct ColorMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Takes the first size entries of 0xRRGGBB colours; each cast keeps the low byte of its shift.
// size must be a power of two, or giflib makes no map.
std::unique_ptr<ColorMapObject, ColorMapFree> color_map(const std::array<std::uint32_t, 256>& colors, int size)
{
    std::vector<GifColorType> entries(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        entries[i] = {static_cast<GifByteType>(colors[i] >> 16), static_cast<GifByteType>(colors[i] >> 8),
                      static_cast<GifByteType>(colors[i])};
    std::unique_ptr<ColorMapObject, ColorMapFree> map(GifMakeMapObject(size, entries.data()));
    if (!map)
        throw HostError("record: cannot make a GIF colour table: out of memory");
    return map;
}

}  // namespace

GifWriter::GifWriter(std::unique_ptr<ByteSink> sink, FrameRate rate, int scale)
    : sink_(std::move(sink)), rate_(rate.reduced()), width_(GifBaseWidth * scale), height_(GifBaseHeight * scale)
{
    int error = 0;
    // giflib hands this pointer back as UserData, which is how collect_bytes finds its writer.
    gif_ = EGifOpen(this, collect_bytes, &error);
    if (gif_ == nullptr)
        throw HostError(std::string("record: cannot start the GIF: ") + GifErrorString(error));
    indexes_.resize(static_cast<std::size_t>(width_) * height_);
    shown_.resize(indexes_.size());
}

GifWriter::~GifWriter()
{
    // Without finish() the run failed: the bytes are dropped with the sink, which keeps nothing.
    if (gif_ != nullptr)
        EGifCloseFile(gif_, nullptr);
}

// Called by giflib for each piece of output; returning size tells it that all was taken. The bytes
// are just stored, so the sink is not called, and cannot throw, from inside the library.
int GifWriter::collect_bytes(GifFileType* gif, const std::uint8_t* data, int size)
{
    auto* self = static_cast<GifWriter*>(gif->UserData);
    self->bytes_.insert(self->bytes_.end(), data, data + size);
    return size;
}

void GifWriter::flush_bytes(bool all)
{
    if (bytes_.empty() || (!all && bytes_.size() < FlushBytes))
        return;
    sink_->write(bytes_.data(), bytes_.size());
    bytes_.clear();
}

void GifWriter::check(int result, const char* what)
{
    if (result != GIF_OK)
        throw HostError(std::string("record: cannot write the GIF's ") + what + ": " + GifErrorString(gif_->Error));
}

// The time at which an output frame starts, rounded to the nearest hundredth. Delays are
// differences of these times, so rounding errors do not add up: at 60 frames a second, frames 1, 2
// and 3 start at 2, 3 and 5, giving delays of 2, 1 and 2. The wide type keeps the product from
// overflowing.
int GifWriter::centiseconds_at(std::int64_t output_frame) const
{
    const __int128 top = static_cast<__int128>(output_frame) * 100 * rate_.denominator;
    return static_cast<int>((top + rate_.numerator / 2) / rate_.numerator);
}

// Nearest-neighbour to the GIF's size, into indexes_ and colors_.
void GifWriter::scale_picture(const pc::Picture& picture)
{
    std::vector<int> source_x(static_cast<std::size_t>(width_));
    // Worked out once for all rows. A picture 320 wide shown at 640 uses each column twice: x = 2
    // and 3 both read column 1.
    for (int x = 0; x < width_; ++x)
        source_x[x] = static_cast<int>(static_cast<std::int64_t>(x) * picture.width / width_);
    auto source_row = [&](int y) { return static_cast<int>(static_cast<std::int64_t>(y) * picture.height / height_); };
    // A picture without pixels becomes a black frame; there is no source row to read.
    if (picture.width <= 0 || picture.height <= 0) {
        std::fill(indexes_.begin(), indexes_.end(), 0);
        colors_.fill(0);
        return;
    }
    // The picture's own indexes are kept, so a change of palette alone shows up as a change of
    // colour in the comparison with shown_.
    if (picture.indexed()) {
        for (std::size_t i = 0; i < colors_.size(); ++i)
            colors_[i] = pc::dac_color_to_rgb32(picture.palette[i]);
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* in = picture.indexes.data() + static_cast<std::size_t>(source_row(y)) * picture.width;
            std::uint8_t* out = indexes_.data() + static_cast<std::size_t>(y) * width_;
            for (int x = 0; x < width_; ++x)
                out[x] = in[source_x[x]];
        }
        return;
    }
    // A text screen shows 16 colours at most: each gets an index as it is first seen. A picture
    // of more than 256 would take them by 3-3-2 bits of red, green and blue.
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    colors_.fill(0);
    bool too_many = false;
    for (int y = 0; y < height_ && !too_many; ++y) {
        const std::uint32_t* in = picture.rgb.data() + static_cast<std::size_t>(source_row(y)) * picture.width;
        std::uint8_t* out = indexes_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t rgb = in[source_x[x]] & 0xFFFFFF;
            // A new colour's index is the number of colours before it, so the first gets 0. For
            // the 257th the cast wraps to 0, but the loop is left before that index is used.
            auto [found, added] = index_of.try_emplace(rgb, static_cast<std::uint8_t>(index_of.size()));
            if (added && index_of.size() > 256) {
                too_many = true;
                break;
            }
            if (added)
                colors_[found->second] = rgb;
            out[x] = found->second;
        }
    }
    if (!too_many)
        return;
    // Gives up the indexes handed out so far and fills a fixed table: entry 0xE0 is full red, 7 *
    // 255 / 7 = 255, with no green or blue. All rows are then converted again.
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        const std::uint32_t r = (i >> 5) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7, b = (i & 3) * 255 / 3;
        colors_[i] = r << 16 | g << 8 | b;
    }
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* in = picture.rgb.data() + static_cast<std::size_t>(source_row(y)) * picture.width;
        std::uint8_t* out = indexes_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t rgb = in[source_x[x]];
            // Takes the top 3, 3 and 2 bits of red, green and blue, so white becomes 7 << 5 | 7 <<
            // 2 | 3 = 255.
            out[x] = static_cast<std::uint8_t>(((rgb >> 21) & 7) << 5 | ((rgb >> 13) & 7) << 2 | ((rgb >> 6) & 3));
        }
    }
}

void GifWriter::start_file()
{
    // The first picture's colours become the file's global table. Later frames that agree with it
    // need no table of their own.
    global_colors_ = colors_;
    // The extensions for looping, delay and transparency need the GIF89a header, so the version is
    // set before the screen descriptor is written.
    EGifSetGifVersion(gif_, true);
    const auto global = color_map(global_colors_, 256);
    check(EGifPutScreenDesc(gif_, width_, height_, 8, 0, global.get()), "screen");
    // The application extension that makes players loop the animation for ever.
    static const GifByteType Netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType LoopForEver[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "loop");
    check(EGifPutExtensionBlock(gif_, sizeof Netscape, Netscape), "loop");
    check(EGifPutExtensionBlock(gif_, sizeof LoopForEver, LoopForEver), "loop");
    check(EGifPutExtensionTrailer(gif_), "loop");
    started_ = true;
}

// Makes the pending frame of what in indexes_ and colors_ differs from shown_, and shows it.
void GifWriter::begin_pending(std::int64_t first_output_frame)
{
    pending_.first_output_frame = first_output_frame;
    pending_.output_frames = 0;
    // The bounds start inside out, so right is still -1 if no pixel differs.
    int left = width_, top = height_, right = -1, bottom = -1;
    std::bitset<256> used;
    for (int y = 0; y < height_; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            const std::uint8_t index = indexes_[row + x];
            // Colours are compared, not indexes: after a palette change the same index can look
            // different, and two indexes can look the same.
            if (colors_[index] == shown_[row + x])
                continue;
            used.set(index);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = y;
        }
    }
    if (right < 0) {
        // Nothing changed on screen (a long still picture continued): one transparent pixel.
        left = top = right = bottom = 0;
    }
    pending_.left = left, pending_.top = top;
    pending_.width = right - left + 1, pending_.height = bottom - top + 1;

    // The lowest index the changed pixels do not use marks the unchanged ones; with all 256 in
    // use, the unchanged pixels are written as they are (their colour is what shows already).
    pending_.transparent = -1;
    for (int i = 0; i < 256; ++i)
        if (!used.test(static_cast<std::size_t>(i))) {
            pending_.transparent = i;
            break;
        }
    bool global_fits = true;
    // The transparent index must lie inside the table too, even when it is above the indexes that
    // the changed pixels use.
    int highest = std::max(pending_.transparent, 1);
    for (int i = 0; i < 256; ++i)
        if (used.test(static_cast<std::size_t>(i))) {
            highest = std::max(highest, i);
            // Just the entries that changed pixels use have to match; the colour behind the
            // transparent index is never seen.
            global_fits = global_fits && colors_[i] == global_colors_[i];
        }
    // A size of 0 stands for the global table.
    pending_.table_size = global_fits ? 0 : table_size_for(highest);
    // A copy is needed: the next write overwrites colors_ before this frame is put out.
    if (!global_fits)
        pending_.colors = colors_;

    // The rectangle is copied for the same reason, as indexes_ will hold the next picture by then.
    pending_.indexes.resize(static_cast<std::size_t>(pending_.width) * pending_.height);
    for (int y = 0; y < pending_.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(top + y) * width_ + left;
        std::uint8_t* out = pending_.indexes.data() + static_cast<std::size_t>(y) * pending_.width;
        for (int x = 0; x < pending_.width; ++x) {
            const std::uint8_t index = indexes_[row + x];
            // Must be worked out before shown_ takes the new colour below; afterwards no pixel
            // would count as changed.
            const bool changed = colors_[index] != shown_[row + x];
            out[x] = changed || pending_.transparent < 0 ? index : static_cast<std::uint8_t>(pending_.transparent);
            shown_[row + x] = colors_[index];
        }
    }
}

void GifWriter::put_pending()
{
    // The delay runs from the frame's start to the start of the one after it, both already
    // rounded.
    const int delay = centiseconds_at(pending_.first_output_frame + pending_.output_frames) -
                      centiseconds_at(pending_.first_output_frame);
    GraphicsControlBlock control{};
    // The frame stays on screen when the next is drawn. The transparent pixels of later frames
    // depend on it, since they let the old picture show through.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = pending_.transparent < 0 ? NO_TRANSPARENT_COLOR : pending_.transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), "frame delay");
    // Stays null when the frame uses the global table; otherwise it must live until the image
    // descriptor is written.
    std::unique_ptr<ColorMapObject, ColorMapFree> local;
    if (pending_.table_size > 0)
        local = color_map(pending_.colors, pending_.table_size);
    check(EGifPutImageDesc(gif_, pending_.left, pending_.top, pending_.width, pending_.height, false, local.get()),
          "frame");
    for (int y = 0; y < pending_.height; ++y)
        check(EGifPutLine(gif_, pending_.indexes.data() + static_cast<std::size_t>(y) * pending_.width, pending_.width),
              "frame");
    // Marks the frame as written, so finish does not put it out again.
    pending_.output_frames = 0;
    flush_bytes(false);
}

void GifWriter::write(const pc::Picture& picture, std::int64_t repeats)
{
    // A picture shown for no frames leaves both the screen and the timeline as they were.
    if (repeats <= 0)
        return;
    scale_picture(picture);
    if (!started_) {
        start_file();
        std::fill(shown_.begin(), shown_.end(), ~std::uint32_t{0});  // no colour: the first frame is whole
        // Follows start_file, because it compares the colours with the global table set there.
        begin_pending(0);
    } else {
        bool same = true;
        for (std::size_t i = 0; i < indexes_.size() && same; ++i)
            same = colors_[indexes_[i]] == shown_[i];
        // The limit is tested with the new repeats included: a picture held for 599 seconds and
        // repeated for 2 more would reach 60100 hundredths, so the frame is closed at 59900 and a
        // new one continues it.
        const bool too_long = centiseconds_at(next_output_frame_ + repeats) -
                                  centiseconds_at(pending_.first_output_frame) > LongestDelay;
        if (!same || too_long) {
            // The old frame goes out first, since begin_pending overwrites pending_. The new one
            // starts at next_output_frame_, which has not yet moved past this picture.
            put_pending();
            begin_pending(next_output_frame_);
        }
    }
    pending_.output_frames += repeats;
    next_output_frame_ += repeats;
}

void GifWriter::finish()
{
    // A second call does nothing.
    if (gif_ == nullptr)
        return;
    // The last frame has no successor to push it out, so it is written here.
    if (started_ && pending_.output_frames > 0)
        put_pending();
    int error = 0;
    // Closing writes the end of the GIF through collect_bytes, so the final flush has to come
    // after it.
    const int result = EGifCloseFile(gif_, &error);
    // Cleared before the check below can throw, so the destructor does not close the handle again.
    gif_ = nullptr;
    if (result != GIF_OK)
        throw HostError(std::string("record: cannot write the GIF: ") + GifErrorString(error));
    flush_bytes(true);
    // Comes last, once the sink has all the bytes; if an earlier step throws, the sink is never
    // finished.
    sink_->finish();
}

}  // namespace host
