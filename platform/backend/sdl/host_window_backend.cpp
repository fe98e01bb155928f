// A display mode's window: opening it (someone else's, the root, or our own), presenting
// damaged rectangles through SDL's window surface, and passing on only what concerns the
// picture: size changes, exposures and the end of the window.

#include "platform/backend/sdl/host_window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/sdl/host_window_x11.h"
#include "platform/backend/presentation_scale.h"
#include "platform/backend/sdl/window_surface.h"
#include "platform/backend/sdl/x11_desk.h"

namespace plat {

namespace {

constexpr int kOwnWidth = 640, kOwnHeight = 480;

}  // namespace

std::unique_ptr<HostWindowBackend> HostWindowBackend::Open(const HostWindow& where, std::string& error) {
    // SIGTERM must end the process at once: that is how xscreensaver stops a display mode.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A display mode runs while the screen saver does (or in its preview): it must not hold
    // the screen saver off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // xscreensaver hands out X windows; SDL's X11 framebuffer presents without a renderer.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!std::getenv("DISPLAY")) {
        error = "DISPLAY is not set";
        return nullptr;
    }
    unsigned long id = where.id;
    if (where.kind != HostWindow::Kind::Own && !x11::FindHostWindow(where.kind == HostWindow::Kind::Root, id, error))
        return nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return nullptr;
    }
    // Drops are not ours to take: with them off SDL marks no window as a drop target.
    for (Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) SDL_EventState(type, SDL_DISABLE);
    std::unique_ptr<HostWindowBackend> b(new HostWindowBackend());
    // The window shows the animation alone, which fits any size: the scale asked for is the
    // one shown, as the saver itself shows it on this display.
    b->scale_ = PresentationScale(x11::FontDpi());
    if (where.kind == HostWindow::Kind::Own) {
        b->window_ = SDL_CreateWindow("Marivelle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kOwnWidth, kOwnHeight,
                                      SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    } else {
        b->window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(id)));
        if (b->window_ && !x11::WatchHostWindow(b->window_, id)) {
            error = "the window is not an X11 window";
            return nullptr;
        }
    }
    if (!b->window_ || !b->Attach()) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    return b;
}

HostWindowBackend::~HostWindowBackend() {
    if (bridge_) SDL_FreeSurface(bridge_);
    // SDL's farewell requests would name a window that no longer exists, and X errors end a
    // process; the connection closes with the process anyway.
    if (goneReported_) return;
    // A window made from someone else's is only let go of, never destroyed.
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool HostWindowBackend::Attach() {
    target_ = SDL_GetWindowSurface(window_);
    if (!target_) return false;
    if (scale_ > 1 && IsXrgbSurface(target_)) {
        // Scaled: the screen is a buffer of our own, copied up at every present.
        direct_ = false;
        if (bridge_) SDL_FreeSurface(bridge_);
        bridge_ = nullptr;
        screen_.Resize(std::max(1, target_->w / scale_), std::max(1, target_->h / scale_));
        screen_.Fill(screen_.Bounds(), 0);
        return true;
    }
    return ShareWindowSurface(target_, screen_, bridge_, direct_);
}

uint64_t HostWindowBackend::NowMs() { return SDL_GetTicks64(); }

void HostWindowBackend::Present(const IRect* rects, int count) {
    if (!target_) return;
    std::vector<SDL_Rect> list;
    for (int i = 0; i < count; ++i) {
        IRect r = rects[i].Intersect(screen_.Bounds());
        if (r.Empty()) continue;
        SDL_Rect s{r.left, r.top, r.Width(), r.Height()};
        if (!bridge_ && !direct_) {
            // A window smaller than one scaled pixel shows nothing.
            const IRect fits = r.Intersect({0, 0, target_->w / scale_, target_->h / scale_});
            if (fits.Empty()) continue;
            PresentScaled(screen_, fits, scale_, target_->pixels, target_->pitch);
            s = {fits.left * scale_, fits.top * scale_, fits.Width() * scale_, fits.Height() * scale_};
        } else if (!direct_) {
            SDL_BlitSurface(bridge_, &s, target_, &s);
        }
        list.push_back(s);
    }
    if (!list.empty()) SDL_UpdateWindowSurfaceRects(window_, list.data(), static_cast<int>(list.size()));
}

bool HostWindowBackend::Translate(const SDL_Event& in, Event& out) {
    if (x11::HostWindowGone(&in)) return TakeWindowGone(out);
    out = Event{};
    out.timeMs = NowMs();
    switch (in.type) {
    case SDL_WINDOWEVENT:
        switch (in.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL gives the window a new, blank surface: the screen takes the window's new
            // size, and the saver window follows it.
            out.x = screen_.Width();
            out.y = screen_.Height();
            out.type = Attach() ? EventType::ScreenChanged : EventType::Terminate;
            return true;
        case SDL_WINDOWEVENT_EXPOSED: out.type = EventType::Expose; return true;
        case SDL_WINDOWEVENT_CLOSE: out.type = EventType::Terminate; return true;
        default: return false;
        }
    case SDL_QUIT: out.type = EventType::Terminate; return true;
    // Keys, buttons, motion and focus are the window owner's business, not ours.
    default: return false;
    }
}

bool HostWindowBackend::WaitEvent(Event& out, uint64_t deadlineMs) {
    SDL_Event e;
    for (;;) {
        if (TakeWindowGone(out)) return true;
        uint64_t now = NowMs();
        int got;
        if (now >= deadlineMs)
            got = SDL_PollEvent(&e);
        else
            got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint64_t>(deadlineMs - now, INT_MAX)));
        if (got && Translate(e, out)) return true;
        if (!got && NowMs() >= deadlineMs) return false;
    }
}

bool HostWindowBackend::PollEvent(Event& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (Translate(e, out)) return true;
    return TakeWindowGone(out);
}

bool HostWindowBackend::TakeWindowGone(Event& out) {
    // Said once: the quit it brings is pending from then on.
    if (goneReported_ || !x11::HostWindowGone(nullptr)) return false;
    goneReported_ = true;
    out = Event{};
    out.type = EventType::Terminate;
    out.timeMs = NowMs();
    return true;
}

}  // namespace plat
