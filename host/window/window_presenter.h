#pragma once
// The window and what it shows: the latest emulated frame in the shape it had on a VGA monitor,
// letterboxed, and on request the side view beside it. SDL lives here and in window.cpp only.
//
// The picture is scaled in two steps, unless nearest-neighbour is asked for: by whole numbers
// with nearest-neighbour into a texture at least as large as the picture's place in the window,
// then linearly down to that place. Every emulated pixel then comes out the same size, to within
// one blended output pixel at its edges, and nothing is blurred.
//
// Where no graphics hardware is behind the renderer (a virtual display, a software rasterizer),
// drawing a window of textured pixels every host frame would cost several times the emulation.
// There the window's own surface is drawn on the CPU instead: PictureScaler gives the same two
// steps straight into the surface, and only the parts of rows that changed are written and sent
// to the display.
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
#include "options/options.h"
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
    // The pointer moved to (x, y) in the window: the side view names the DAC entry under it.
    void point_at(int x, int y);
    bool side_view() const { return side_view_; }
    // Only when it changes: a title set at every host frame would keep the display busy.
    void set_title(const std::string& title)
    {
        if (title != title_)
            SDL_SetWindowTitle(window_.get(), title.c_str());
        title_ = title;
    }
    SDL_Window* sdl_window() const { return window_.get(); }
    // Where the picture is, in the window's own coordinates (SDL's mouse events').
    Rect picture_area();
    // Whether fullscreen can be asked for: false on an X server with no window manager.
    bool window_manager_present() const;
    // The renderer dropped its textures' contents (a device reset): draw them again.
    void targets_lost();
    double host_refresh_hz() const { return refresh_hz_; }
    bool vsync() const { return vsync_; }
    bool cpu_scaling() const { return cpu_scaling_; }

private:
    void open_renderer();
    void upload(const ExchangedFrame& frame);
    Size output_size();
    void wait_for_host_frame();

    // With the renderer.
    void present_on_gpu(const ExchangedFrame& frame, const ViewLayout& layout, Size output);
    void draw_picture(const Rect& place);
    void draw_side_view(const ExchangedFrame& frame, const ViewLayout& layout);

    // On the window's surface (window_surface.cpp).
    void present_on_cpu(const ExchangedFrame& frame, const ViewLayout& layout, bool whole);
    void draw_side_view_on_cpu(SDL_Surface* surface, const ExchangedFrame& frame, const ViewLayout& layout,
                               std::vector<SDL_Rect>& changed);

    WindowOptions options_;
    SdlWindowPtr window_;
    SdlRendererPtr renderer_;   // none when the CPU draws the window's surface
    bool vsync_ = false;
    bool targets_ = false;      // the renderer can draw into textures
    bool cpu_scaling_ = false;
    double refresh_hz_ = 60;
    bool side_view_ = false;
    std::string title_;

    std::uint64_t uploaded_content_ = 0;
    Size source_size_;  // of the uploaded picture, in emulated pixels
    Size shape_;        // of the uploaded picture on screen
    std::vector<std::uint32_t> rgb_;          // the uploaded picture
    std::vector<std::uint32_t> hidden_rgb_;   // and its hidden page
    Size hidden_size_;
    std::uint32_t border_rgb_ = 0;            // and its overscan colour
    std::uint32_t drawn_border_rgb_ = 0;
    std::vector<std::uint32_t> palette_rgb_;  // and the side view's panel (side_view.h)
    std::vector<std::uint32_t> planes_rgb_;   // and the planes
    int pointed_ = -1;                        // the DAC entry under the pointer
    Rect panel_place_;                        // where the panel was last drawn

    // GPU.
    StreamingTexture picture_;
    StreamingTexture palette_;
    StreamingTexture hidden_page_;
    StreamingTexture planes_;
    SdlTexturePtr scaled_;  // the picture scaled by whole numbers
    Size scaled_size_;
    bool scaled_stale_ = true;

    // CPU.
    PictureScaler scaler_;
    PictureScaler hidden_scaler_;
    PictureScaler panel_scaler_;
    PictureScaler planes_scaler_;
    bool placed_stale_ = true;
    SDL_Surface* last_surface_ = nullptr;

    std::uint64_t drawn_content_ = 0;
    Size drawn_output_;
    bool drawn_side_view_ = false;
    std::chrono::steady_clock::time_point last_frame_end_{};
};

}  // namespace host
