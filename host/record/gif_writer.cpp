#include "gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>

#include "files/host_error.h"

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
    int size = 2;
    while (size <= highest)
        size *= 2;
    return size;
}

struct ColorMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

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

GifWriter::GifWriter(std::unique_ptr<ByteSink> sink, FrameRate rate, int scale, bool border)
    : sink_(std::move(sink)),
      rate_(rate.reduced()),
      width_(GifBaseWidth * scale),
      height_(GifBaseHeight * scale)
{
    if (border) {
        band_ = pc::border_band_around(width_, height_);
        width_ += 2 * band_.width;
        height_ += 2 * band_.height;
    }
    int error = 0;
    gif_ = EGifOpen(this, collect_bytes, &error);
    if (gif_ == nullptr)
        throw HostError(std::string("record: cannot start the GIF: ") + GifErrorString(error));
    if (EncodesOnThread)
        encoder_ = std::thread([this] { run_encoder(); });
}

GifWriter::~GifWriter()
{
    // Without finish() the run failed: the bytes are dropped with the sink, which keeps nothing.
    stop_encoder();
    if (gif_ != nullptr)
        EGifCloseFile(gif_, nullptr);
}

void GifWriter::stop_encoder()
{
    {
        const std::lock_guard lock(mutex_);
        no_more_frames_ = true;
    }
    changed_frames_.notify_all();
    if (encoder_.joinable())
        encoder_.join();
}

void GifWriter::run_encoder()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_frames_.wait(lock, [this] { return !queue_.empty() || no_more_frames_; });
        if (queue_.empty() || failure_)
            return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            encode(queue_.front());
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        queue_.pop_front();
        failure_ = failure;
        changed_frames_.notify_all();
        if (failure_)
            return;
    }
}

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

int GifWriter::centiseconds_at(std::int64_t output_frame) const
{
    const __int128 top = static_cast<__int128>(output_frame) * 100 * rate_.denominator;
    return static_cast<int>((top + rate_.numerator / 2) / rate_.numerator);
}

// The picture's indexes and colours, and the sampling of it at the GIF's size.
void GifWriter::read_picture(const pc::Picture& picture)
{
    const int width = std::max(picture.width, 1);
    const int height = std::max(picture.height, 1);
    if (width != source_width_ || height != source_height_) {
        source_width_ = width, source_height_ = height;
        source_x_.resize(static_cast<std::size_t>(width_));
        source_y_.resize(static_cast<std::size_t>(height_));
        for (int x = 0; x < width_; ++x)
            source_x_[x] = sampled_pixel(x, width_, band_.width, width, picture.band_width);
        for (int y = 0; y < height_; ++y)
            source_y_[y] = sampled_pixel(y, height_, band_.height, height, picture.band_height);
        // Another size shows nothing of the one before: every pixel counts as changed.
        shown_.assign(static_cast<std::size_t>(width) * height, ~std::uint32_t{0});
        changed_.assign(shown_.size(), 0);
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < colors_.size(); ++i)
        colors_[i] = pc::dac_color_to_rgb32(picture.palette[i]);
    if (picture.indexes.size() == pixels) {
        source_ = picture.indexes.data();
        return;
    }
    blank_indexes_.assign(pixels, 0);  // a picture of no pixels: one black one
    source_ = blank_indexes_.data();
}

// Marks the source pixels whose colour differs from what shows, and takes the new colours as
// shown. True when any pixel that the GIF samples changed.
bool GifWriter::find_changes()
{
    used_.reset();
    changed_left_ = source_width_, changed_top_ = source_height_, changed_right_ = -1, changed_bottom_ = -1;
    for (int y = 0; y < source_height_; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * source_width_;
        for (int x = 0; x < source_width_; ++x) {
            const std::uint8_t index = source_[row + x];
            const std::uint32_t color = colors_[index];
            const bool changed = color != shown_[row + x];
            changed_[row + x] = changed;
            if (!changed)
                continue;
            shown_[row + x] = color;
            used_.set(index);
            changed_left_ = std::min(changed_left_, x), changed_right_ = std::max(changed_right_, x);
            changed_top_ = std::min(changed_top_, y), changed_bottom_ = y;
        }
    }
    // The output pixels that sample the changed rectangle (none, when the GIF is smaller than
    // the picture and samples none of the changed pixels).
    out_left_ = 0, out_right_ = -1, out_top_ = 0, out_bottom_ = -1;
    if (changed_right_ >= 0) {
        const auto first = [](const std::vector<int>& map, int value) {
            return static_cast<int>(std::lower_bound(map.begin(), map.end(), value) - map.begin());
        };
        out_left_ = first(source_x_, changed_left_), out_right_ = first(source_x_, changed_right_ + 1) - 1;
        out_top_ = first(source_y_, changed_top_), out_bottom_ = first(source_y_, changed_bottom_ + 1) - 1;
    }
    return out_right_ >= out_left_ && out_bottom_ >= out_top_;
}

void GifWriter::start_file()
{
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

// Makes the pending frame of the changes find_changes() marked: the rectangle of output pixels
// that sample the changed source rectangle (one transparent pixel when there is none).
void GifWriter::begin_pending(std::int64_t first_output_frame)
{
    pending_.first_output_frame = first_output_frame;
    pending_.output_frames = 0;
    int left = out_left_, right = out_right_, top = out_top_, bottom = out_bottom_;
    const bool empty = right < left || bottom < top;
    if (empty) {
        left = top = right = bottom = 0;
        used_.reset();
    }
    pending_.left = left, pending_.top = top;
    pending_.width = right - left + 1, pending_.height = bottom - top + 1;

    // The lowest index the changed pixels do not use marks the unchanged ones; with all 256 in
    // use, the unchanged pixels are written as they are (their colour is what shows already).
    pending_.transparent = -1;
    for (int i = 0; i < 256; ++i)
        if (!used_.test(static_cast<std::size_t>(i))) {
            pending_.transparent = i;
            break;
        }
    bool global_fits = true;
    int highest = std::max(pending_.transparent, 1);
    for (int i = 0; i < 256; ++i)
        if (used_.test(static_cast<std::size_t>(i))) {
            highest = std::max(highest, i);
            global_fits = global_fits && colors_[i] == global_colors_[i];
        }
    pending_.table_size = global_fits ? 0 : table_size_for(highest);
    if (!global_fits)
        pending_.colors = colors_;

    pending_.indexes.resize(static_cast<std::size_t>(pending_.width) * pending_.height);
    if (empty) {
        pending_.indexes[0] = static_cast<std::uint8_t>(pending_.transparent);
        return;
    }
    for (int y = 0; y < pending_.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(source_y_[top + y]) * source_width_;
        std::uint8_t* out = pending_.indexes.data() + static_cast<std::size_t>(y) * pending_.width;
        for (int x = 0; x < pending_.width; ++x) {
            const std::size_t at = row + source_x_[left + x];
            out[x] = changed_[at] || pending_.transparent < 0 ? source_[at] : static_cast<std::uint8_t>(pending_.transparent);
        }
    }
}

// Hands the pending frame, its delay now known, to the encoding thread.
void GifWriter::put_pending()
{
    pending_.delay_cs = centiseconds_at(pending_.first_output_frame + pending_.output_frames) -
                        centiseconds_at(pending_.first_output_frame);
    if (!EncodesOnThread) {
        encode(pending_);
        pending_ = Pending{};
        return;
    }
    std::unique_lock lock(mutex_);
    // A few frames may wait; more would only hold memory while the thread catches up.
    changed_frames_.wait(lock, [this] { return queue_.size() < 4 || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
    queue_.push_back(std::move(pending_));
    lock.unlock();
    changed_frames_.notify_all();
    pending_ = Pending{};
}

// On the encoding thread.
void GifWriter::encode(const Pending& frame)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frame.delay_cs;
    control.TransparentColor = frame.transparent < 0 ? NO_TRANSPARENT_COLOR : frame.transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), "frame delay");
    std::unique_ptr<ColorMapObject, ColorMapFree> local;
    if (frame.table_size > 0)
        local = color_map(frame.colors, frame.table_size);
    // giflib keeps a copy of the last local table, and forgets it without freeing it when a
    // frame with none follows: it is freed here instead.
    if (!local && gif_->Image.ColorMap != nullptr) {
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    check(EGifPutImageDesc(gif_, frame.left, frame.top, frame.width, frame.height, false, local.get()), "frame");
    for (int y = 0; y < frame.height; ++y) {
        // giflib takes the line as writable; it only reads it.
        auto* line = const_cast<std::uint8_t*>(frame.indexes.data() + static_cast<std::size_t>(y) * frame.width);
        check(EGifPutLine(gif_, line, frame.width), "frame");
    }
    flush_bytes(false);
}

void GifWriter::write(const pc::Picture& picture, std::int64_t repeats)
{
    if (repeats <= 0)
        return;
    // Only a picture the VGA moved on to is looked at for the pixels that changed.
    const bool fresh = !started_ || picture.serial != last_serial_ || picture.width != source_width_ ||
                       picture.height != source_height_;
    last_serial_ = picture.serial;
    bool changed = false;
    if (fresh) {
        read_picture(picture);
        changed = find_changes();
    }
    if (!started_) {
        global_colors_ = colors_;
        start_file();
        begin_pending(0);
    } else {
        const bool too_long = centiseconds_at(next_output_frame_ + repeats) -
                                  centiseconds_at(pending_.first_output_frame) > LongestDelay;
        if (changed || too_long) {
            put_pending();
            begin_pending(next_output_frame_);
        }
    }
    pending_.output_frames += repeats;
    next_output_frame_ += repeats;
}

void GifWriter::finish()
{
    if (gif_ == nullptr)
        return;
    if (started_ && pending_.output_frames > 0)
        put_pending();
    stop_encoder();
    if (failure_)
        std::rethrow_exception(failure_);
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result != GIF_OK)
        throw HostError(std::string("record: cannot write the GIF: ") + GifErrorString(error));
    flush_bytes(true);
    sink_->finish();
}

}  // namespace host
