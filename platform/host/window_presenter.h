#pragma once
// The window and what it shows: the latest emulated frame in the shape it had on a VGA monitor,
// letterboxed, and on request the side view beside it. SDL lives here and in window.cpp only.
//
// The picture is scaled in two steps, unless nearest-neighbour is asked for: by whole numbers
// with nearest-neighbour into a texture at least as large as the picture's place in the window,
// then linearly down to that place. Every emulated pixel then comes out the same size, to within
// one blended output pixel at its edges, and nothing is blurred. Where the renderer has no
// graphics hardware behind it, the CPU does the same scaling once per changed picture
// (PictureScaler) and the renderer only copies; a software rasterizer would otherwise spend
// several times the emulation's cost redrawing the window each host frame.
//
// A host frame whose picture is the same as the last one drawn (most frames of a stage paced by
// the 18.2 Hz tick) is not drawn again: the display keeps showing it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "frame_exchange.h"
#include "options.h"
#include "picture_scaler.h"
#include "view_layout.h"

namespace host {

struct SdlDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlDestroy>;
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlDestroy>;

// SDL's video subsystem, for the lifetime of the window front end.
class SdlVideo {
public:
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

// A streaming texture that takes the size of the pixels put into it.
class StreamingTexture {
public:
    void update(SDL_Renderer* renderer, Size size, const std::uint32_t* pixels, SDL_ScaleMode scale_mode);
    // Rows [first, end) of pixels, which hold the whole texture's size.
    void update_rows(int first, int end, const std::uint32_t* pixels);
    SDL_Texture* get() const { return texture_.get(); }
    Size size() const { return size_; }

private:
    SdlTexturePtr texture_;
    Size size_;
};

class WindowPresenter {
public:
    // Throws HostError naming --headless when no window can be opened.
    WindowPresenter(const std::string& title, const WindowOptions& options);
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // One host frame: draws the frame and presents it, unless nothing changed since the last
    // one drawn and redraw is false. With the renderer's vsync presenting waits for the host's
    // display; otherwise (no vsync, nothing to present) this sleeps to the display's rate.
    void show(const ExchangedFrame& frame, bool redraw);
    void toggle_fullscreen();
    void toggle_side_view() { side_view_ = !side_view_; }
    bool side_view() const { return side_view_; }
    void set_title(const std::string& title) { SDL_SetWindowTitle(window_.get(), title.c_str()); }
    // The renderer dropped its textures' contents (a device reset): draw them again.
    void targets_lost();
    double host_refresh_hz() const { return refresh_hz_; }
    bool vsync() const { return vsync_; }
    bool cpu_scaling() const { return cpu_scaling_; }

private:
    void upload(const ExchangedFrame& frame);
    void open_renderer();
    void draw_picture(const Rect& place);
    void draw_picture_on_cpu(const Rect& place);
    void draw_side_view(const ExchangedFrame& frame, const ViewLayout& layout);
    void wait_for_host_frame();

    WindowOptions options_;
    SdlWindowPtr window_;
    SdlRendererPtr renderer_;
    bool vsync_ = false;
    bool targets_ = false;      // the renderer can draw into textures
    bool cpu_scaling_ = false;  // no graphics hardware: PictureScaler scales
    double refresh_hz_ = 60;
    bool side_view_ = false;

    StreamingTexture picture_;
    StreamingTexture palette_;
    StreamingTexture hidden_page_;
    SdlTexturePtr scaled_;  // the picture scaled by whole numbers
    Size scaled_size_;
    bool scaled_stale_ = true;
    std::uint64_t uploaded_content_ = 0;
    Size source_size_;  // of the uploaded picture, in emulated pixels
    Size shape_;        // of the uploaded picture on screen
    std::vector<std::uint32_t> rgb_;  // the uploaded picture
    std::vector<std::uint32_t> staging_;

    PictureScaler scaler_;
    StreamingTexture placed_;  // CPU scaling: the picture at its place's size
    bool placed_stale_ = true;

    std::uint64_t drawn_content_ = 0;
    Size drawn_output_;
    bool drawn_side_view_ = false;
    std::chrono::steady_clock::time_point last_frame_end_{};
};

}  // namespace host
