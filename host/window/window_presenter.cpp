#include "window_presenter.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "files/host_error.h"
#include "side_view.h"
#include "x11_display.h"

namespace host {

namespace {

// 0x00RRGGBB with the top byte ignored, as Picture::to_rgb32 gives it.
constexpr Uint32 PixelFormat = SDL_PIXELFORMAT_RGB888;
constexpr double FallbackRefreshHz = 60;

// An OpenGL renderer whose driver draws on the CPU (Mesa's llvmpipe and softpipe, as on a
// virtual display): the renderer's context is current when this is asked.
bool runs_on_software_rasterizer(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).find("opengl") == std::string_view::npos)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GlRenderer = 0x1F01;  // GL_RENDERER
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(GlRenderer) : nullptr;
    if (name == nullptr)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != std::string_view::npos || text.find("softpipe") != std::string_view::npos ||
           text.find("Software Rasterizer") != std::string_view::npos;
}

// Whether the host has a graphics device for a hardware OpenGL driver: a DRM node (the Mesa and
// open drivers) or NVIDIA's own. Without one, OpenGL could only be the software rasterizer, which
// is not used anyway, and probing for it would leave its driver loaded (some 50 MB) for nothing.
bool gpu_device_present()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("card") || name.starts_with("renderD"))
            return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", error);
}

std::string no_window(const std::string& why)
{
    return "window: cannot open a window (" + why + "); run with --headless to play without a display";
}

// The drivers worth trying: those whose display the environment names. SDL would otherwise try
// Wayland after an X11 display that cannot be reached, and the Wayland library prints a line of
// its own about XDG_RUNTIME_DIR before ours.
std::string display_drivers()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    std::string drivers;
    if (set("DISPLAY"))
        drivers = "x11";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (set("WAYLAND_DISPLAY") && (set("XDG_RUNTIME_DIR") || wayland[0] == '/'))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

constexpr int ConnectTries = 8;

// Whether DISPLAY names a local X server (":N" or ":N.S") whose socket is there.
bool local_x_server_listening()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] != ':')
        return false;
    const std::string_view rest(display + 1);
    const std::string number(rest.substr(0, rest.find('.')));
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
           std::filesystem::exists("/tmp/.X11-unix/X" + number);
}

}  // namespace

SdlVideo::SdlVideo()
{
    // A driver the user names in SDL_VIDEODRIVER is theirs to choose.
    const bool drivers_named = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const std::string drivers = display_drivers();
    if (!drivers_named && drivers.empty())
        throw HostError(no_window("no X11 or Wayland display could be reached"));
    if (!drivers_named)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // A local X server that is there but refuses a connection for a moment (seen on a busy host)
    // is tried again a few times; one that is not there fails at once.
    for (int tries = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++tries) {
        if (tries == ConnectTries || !local_x_server_listening())
            throw HostError(no_window(SDL_GetError()));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // With no X11 or Wayland server to reach, SDL falls back to drivers that show nothing on a
    // desktop (offscreen, dummy): a window there would play unseen and wait for a key for ever.
    // A driver the user names in SDL_VIDEODRIVER is theirs to choose.
    const std::string_view driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != "x11" && driver != "wayland") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        throw HostError(no_window("no X11 or Wayland display could be reached"));
    }
}

SdlVideo::~SdlVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void StreamingTexture::update(SDL_Renderer* renderer, Size size, const std::uint32_t* pixels, SDL_ScaleMode scale_mode)
{
    if (!texture_ || size_ != size) {
        texture_.reset(SDL_CreateTexture(renderer, PixelFormat, SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
        if (!texture_)
            throw HostError("window: cannot make a " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                            " texture: " + SDL_GetError());
        size_ = size;
    }
    SDL_SetTextureScaleMode(texture_.get(), scale_mode);
    SDL_UpdateTexture(texture_.get(), nullptr, pixels, size.width * static_cast<int>(sizeof(std::uint32_t)));
}

WindowPresenter::WindowPresenter(const std::string& title, const WindowOptions& options)
    : options_(options), title_(title)
{
    Size size = initial_window_size(options.scale, options.square_pixels);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        for (int scale = options.scale; scale > 1 && (size.width > usable.w || size.height > usable.h); --scale)
            size = initial_window_size(scale - 1, options.square_pixels);

    // Hidden until the renderer is chosen: an OpenGL renderer makes SDL create the window anew.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                   size.height, flags));
    if (!window_)
        throw HostError(no_window(SDL_GetError()));
    SDL_SetWindowMinimumSize(window_.get(), LogicalSquareScreen.width / 2, LogicalSquareScreen.height / 2);

    open_renderer();
    SDL_ShowWindow(window_.get());
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        refresh_hz_ = mode.refresh_rate;
    else
        refresh_hz_ = FallbackRefreshHz;
    last_frame_end_ = std::chrono::steady_clock::now();
}

void WindowPresenter::open_renderer()
{
    // A render driver the user names in SDL_RENDER_DRIVER is tried whatever the devices.
    if (gpu_device_present() || std::getenv("SDL_RENDER_DRIVER") != nullptr)
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (renderer_ && !runs_on_software_rasterizer(renderer_.get())) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
            vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        }
        return;
    }
    // No graphics hardware: the CPU draws the window's surface, which must then be the
    // display's own buffer rather than one more texture of the rasterizer.
    renderer_.reset();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_.get()) == nullptr)
        throw HostError(no_window(std::string("no surface to draw on: ") + SDL_GetError()));
    cpu_scaling_ = true;
}

void WindowPresenter::targets_lost()
{
    uploaded_content_ = 0;
    scaled_.reset();
    placed_stale_ = scaled_stale_ = true;
}

void WindowPresenter::point_at(int x, int y)
{
    const Rect& place = panel_place_;
    int pointed = -1;
    if (side_view_ && place.width > 0 && place.height > 0 && x >= place.x && y >= place.y &&
        x < place.x + place.width && y < place.y + place.height)
        pointed = panel_dac_index_at((x - place.x) * SidePanelSide / place.width,
                                     (y - place.y) * SidePanelSide / place.height);
    if (pointed != pointed_) {
        pointed_ = pointed;
        uploaded_content_ = 0;  // the panel is drawn again with the new entry named
    }
}

bool WindowPresenter::window_manager_present() const { return host::window_manager_present(window_.get()); }

void WindowPresenter::toggle_fullscreen()
{
    const bool full = (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowPresenter::upload(const ExchangedFrame& frame)
{
    const pc::Picture& picture = frame.picture;
    source_size_ = {picture.width, picture.height};
    shape_ = display_shape(picture, options_.square_pixels);
    rgb_.resize(static_cast<std::size_t>(picture.width) * picture.height);
    picture.to_rgb32(rgb_.data());
    border_rgb_ = pc::dac_color_to_rgb32(picture.palette[picture.border]);
    if (frame.has_report) {
        palette_rgb_ = side_panel(frame.report, picture, pointed_);
        if (!frame.has_hidden_page)
            planes_rgb_ = planes_view(frame.planes);
    }
    if (frame.has_hidden_page) {
        const pc::Picture& page = frame.hidden_page;
        hidden_size_ = {page.width, page.height};
        hidden_rgb_.resize(static_cast<std::size_t>(page.width) * page.height);
        page.to_rgb32(hidden_rgb_.data());
    }
    if (!cpu_scaling_) {
        picture_.update(renderer_.get(), source_size_, rgb_.data(), SDL_ScaleModeNearest);
        if (frame.has_report) {
            palette_.update(renderer_.get(), {SidePanelSide, SidePanelSide}, palette_rgb_.data(), SDL_ScaleModeNearest);
            if (!frame.has_hidden_page)
                planes_.update(renderer_.get(), {PlanesSide, PlanesSide}, planes_rgb_.data(), SDL_ScaleModeLinear);
        }
        if (frame.has_hidden_page)
            hidden_page_.update(renderer_.get(), hidden_size_, hidden_rgb_.data(), SDL_ScaleModeLinear);
    }
    uploaded_content_ = frame.content;
    scaled_stale_ = placed_stale_ = true;
}

void WindowPresenter::draw_picture(const Rect& place)
{
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    const Size source = source_size_;
    const Size factors = whole_number_factors(source, {place.width, place.height});
    const bool two_steps =
        options_.filter == ViewFilter::smooth && targets_ && (factors.width > 1 || factors.height > 1);
    const SDL_ScaleMode one_step = options_.filter == ViewFilter::nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (!two_steps) {
        SDL_SetTextureScaleMode(picture_.get(), one_step);
        SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, &target);
        return;
    }
    const Size scaled{source.width * factors.width, source.height * factors.height};
    if (!scaled_ || scaled_size_ != scaled) {
        scaled_.reset(SDL_CreateTexture(renderer_.get(), PixelFormat, SDL_TEXTUREACCESS_TARGET, scaled.width, scaled.height));
        if (!scaled_) {
            targets_ = false;  // draw in one step from now on
            SDL_SetTextureScaleMode(picture_.get(), one_step);
            SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, &target);
            return;
        }
        SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
        scaled_size_ = scaled;
        scaled_stale_ = true;
    }
    if (scaled_stale_) {
        SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
        SDL_SetRenderTarget(renderer_.get(), scaled_.get());
        SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, nullptr);
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        scaled_stale_ = false;
    }
    SDL_RenderCopy(renderer_.get(), scaled_.get(), nullptr, &target);
}

void WindowPresenter::draw_side_view(const ExchangedFrame& frame, const ViewLayout& layout)
{
    SDL_Renderer* r = renderer_.get();
    const SDL_Rect grid{layout.palette.x, layout.palette.y, layout.palette.width, layout.palette.height};
    panel_place_ = layout.palette;
    SDL_RenderCopy(r, palette_.get(), nullptr, &grid);
    const SDL_Rect page{layout.hidden_page.x, layout.hidden_page.y, layout.hidden_page.width, layout.hidden_page.height};
    if (frame.has_hidden_page && hidden_page_.get() != nullptr) {
        SDL_RenderCopy(r, hidden_page_.get(), nullptr, &page);
    } else if (frame.has_report && planes_.get() != nullptr) {
        // Outside mode Z, where there is no second page, the box shows the four planes.
        SDL_RenderCopy(r, planes_.get(), nullptr, &page);
    } else {
        SDL_SetRenderDrawColor(r, 24, 24, 24, 255);
        SDL_RenderFillRect(r, &page);
    }
    SDL_SetRenderDrawColor(r, 90, 90, 90, 255);
    SDL_RenderDrawRect(r, &page);
}

Size WindowPresenter::output_size()
{
    Size output;
    if (cpu_scaling_) {
        if (const SDL_Surface* surface = SDL_GetWindowSurface(window_.get()))
            output = {surface->w, surface->h};
    } else {
        SDL_GetRendererOutputSize(renderer_.get(), &output.width, &output.height);
    }
    return output;
}

Rect WindowPresenter::picture_area()
{
    const Size output = output_size();
    Rect area = layout_view(shape_, output, side_view_).picture;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    if (output.width <= 0 || output.height <= 0)
        return area;
    // The renderer may count more pixels than the window has points (a display with a scale).
    return {area.x * width / output.width, area.y * height / output.height, area.width * width / output.width,
            area.height * height / output.height};
}

void WindowPresenter::show(const ExchangedFrame& frame, bool redraw)
{
    const Size output = output_size();
    const bool same_view = output == drawn_output_ && side_view_ == drawn_side_view_;
    if (!redraw && same_view && frame.content == drawn_content_) {
        wait_for_host_frame();
        return;
    }
    if (frame.content != 0 && frame.content != uploaded_content_)
        upload(frame);
    const ViewLayout layout = layout_view(shape_, output, side_view_);
    if (cpu_scaling_)
        present_on_cpu(frame, layout, redraw || !same_view);
    else
        present_on_gpu(frame, layout, output);
    drawn_content_ = frame.content;
    drawn_output_ = output;
    drawn_side_view_ = side_view_;
    wait_for_host_frame();
}

void WindowPresenter::present_on_gpu(const ExchangedFrame& frame, const ViewLayout& layout, Size output)
{
    SDL_Renderer* r = renderer_.get();
    // The letterbox is black but for the overscan band around the picture; a picture that fills
    // the window leaves none to clear.
    if (uploaded_content_ == 0 || side_view_ || layout.picture != Rect{0, 0, output.width, output.height}) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        if (uploaded_content_ != 0 && border_rgb_ != 0) {
            const Rect band = border_band(layout.picture, output);
            const SDL_Rect area{band.x, band.y, band.width, band.height};
            SDL_SetRenderDrawColor(r, static_cast<std::uint8_t>(border_rgb_ >> 16), static_cast<std::uint8_t>(border_rgb_ >> 8),
                                   static_cast<std::uint8_t>(border_rgb_), 255);
            SDL_RenderFillRect(r, &area);
        }
    }
    if (uploaded_content_ != 0) {
        draw_picture(layout.picture);
        if (side_view_)
            draw_side_view(frame, layout);
    }
    SDL_RenderPresent(r);
}

void WindowPresenter::wait_for_host_frame()
{
    // A present that waits for vsync returns about a host frame after the last; one that came
    // back much sooner did not wait (no vsync, a virtual display), so sleep the rest of the frame.
    using namespace std::chrono;
    const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / refresh_hz_));
    const auto now = steady_clock::now();
    if (now - last_frame_end_ < period * 3 / 4)
        std::this_thread::sleep_until(last_frame_end_ + period);
    last_frame_end_ = steady_clock::now();
}

}  // namespace host
