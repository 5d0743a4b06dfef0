// Drawing the window's own surface on the CPU, for hosts without graphics hardware: the
// picture through PictureScaler, only its changed rows written into the surface and sent on.

#include <algorithm>

#include "files/host_error.h"
#include "side_view.h"
#include "window_presenter.h"

namespace host {

namespace {

constexpr Uint32 SourceFormat = SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB

// Copies rows [first, end) of pixels (place.width wide) to their place on the surface, in the
// surface's own pixel format.
void copy_rows(SDL_Surface* surface, const Rect& place, const std::uint32_t* pixels, int first, int end)
{
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(place.y + first) * surface->pitch +
                   static_cast<std::ptrdiff_t>(place.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(place.width, end - first, SourceFormat, pixels + static_cast<std::size_t>(first) * place.width,
                      place.width * static_cast<int>(sizeof(std::uint32_t)), surface->format->format, target,
                      surface->pitch);
}

// Scales pixels into their place on the surface: straight into the surface where its pixels are
// the scaler's own words, so that only the rows that changed are written at all (every row when
// whole); otherwise through the scaler's buffer, converted.
void place_picture(SDL_Surface* surface, PictureScaler& scaler, const std::uint32_t* pixels, Size size,
                   const Rect& place, ViewFilter filter, bool whole)
{
    const Size target{place.width, place.height};
    if (surface->format->format == SourceFormat && surface->pitch % 4 == 0) {
        const std::ptrdiff_t pitch = surface->pitch / 4;
        std::uint32_t* origin = static_cast<std::uint32_t*>(surface->pixels) + place.y * pitch + place.x;
        scaler.scale_into(pixels, size, target, filter, {origin, pitch}, whole);
        return;
    }
    scaler.scale(pixels, size, target, filter);
    if (whole)
        copy_rows(surface, place, scaler.output().data(), 0, place.height);
    else
        for (const PictureScaler::RowRun& run : scaler.changed_rows())
            copy_rows(surface, place, scaler.output().data(), run.first, run.end);
}

SDL_Rect sdl_rect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

void fill(SDL_Surface* surface, const Rect& r, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const SDL_Rect area = sdl_rect(r);
    SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, red, green, blue));
}

void outline(SDL_Surface* surface, const Rect& r, std::uint8_t grey)
{
    fill(surface, {r.x, r.y, r.width, 1}, grey, grey, grey);
    fill(surface, {r.x, r.y + r.height - 1, r.width, 1}, grey, grey, grey);
    fill(surface, {r.x, r.y, 1, r.height}, grey, grey, grey);
    fill(surface, {r.x + r.width - 1, r.y, 1, r.height}, grey, grey, grey);
}

}  // namespace

void WindowPresenter::present_on_cpu(const ExchangedFrame& frame, const ViewLayout& layout, bool whole)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (surface == nullptr)
        throw HostError(std::string("window: the window has no surface to draw on: ") + SDL_GetError());
    // A new surface (the window was resized) holds nothing yet; a new border colour is drawn
    // around the picture.
    whole = whole || surface != last_surface_ || (uploaded_content_ != 0 && border_rgb_ != drawn_border_rgb_);
    last_surface_ = surface;

    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    std::vector<SDL_Rect> changed;
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (uploaded_content_ != 0 && border_rgb_ != 0)
            fill(surface, border_band(layout.picture, {surface->w, surface->h}), static_cast<std::uint8_t>(border_rgb_ >> 16),
                 static_cast<std::uint8_t>(border_rgb_ >> 8), static_cast<std::uint8_t>(border_rgb_));
        drawn_border_rgb_ = border_rgb_;
    }
    const Rect& place = layout.picture;
    if (uploaded_content_ != 0 && place.width > 0 && place.height > 0 && (whole || placed_stale_)) {
        place_picture(surface, scaler_, rgb_.data(), source_size_, place, options_.filter, whole);
        if (!whole)
            for (const Rect& area : scaler_.changed_areas())
                changed.push_back({place.x + area.x, place.y + area.y, area.width, area.height});
        placed_stale_ = false;
    }
    if (uploaded_content_ != 0 && side_view_)
        draw_side_view_on_cpu(surface, frame, layout, changed);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);

    if (whole)
        SDL_UpdateWindowSurface(window_.get());
    else if (!changed.empty())
        SDL_UpdateWindowSurfaceRects(window_.get(), changed.data(), static_cast<int>(changed.size()));
}

void WindowPresenter::draw_side_view_on_cpu(SDL_Surface* surface, const ExchangedFrame& frame, const ViewLayout& layout,
                                            std::vector<SDL_Rect>& changed)
{
    const Rect& grid = layout.palette;
    panel_place_ = grid;
    if (frame.has_report && palette_rgb_.size() == static_cast<std::size_t>(SidePanelSide) * SidePanelSide)
        place_picture(surface, panel_scaler_, palette_rgb_.data(), {SidePanelSide, SidePanelSide}, grid,
                      ViewFilter::nearest, true);
    else
        fill(surface, grid, 24, 24, 24);
    changed.push_back(sdl_rect(grid));

    const Rect& page = layout.hidden_page;
    if (frame.has_hidden_page && !hidden_rgb_.empty() && page.width > 0 && page.height > 0) {
        place_picture(surface, hidden_scaler_, hidden_rgb_.data(), hidden_size_, page, ViewFilter::smooth, true);
    } else if (frame.has_report && planes_rgb_.size() == static_cast<std::size_t>(PlanesSide) * PlanesSide) {
        // Outside mode Z, where there is no second page, the box shows the four planes.
        place_picture(surface, planes_scaler_, planes_rgb_.data(), {PlanesSide, PlanesSide}, page, ViewFilter::smooth,
                      true);
    } else {
        fill(surface, page, 24, 24, 24);
    }
    outline(surface, page, 90);
    changed.push_back(sdl_rect(page));
}

}  // namespace host
