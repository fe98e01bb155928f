// The SDL display: opening the one window, presenting damaged rectangles through its
// surface, and turning SDL's input into the platform's events with the old key codes.

#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/key_symbols.h"
#include "platform/backend/presentation_scale.h"
#include "platform/backend/sdl/window_surface.h"
#include "platform/backend/sdl/x11_desk.h"
#include "platform/backend/sdl/x11_saver_desk.h"
#include "platform/backend/sdl/x11_shm_screen.h"
#include "platform/core/lent_pixels.h"
#include "platform/win16.h"

namespace plat {

namespace {

// The key codes the platform header has no name for, shared with the X and Wayland key tables.
using namespace keys;

uint16_t VirtualKeyFromSym(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint16_t>('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<uint16_t>('0' + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<uint16_t>(VK_F1 + (sym - SDLK_F1));
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return static_cast<uint16_t>(kVkF13 + (sym - SDLK_F13));
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<uint16_t>(VK_NUMPAD0 + 1 + (sym - SDLK_KP_1));
    switch (sym) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_KP_ENTER:
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_LGUI: return kVkLeftWin;
    case SDLK_RGUI: return kVkRightWin;
    case SDLK_APPLICATION: return kVkApps;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_SEMICOLON: return kVkOemSemicolon;
    case SDLK_EQUALS: return kVkOemPlus;
    case SDLK_COMMA: return kVkOemComma;
    case SDLK_MINUS: return kVkOemMinus;
    case SDLK_PERIOD: return kVkOemPeriod;
    case SDLK_SLASH: return kVkOemSlash;
    case SDLK_BACKQUOTE: return kVkOemBackquote;
    case SDLK_LEFTBRACKET: return kVkOemOpenBracket;
    case SDLK_BACKSLASH: return kVkOemBackslash;
    case SDLK_RIGHTBRACKET: return kVkOemCloseBracket;
    case SDLK_QUOTE: return kVkOemQuote;
    default: return 0;
    }
}

// Layouts whose keys produce other characters (accented letters on a digit row, say) still
// have the letter, digit and punctuation keys where a US keyboard has them.
uint16_t VirtualKeyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<uint16_t>('A' + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<uint16_t>('1' + (sc - SDL_SCANCODE_1));
    switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_NONUSBACKSLASH: return kVkOem102;
    case SDL_SCANCODE_SEMICOLON: return kVkOemSemicolon;
    case SDL_SCANCODE_EQUALS: return kVkOemPlus;
    case SDL_SCANCODE_COMMA: return kVkOemComma;
    case SDL_SCANCODE_MINUS: return kVkOemMinus;
    case SDL_SCANCODE_PERIOD: return kVkOemPeriod;
    case SDL_SCANCODE_SLASH: return kVkOemSlash;
    case SDL_SCANCODE_GRAVE: return kVkOemBackquote;
    case SDL_SCANCODE_LEFTBRACKET: return kVkOemOpenBracket;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return kVkOemBackslash;
    case SDL_SCANCODE_RIGHTBRACKET: return kVkOemCloseBracket;
    case SDL_SCANCODE_APOSTROPHE: return kVkOemQuote;
    default: return kVkUnknown;
    }
}

uint16_t Modifiers(Uint16 mod) {
    uint16_t m = 0;
    if (mod & KMOD_SHIFT) m |= kModShift;
    if (mod & KMOD_CTRL) m |= kModCtrl;
    if (mod & KMOD_ALT) m |= kModAlt;
    return m;
}

// SDL_Init connects to the session bus (for input methods and screen-saver inhibition,
// neither of which the saver uses). With no bus to be found, libdbus would start one of its
// own (dbus-launch and a dbus-daemon) that outlives the program. Naming the place where the
// session's bus would be makes the connection simply fail instead.
void KeepOffSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string bus = std::string(runtime && *runtime ? runtime : "/nonexistent") + "/bus";
    if (::access(bus.c_str(), F_OK) == 0) return;  // libdbus finds this one by itself
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
}

// In saver mode on X the keys come from the desk's own connection and are composed with
// xkbcommon's table (key_compose.h), so SDL's input method goes unused; opening it would
// still read Xlib's compose table for the locale, about half a megabyte kept for good.
// Xlib reads an empty one while SDL starts; the variable is put back right after, so the
// saver's own table (built at the first key) and the dialogs of a settings run see the
// user's.
class EmptyXlibComposeTable {
public:
    explicit EmptyXlibComposeTable(bool active) : active_(active) {
        if (!active_) return;
        if (const char* was = std::getenv("XCOMPOSEFILE")) previous_ = was;
        ::setenv("XCOMPOSEFILE", "/dev/null", 1);
    }
    ~EmptyXlibComposeTable() {
        if (!active_) return;
        if (previous_)
            ::setenv("XCOMPOSEFILE", previous_->c_str(), 1);
        else
            ::unsetenv("XCOMPOSEFILE");
    }
    EmptyXlibComposeTable(const EmptyXlibComposeTable&) = delete;
    EmptyXlibComposeTable& operator=(const EmptyXlibComposeTable&) = delete;

private:
    bool active_;
    std::optional<std::string> previous_;
};

// The clock the waits' timeouts run on, read without a call into SDL: a frame reads it
// several times.
uint64_t MonotonicMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

bool IsRealDriver(const char* driver) {
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open(std::string& error, OpenFailure& why, bool saverMode) {
    why = OpenFailure::NoDisplay;
    // SIGTERM and SIGINT must end the process as they do any other: session managers and
    // locker launchers stop a saver that way, and a quit event could be swallowed.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is a request for the program to decide on, not a quit as well.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The first click on the window must reach the program even if the window lacked focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // On X the saver's grabs are its desk's (x11_saver_desk.h); elsewhere SDL takes the keyboard.
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    // SDL's own answer to Alt+Tab while grabbed is to iconify the window and let go of the
    // keyboard, which would hand the desk to whoever is underneath.
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    // The desktop's idle timers (lockers, DPMS) must go on counting under the saver; asking
    // SDL to suspend them would also start a session bus where there is none.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Nothing names a display: say so, rather than let SDL's probes print their own errors.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR")) {
        error = "DISPLAY is not set";
        return nullptr;
    }
    // Without a Wayland display, X11 is the only real choice; asking for it alone keeps the
    // other drivers' probes from printing messages of their own.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    x11::InstallFatalHandlers();
    KeepOffSessionBus();
    // SDL reads any failure to connect as "x11 not available", and the errno of the call
    // that failed is gone by the time it returns. A connection of our own tells an absent
    // or refusing X server from a program short of file descriptors or memory, which must
    // not pass for a clean "no display".
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool probe = !std::getenv("WAYLAND_DISPLAY") && (!asked || std::strcmp(asked, "x11") == 0);
    int lack = 0;
    if (probe) {
        switch (x11::ProbeDisplay(1, lack)) {
        case x11::Reach::Open: break;
        case x11::Reach::NoDisplay: probe = false; break;
        case x11::Reach::OutOfResources:
            why = OpenFailure::CannotStart;
            error = std::string("cannot connect to the X display: ") + std::strerror(lack);
            return nullptr;
        }
    }
    int init;
    {
        const EmptyXlibComposeTable noCompose(saverMode && probe);
        init = SDL_Init(SDL_INIT_VIDEO);
        if (init != 0 && !std::getenv("WAYLAND_DISPLAY")) {
            // An X screen with no active RandR output is still a screen: SDL finds no display
            // through RandR then, but the core protocol gives the screen's own size.
            SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
            init = SDL_Init(SDL_INIT_VIDEO);
        }
    }
    if (init != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        if (probe) {
            // The server took a connection of ours a moment ago, so SDL could not use the
            // display. It holds two connections at once (one for requests of its own): the
            // same again tells whether the process ran out of file descriptors or memory.
            why = OpenFailure::CannotStart;
            if (x11::ProbeDisplay(2, lack) == x11::Reach::OutOfResources)
                error = std::string("cannot connect to the X display: ") + std::strerror(lack);
        }
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!IsRealDriver(driver)) {
        // With no display SDL falls back to an invisible driver instead of failing.
        error = std::string("SDL found only its \"") + (driver ? driver : "no") + "\" video driver";
        SDL_Quit();
        return nullptr;
    }
    // X11 has a framebuffer of its own (shared memory); the default would draw through a
    // renderer instead, which here means a CPU OpenGL and many times the cost per frame.
    // Wayland has no such framebuffer and needs the renderer path.
    if (std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "0");
    }

    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->startMs_ = MonotonicMs();
    SDL_AddEventWatch(NoteQueued, b.get());
    b->x11_ = std::strcmp(driver, "x11") == 0;
    b->scale_ = PresentationScale(b->x11_ ? x11::FontDpi() : 0);
    if (!b->ReadDesktop()) {
        error = std::string("cannot read the display size: ") + SDL_GetError();
        b.reset();
        return nullptr;
    }
    return b;
}

bool SdlBackend::ReadDesktop() {
    if (!ReadPhysicalDesktop()) return false;
    physicalWidth_ = width_;
    physicalHeight_ = height_;
    width_ = std::max(1, width_ / scale_);
    height_ = std::max(1, height_ / scale_);
    return true;
}

std::vector<IRect> SdlBackend::Displays(bool usable) const {
    std::vector<IRect> list;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r, u;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        // SDL reads _NET_WORKAREA on X, and gives the bounds themselves where there is none.
        if (usable && SDL_GetDisplayUsableBounds(i, &u) == 0 && u.w > 0 && u.h > 0) r = u;
        list.push_back({r.x, r.y, r.x + r.w, r.y + r.h});
    }
    return list;
}

namespace {

// A rectangle of display pixels in the platform's, shrunk to the whole platform pixels that
// lie within it, so that whatever the platform keeps inside it shows inside it.
IRect ToPlatform(const IRect& r, int originX, int originY, int scale) {
    auto down = [scale](int v) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); };
    auto up = [&](int v) { return -down(-v); };
    return {up(r.left - originX), up(r.top - originY), down(r.right - originX), down(r.bottom - originY)};
}

}  // namespace

std::vector<IRect> SdlBackend::Monitors() const {
    std::vector<IRect> list;
    for (const IRect& d : Displays(false)) {
        IRect m = ToPlatform(d, x_, y_, scale_).Intersect({0, 0, width_, height_});
        if (!m.Empty()) list.push_back(m);
    }
    if (list.empty()) list.push_back({0, 0, width_, height_});
    return list;
}

std::vector<IRect> SdlBackend::WorkAreas() const {
    // The saver covers the panels, and its prompt may use the whole of each monitor.
    if (window_) return Monitors();
    const std::vector<IRect> whole = Displays(false), usable = Displays(true);
    if (whole.size() != usable.size()) return Monitors();
    std::vector<IRect> list;
    for (size_t i = 0; i < whole.size(); ++i) {
        const IRect screen{0, 0, width_, height_};
        if (ToPlatform(whole[i], x_, y_, scale_).Intersect(screen).Empty()) continue;  // as Monitors() skips it
        IRect a = ToPlatform(usable[i], x_, y_, scale_).Intersect(screen);
        if (a.Empty()) a = ToPlatform(whole[i], x_, y_, scale_).Intersect(screen);
        list.push_back(a);
    }
    if (list.empty()) return Monitors();
    return list;
}

bool SdlBackend::FitScale(int width, int height, bool overPanels) {
    if (!CanFitScale()) return false;
    std::vector<IRect> areas = Displays(!overPanels);
    if (areas.empty()) areas.push_back({x_, y_, x_ + physicalWidth_, y_ + physicalHeight_});
    int px = 0, py = 0;
    SDL_GetGlobalMouseState(&px, &py);
    IRect area = areas.front();
    for (const IRect& a : areas)
        if (a.Contains(px, py)) area = a;
    const int s = LargestScaleThatFits(scale_, width, height, area);
    if (s == scale_) return false;
    scale_ = s;
    width_ = std::max(1, physicalWidth_ / scale_);
    height_ = std::max(1, physicalHeight_ / scale_);
    return true;
}

bool SdlBackend::ReadPhysicalDesktop() {
    // The desktop is every monitor at once. On X that is the X screen (the root window),
    // which holds every monitor and has a size even with no monitor active.
    int w = 0, h = 0;
    if (x11_ && x11::ScreenSize(window_, w, h)) {
        x_ = y_ = 0;
        width_ = w;
        height_ = h;
        return true;
    }
    IRect all;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        IRect one{r.x, r.y, r.x + r.w, r.y + r.h};
        all = all.Union(one);
    }
    if (all.Empty()) return false;
    x_ = all.left;
    y_ = all.top;
    width_ = all.Width();
    height_ = all.Height();
    return true;
}

void SdlBackend::EnsureWindow() {
    if (window_) return;
    // Placed and sized by hand: without a window manager a full-screen request alone leaves
    // the window at its windowed size. Borderless and always on top covers the screen with
    // or without one; the full-screen request follows the first frame (see Present).
    // On X the window is not the window manager's (override-redirect): nothing can iconify,
    // restack or move it, and the grabs and stacking are ours alone (see x11_saver_desk.h).
    if (x11_) SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    window_ = SDL_CreateWindow("Marivelle", x_, y_, physicalWidth_, physicalHeight_,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                   SDL_WINDOW_INPUT_FOCUS);
    if (x11_) SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
    if (window_) {
        desk_ = x11::SaverDesk::Attach(window_);
        SDL_RaiseWindow(window_);
        if (desk_)
            desk_->Take();
        else
            SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
        SDL_ShowCursor(SDL_DISABLE);
        if (!desk_) SDL_StartTextInput();
    }
    if (!window_ || !AttachSurface()) {
        // A saver without its window would run on unseen, holding nothing, until killed;
        // its launcher must hear that it could not start (most often for want of memory).
        // Nothing is left to save: saver mode never writes the profile.
        std::fprintf(stderr, "marivelle: cannot start: cannot create the saver window: %s\n", SDL_GetError());
        std::_Exit(1);
    }
    // SDL takes the keyboard grab once it has seen the window get the focus; read that now,
    // so the grab holds from the first frame on. The events stay queued for the program.
    if (!desk_) SDL_PumpEvents();
}

SdlBackend::~SdlBackend() {
    SDL_DelEventWatch(NoteQueued, this);
    shm_.reset();
    desk_.reset();
    for (auto& [id, n] : natives_) SDL_DestroyWindow(n.window);
    if (bridge_) SDL_FreeSurface(bridge_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

const char* SdlBackend::DriverName() const { return SDL_GetCurrentVideoDriver(); }

bool SdlBackend::AttachSurface() {
    // Shared at the window's size already: another client's resize, put back at once, left
    // the pixels as they are.
    if (shm_ && !shmRefused_ && shm_->Width() == physicalWidth_ && shm_->Height() == physicalHeight_) return true;
    // A surface taken again at the same size (the saver window put back after another client
    // resized it) starts blank, and a window that draws straight into the screen would never
    // know to paint again: the picture is carried over. SDL frees the old buffer only when it
    // makes the new one.
    Surface kept;
    const uint32_t* was = screen_.Pixels();
    if ((windowSurface_ || shm_) && screen_.Width() > 0 && screen_.Height() > 0) {
        kept.Resize(screen_.Width(), screen_.Height());
        kept.CopyFrom(screen_, screen_.Bounds(), 0, 0);
    }
    shm_.reset();
    if (bridge_) {
        SDL_FreeSurface(bridge_);
        bridge_ = nullptr;
    }
    bool ok = AttachShm();
    if (!ok) {
        windowSurface_ = SDL_GetWindowSurface(window_);
        if (!windowSurface_) return false;
        ok = true;
        if (scale_ > 1 && IsXrgbSurface(windowSurface_)) {
            OwnScaledScreen(windowSurface_->w, windowSurface_->h);
        } else {
            ok = ShareWindowSurface(windowSurface_, screen_, bridge_, direct_);
        }
    }
    if (ok && kept.Width() == screen_.Width() && kept.Height() == screen_.Height()) {
        screen_.CopyFrom(kept, kept.Bounds(), 0, 0);
        // The window that draws straight into the screen follows it, picture and all.
        if (was && was != screen_.Pixels()) ScreenMoved(was, screen_.Pixels(), screen_.Stride());
    }
    return ok;
}

bool SdlBackend::AttachShm() {
    if (!desk_ || shmRefused_) return false;
    shm_ = x11::ShmScreen::Open(window_, physicalWidth_, physicalHeight_);
    if (!shm_) {
        shmRefused_ = true;
        return false;
    }
    windowSurface_ = nullptr;
    direct_ = scale_ == 1;
    if (direct_)
        screen_ = std::move(*Surface::Wrap(shm_->Pixels(), shm_->Width(), shm_->Height(), shm_->Stride()));
    else
        OwnScaledScreen(shm_->Width(), shm_->Height());
    return true;
}

void SdlBackend::OwnScaledScreen(int windowWidth, int windowHeight) {
    direct_ = false;
    screen_.Resize(windowWidth / scale_, windowHeight / scale_);
    screen_.Fill(screen_.Bounds(), 0);
}

int SdlBackend::NoteQueued(void* backend, SDL_Event*) {
    static_cast<SdlBackend*>(backend)->sdlQueued_ = true;
    return 0;
}

uint64_t SdlBackend::NowMs() { return MonotonicMs() - startMs_; }

void SdlBackend::Present(const IRect* rects, int count) {
    EnsureWindow();
    if (!window_) return;
    if (!(shm_ ? PresentShm(rects, count) : PresentSdl(rects, count))) return;
    framePresented_ = true;
    if (desk_ && screen_.Width() > 0 && screen_.Height() > 0) {
        // The other X screens show the saver's background: the colour of both far corners
        // when they agree (a figure passing over one of them does not count). What is shown
        // of a corner changes only when a present covers it.
        const int right = screen_.Width() - 1, bottom = screen_.Height() - 1;
        bool cornerShown = false;
        for (int i = 0; i < count && !cornerShown; ++i)
            cornerShown = rects[i].Contains(0, 0) || rects[i].Contains(right, bottom);
        if (!cornerShown) return;
        uint32_t corner = screen_.At(0, 0) & 0xFFFFFF;
        if (corner != coverColor_ && corner == (screen_.At(right, bottom) & 0xFFFFFF)) {
            desk_->PaintCovers(corner);
            coverColor_ = corner;
        }
    }
}

bool SdlBackend::PresentShm(const IRect* rects, int count) {
    presented_.clear();
    for (int i = 0; i < count; ++i) {
        IRect r = rects[i].Intersect(screen_.Bounds());
        if (r.Empty()) continue;
        if (!direct_) {
            shm_->Settle();
            PresentScaled(screen_, r, scale_, shm_->Pixels(), shm_->Stride() * 4);
            r = {r.left * scale_, r.top * scale_, r.right * scale_, r.bottom * scale_};
        }
        presented_.push_back(r);
    }
    if (presented_.empty()) return false;
    if (shm_->Present(presented_.data(), static_cast<int>(presented_.size()))) return true;
    // The server refused to show the shared pixels: SDL's way from now on, the whole picture.
    shmRefused_ = true;
    if (!AttachSurface()) return false;
    const IRect whole = screen_.Bounds();
    return PresentSdl(&whole, 1);
}

bool SdlBackend::PresentSdl(const IRect* rects, int count) {
    if (!windowSurface_) return false;
    std::vector<SDL_Rect> list;
    list.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        IRect r = rects[i].Intersect(screen_.Bounds());
        if (r.Empty()) continue;
        SDL_Rect s{r.left, r.top, r.Width(), r.Height()};
        if (!bridge_ && !direct_) {
            PresentScaled(screen_, r, scale_, windowSurface_->pixels, windowSurface_->pitch);
            s = {r.left * scale_, r.top * scale_, r.Width() * scale_, r.Height() * scale_};
        } else if (!direct_) {
            SDL_BlitSurface(bridge_, &s, windowSurface_, &s);
        }
        list.push_back(s);
    }
    if (list.empty()) return false;
    SDL_UpdateWindowSurfaceRects(window_, list.data(), static_cast<int>(list.size()));
    return true;
}

void SdlBackend::AskFullScreen() {
    // Once the first frame is up, ask a window manager for full-screen state too, so it lifts
    // the window over its panels; the switch takes too long to make before the first frame.
    if (fullScreenAsked_ || !framePresented_ || !window_ || desk_) return;
    fullScreenAsked_ = true;
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlBackend::Translate(const SDL_Event& in, Event& out) {
    out = Event{};
    // SDL stamps events with a 32-bit millisecond count of its own: the event's age on it
    // dates the event on the platform's clock.
    const uint64_t now = NowMs();
    out.timeMs = now - std::min<uint64_t>(static_cast<uint32_t>(SDL_GetTicks() - in.common.timestamp), now);
    int ox0 = 0, oy0 = 0;
    // The saver's keys and pointer come from its desk's own connection, which holds the
    // grabs; the focus moving is no concern of a window that holds them.
    if (desk_) {
        switch (in.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_SYSWMEVENT: return false;
        case SDL_WINDOWEVENT:
            if (in.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || in.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                return false;
            break;
        default: break;
        }
    }
    switch (in.type) {
    case SDL_SYSWMEVENT: return screenPointer_ && TranslatePointer(*in.syswm.msg, out);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint16_t vk = VirtualKeyFromSym(in.key.keysym.sym);
        if (!vk) vk = VirtualKeyFromScancode(in.key.keysym.scancode);
        out.type = in.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
        out.vk = vk;
        out.repeat = in.key.repeat != 0;
        out.mods = Modifiers(in.key.keysym.mod);
        return true;
    }
    case SDL_TEXTINPUT: {
        // SDL's text holds at most 31 bytes, so whole characters always fit.
        size_t n = strnlen(in.text.text, sizeof out.text - 1);
        std::memcpy(out.text, in.text.text, n);
        out.type = EventType::Text;
        return n > 0;
    }
    case SDL_MOUSEMOTION: {
        int ox = 0, oy = 0;
        out.window = NativeOf(in.motion.windowID, ox, oy);
        if (out.window && screenPointer_) return false;  // reported from X's own event
        out.type = EventType::MouseMove;
        out.x = in.motion.x / scale_ + ox;
        out.y = in.motion.y / scale_ + oy;
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // A turn of the wheel over the saver is a click of the middle button.
        if (NativeOf(in.wheel.windowID, ox0, oy0)) return false;
        out.type = EventType::ButtonDown;
        out.button = kButtonMiddle;
        SDL_GetMouseState(&out.x, &out.y);
        out.x /= scale_;
        out.y /= scale_;
        Event up = out;
        up.type = EventType::ButtonUp;
        pending_.push_back(up);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        switch (in.button.button) {
        case SDL_BUTTON_LEFT: out.button = kButtonLeft; break;
        case SDL_BUTTON_MIDDLE: out.button = kButtonMiddle; break;
        case SDL_BUTTON_RIGHT: out.button = kButtonRight; break;
        default:
            // The classic platform knew three buttons. Over the saver the others count as
            // the middle one, as any touch of the mouse should wake it.
            if (NativeOf(in.button.windowID, ox0, oy0)) return false;
            out.button = kButtonMiddle;
            break;
        }
        out.type = in.type == SDL_MOUSEBUTTONDOWN ? EventType::ButtonDown : EventType::ButtonUp;
        {
            int ox = 0, oy = 0;
            out.window = NativeOf(in.button.windowID, ox, oy);
            out.x = in.button.x / scale_ + ox;
            out.y = in.button.y / scale_ + oy;
            if (out.window && screenPointer_) {
                // SDL gives the place of its latest motion, within the window where it was
                // then; X's event for this very press came just before.
                out.x = pointerX_;
                out.y = pointerY_;
            }
            // While a button is held over one of several windows, its motion keeps coming
            // here wherever the pointer goes (dragging a caption, say).
            buttonsDown_ = std::max(0, buttonsDown_ + (in.type == SDL_MOUSEBUTTONDOWN ? 1 : -1));
            if (out.window) SDL_CaptureMouse(buttonsDown_ > 0 ? SDL_TRUE : SDL_FALSE);
        }
        return true;
    case SDL_WINDOWEVENT: {
        int ox = 0, oy = 0;
        out.window = NativeOf(in.window.windowID, ox, oy);
        if (out.window) {
            switch (in.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = EventType::FocusGained; return true;
            case SDL_WINDOWEVENT_FOCUS_LOST: out.type = EventType::FocusLost; return true;
            case SDL_WINDOWEVENT_CLOSE: out.type = EventType::CloseRequest; return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED: out.type = EventType::Expose; return true;
            case SDL_WINDOWEVENT_MOVED: return DesktopMoved(in.window.windowID, in.window.data1, in.window.data2, out);
            default: return false;
            }
        }
        switch (in.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = EventType::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.type = EventType::FocusLost; return true;
        case SDL_WINDOWEVENT_CLOSE: out.type = EventType::CloseRequest; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // Another client shrank or moved the saver window: its desk puts it back at once,
            // and the surface is taken again then, at the desktop's size.
            if (desk_ && (in.window.data1 != physicalWidth_ || in.window.data2 != physicalHeight_)) return false;
            // SDL replaces the window surface, blank; the window manager composes the
            // picture again from the windows' own surfaces.
            if (!AttachSurface()) return false;
            out.type = EventType::Expose;
            return true;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            out.type = EventType::Expose;
            return true;
        default: return false;
        }
    }
    case SDL_QUIT: out.type = EventType::CloseRequest; return true;
    default: return false;
    }
}

bool SdlBackend::TakeDesk(Event& out) {
    if (!desk_ || !desk_->Next(out)) return false;
    out.timeMs = NowMs();
    // The desk reports display pixels; the platform's are scale_ times larger.
    out.x = (out.x - x_) / scale_;
    out.y = (out.y - y_) / scale_;
    return true;
}

bool SdlBackend::TranslatePointer(const SDL_SysWMmsg& msg, Event& out) {
    x11::ScreenPointer p = x11::PointerOf(msg);
    if (!p.window) return false;
    auto native = std::find_if(natives_.begin(), natives_.end(), [&](const auto& n) { return n.second.xid == p.window; });
    if (native == natives_.end()) return false;
    pointerX_ = (p.x - x_) / scale_;
    pointerY_ = (p.y - y_) / scale_;
    if (!p.moved) return false;  // SDL's own event for the button follows
    out.type = EventType::MouseMove;
    out.window = native->first;
    out.x = pointerX_;
    out.y = pointerY_;
    return true;
}

bool SdlBackend::TakePending(Event& out) {
    if (pending_.empty()) return false;
    out = pending_.front();
    out.timeMs = NowMs();
    pending_.pop_front();
    return true;
}

void SdlBackend::KeepDesk() {
    if (!desk_) return;
    desk_->Keep(NowMs());
    if (!desk_->TakeScreenChange()) return;
    // The X screen grew or shrank (a monitor came or went, a mode changed): the window
    // follows it at once, so that no part of the new screen shows what is underneath.
    int oldWidth = width_, oldHeight = height_;
    if (!ReadDesktop() || (width_ == oldWidth && height_ == oldHeight)) return;
    SDL_SetWindowPosition(window_, 0, 0);
    SDL_SetWindowSize(window_, physicalWidth_, physicalHeight_);
    AttachSurface();
    Event changed;
    changed.type = EventType::ScreenChanged;
    changed.x = oldWidth;
    changed.y = oldHeight;
    pending_.push_back(changed);
}

bool SdlBackend::WaitEvent(Event& out, uint64_t deadlineMs) {
    AskFullScreen();
    if (TakePending(out)) return true;
    SDL_Event e;
    for (;;) {
        KeepDesk();
        if (TakePending(out)) return true;
        if (desk_) {
            uint64_t now = NowMs();
            // Two connections to read: SDL's (drawing, exposure) and the desk's (input). When
            // neither has anything queued or sent, reading them finds nothing but costs a dozen
            // system calls, so the wait starts at once.
            if (desk_->TakeSdlSpoke()) pumpUntilMs_ = now + kPumpForMs;
            const bool pumpDue = now < pumpUntilMs_ && now >= nextPumpMs_;
            if (!readBoth_ && !pumpDue && !sdlQueued_ && desk_->NothingQueued()) {
                if (now >= deadlineMs) return false;
                // The wait's own poll tells whether either connection sent anything; only
                // then are both read.
                if (desk_->Wait(std::min(deadlineMs, std::max(now, desk_->NextCheckMs())) - now)) {
                    readBoth_ = true;
                    continue;
                }
                if (NowMs() >= deadlineMs) return false;
                continue;
            }
            readBoth_ = false;
            nextPumpMs_ = now + kPumpEveryMs;
            desk_->ReadingBoth();
            if (TakeDesk(out)) return true;
            if (SDL_PollEvent(&e)) {
                if (Translate(e, out)) return true;
                continue;
            }
            // A poll ends at the mark SDL leaves after what it pumped; anything queued after
            // the mark is still there.
            sdlQueued_ = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
            now = NowMs();
            if (now >= deadlineMs) return false;
            // Both connections were read just now; a wait that ran out with neither sending
            // anything leaves nothing new to read, and the deadline is what it waited for.
            if (!desk_->Wait(std::min(deadlineMs, std::max(now, desk_->NextCheckMs())) - now) && NowMs() >= deadlineMs)
                return false;
            continue;
        }
        int got;
        uint64_t until = deadlineMs;
        if (until == UINT64_MAX) {
            got = SDL_WaitEvent(&e);
            if (!got) {
                // The display is gone: nothing more will ever arrive.
                out = Event{};
                out.type = EventType::Terminate;
                out.timeMs = NowMs();
                return true;
            }
        } else {
            uint64_t now = NowMs();
            if (now >= until)
                got = SDL_PollEvent(&e);
            else
                got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint64_t>(until - now, INT_MAX)));
            if (!got && NowMs() >= deadlineMs) return false;
        }
        if (got && Translate(e, out)) return true;
    }
}

bool SdlBackend::PollEvent(Event& out) {
    if (TakePending(out)) return true;
    KeepDesk();
    if (TakePending(out)) return true;
    // Every wait reads both connections in full before it sleeps; in between, what arrived
    // shows as queued (a reply's wait queues the events read with it) or as a readable
    // socket, and one poll tells that where reading each connection costs several calls.
    if (desk_ && !sdlQueued_ && desk_->Quiet()) return false;
    if (desk_) desk_->ReadingBoth();
    if (TakeDesk(out)) return true;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (Translate(e, out)) return true;
    sdlQueued_ = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    return false;
}

void SdlBackend::FocusMoved() {
    // The saver's keys are composed by its desk; SDL's own input method (the dialogs of
    // configuration mode) looks after its own sequences.
    if (desk_) desk_->DropComposeSequence();
}

void SdlBackend::GetPointer(int& x, int& y) {
    // The global query is stale when another client moves the pointer; the window's own
    // state is current once the pending motion has been read.
    if (desk_ && desk_->QueryPointer(x, y)) {
        x = (x - x_) / scale_;
        y = (y - y_) / scale_;
        return;
    }
    SDL_PumpEvents();
    if (natives_.empty()) {
        EnsureWindow();
        SDL_GetMouseState(&x, &y);
        x /= scale_;
        y /= scale_;
        return;
    }
    // On X the server knows: SDL's state within a window is stale once the window moved.
    if (screenPointer_ && x11::QueryPointer(natives_.begin()->second.window, x, y)) {
        x = (x - x_) / scale_;
        y = (y - y_) / scale_;
        return;
    }
    // Elsewhere the state within the window under the pointer is the best there is, then
    // the global query.
    SDL_Window* over = SDL_GetMouseFocus();
    int ox = 0, oy = 0;
    if (over && NativeOf(SDL_GetWindowID(over), ox, oy)) {
        SDL_GetMouseState(&x, &y);
        x = x / scale_ + ox;
        y = y / scale_ + oy;
        return;
    }
    SDL_GetGlobalMouseState(&x, &y);
    x = (x - x_) / scale_;
    y = (y - y_) / scale_;
}

void SdlBackend::WarpPointer(int x, int y) {
    x = std::clamp(x, 0, std::max(width_ - 1, 0));
    y = std::clamp(y, 0, std::max(height_ - 1, 0));
    if (!natives_.empty()) {
        SDL_WarpMouseGlobal(x_ + x * scale_, y_ + y * scale_);
        return;
    }
    EnsureWindow();
    if (desk_)
        desk_->WarpPointer(x_ + x * scale_, y_ + y * scale_);
    else if (window_)
        SDL_WarpMouseInWindow(window_, x * scale_, y * scale_);
}

int SdlBackend::NativeOf(uint32_t sdlWindowId, int& originX, int& originY) const {
    for (const auto& [id, n] : natives_)
        if (SDL_GetWindowID(n.window) == sdlWindowId) {
            originX = n.rect.left;
            originY = n.rect.top;
            return id;
        }
    return 0;
}

namespace {

constexpr size_t kMaxAskedPositions = 64;

// Presses on the caption become moves by the window manager, which keeps them smooth and
// within its rules (and is the only way to move a window on Wayland).
SDL_HitTestResult CaptionHitTest(SDL_Window*, const SDL_Point* p, void* data) {
    const IRect& caption = *static_cast<const IRect*>(data);
    return caption.Contains(p->x, p->y) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// A window whose smallest and largest sizes are its size: tiling window managers and
// compositors float such a window instead of cutting it to a tile.
void FixWindowSize(SDL_Window* w, int width, int height) {
    SDL_SetWindowMinimumSize(w, 1, 1);
    SDL_SetWindowMaximumSize(w, width, height);
    SDL_SetWindowMinimumSize(w, width, height);
}

}  // namespace

int SdlBackend::OpenWindow(const IRect& r, const WindowRole& role) {
    // Hidden until the desktop has been told what the window is: a window manager reads the
    // window type and owner once, when the window maps.
    const int width = std::max(1, r.Width() * scale_), height = std::max(1, r.Height() * scale_);
    SDL_Window* w = SDL_CreateWindow("Marivelle", x_ + r.left * scale_, y_ + r.top * scale_, width, height,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | (role.menu ? SDL_WINDOW_POPUP_MENU : 0));
    if (!w) return 0;
    FixWindowSize(w, width, height);
    int id = nextNative_++;
    Native& n = natives_[id];
    n.window = w;
    n.rect = r;
    n.xid = x11::WindowId(w);
    if (n.xid && !screenPointer_) {
        screenPointer_ = true;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    // A dropped menu keeps the popup-menu type SDL gave it.
    if (role.owner && !role.menu) x11::MarkDialog(w);
    ApplyRole(n, role, false);
    if (x11::WindowManagerMoves(w)) SDL_SetWindowHitTest(w, &CaptionHitTest, &n.caption);
    if (role.icon && role.icon->Width() > 0) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(role.icon->Pixels()), role.icon->Width(),
                                                               role.icon->Height(), 32, role.icon->Stride() * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(w, icon);
            SDL_FreeSurface(icon);
        }
    }
    // Shown by SDL, a window takes the keyboard focus when no window manager runs, and the
    // keys held in the other window are reported released and pressed again: Alt+Space's
    // Alt would close the menu it opened. Mapped directly, a menu stays out of the focus's
    // way; a window manager leaves it alone anyway.
    if (!role.menu || !x11::MapWithoutFocus(w)) SDL_ShowWindow(w);
    // SDL's Wayland driver makes the toplevel only when the window shows, and forgets the
    // sizes given before; the compositor reads them with the first frame.
    if (!n.xid) FixWindowSize(w, width, height);
    SDL_StartTextInput();
    return id;
}

void SdlBackend::DescribeWindow(int id, const WindowRole& role) {
    auto it = natives_.find(id);
    if (it != natives_.end()) ApplyRole(it->second, role, true);
}

void SdlBackend::ApplyRole(Native& n, const WindowRole& role, bool mapped) {
    SDL_SetWindowTitle(n.window, role.title.c_str());
    n.caption = {role.caption.left * scale_, role.caption.top * scale_, role.caption.right * scale_,
                 role.caption.bottom * scale_};
    auto owner = natives_.find(role.owner);
    // Transient for its owner: the window manager keeps it above the owner and moves it along.
    if (owner != natives_.end() && role.owner != n.owner) SDL_SetWindowModalFor(n.window, owner->second.window);
    n.owner = role.owner;
    if (role.modal != n.modal || !mapped) x11::SetModal(n.window, role.modal && owner != natives_.end());
    n.modal = role.modal;
}

bool SdlBackend::DesktopMoved(uint32_t sdlWindowId, int x, int y, Event& out) {
    int ox = 0, oy = 0;
    int id = NativeOf(sdlWindowId, ox, oy);
    if (!id) return false;
    Native& n = natives_[id];
    x = (x - x_) / scale_;
    y = (y - y_) / scale_;
    auto asked = std::find(n.asked.begin(), n.asked.end(), std::make_pair(x, y));
    if (asked != n.asked.end()) {
        n.asked.erase(n.asked.begin(), asked + 1);
        return false;
    }
    if (x == n.rect.left && y == n.rect.top) return false;
    n.asked.clear();
    n.rect = n.rect.Offset(x - n.rect.left, y - n.rect.top);
    out.type = EventType::Moved;
    out.window = id;
    out.x = x;
    out.y = y;
    return true;
}

void SdlBackend::PlaceWindow(int id, const IRect& r) {
    auto it = natives_.find(id);
    if (it == natives_.end()) return;
    Native& n = it->second;
    if (r.Width() != n.rect.Width() || r.Height() != n.rect.Height()) {
        const int width = std::max(1, r.Width() * scale_), height = std::max(1, r.Height() * scale_);
        FixWindowSize(n.window, width, height);
        SDL_SetWindowSize(n.window, width, height);
    }
    if (r.left != n.rect.left || r.top != n.rect.top) {
        if (n.asked.size() == kMaxAskedPositions) n.asked.pop_front();
        n.asked.emplace_back(r.left, r.top);
        SDL_SetWindowPosition(n.window, x_ + r.left * scale_, y_ + r.top * scale_);
    }
    n.rect = r;
}

void SdlBackend::CloseWindow(int id) {
    auto it = natives_.find(id);
    if (it == natives_.end()) return;
    SDL_DestroyWindow(it->second.window);
    natives_.erase(it);
}

void SdlBackend::RaiseWindow(int id, bool focus) {
    auto it = natives_.find(id);
    if (it == natives_.end()) return;
    if (!focus) {
        // SDL_RaiseWindow asks the window manager to activate the window too; answering every
        // activation by asking that for each window kept the focus moving between them.
        x11::RaiseWithoutFocus(it->second.window);
        return;
    }
    SDL_RaiseWindow(it->second.window);
    SDL_SetWindowInputFocus(it->second.window);
}

void SdlBackend::PresentWindow(int id, const Surface& pixels, const IRect* rects, int count) {
    auto it = natives_.find(id);
    if (it == natives_.end()) return;
    SDL_Surface* target = SDL_GetWindowSurface(it->second.window);
    if (!target) return;
    const Uint32 format = target->format->format;
    bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* source = direct ? nullptr
                                 : SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.Pixels()), pixels.Width(),
                                                                      pixels.Height(), 32, pixels.Stride() * 4,
                                                                      SDL_PIXELFORMAT_RGB888);
    std::vector<SDL_Rect> list;
    const int scale = direct ? scale_ : 1;
    IRect bounds{0, 0, std::min(pixels.Width(), target->w / scale), std::min(pixels.Height(), target->h / scale)};
    for (int i = 0; i < count; ++i) {
        IRect r = rects[i].Intersect(bounds);
        if (r.Empty()) continue;
        SDL_Rect sr{r.left, r.top, r.Width(), r.Height()};
        if (direct) {
            PresentScaled(pixels, r, scale, target->pixels, target->pitch);
            sr = {r.left * scale, r.top * scale, r.Width() * scale, r.Height() * scale};
        } else if (source) {
            SDL_Rect dr = sr;
            SDL_BlitSurface(source, &sr, target, &dr);
        }
        list.push_back(sr);
    }
    if (source) SDL_FreeSurface(source);
    if (!list.empty()) SDL_UpdateWindowSurfaceRects(it->second.window, list.data(), static_cast<int>(list.size()));
}

void SdlBackend::SetPointerVisible(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    if (desk_) desk_->ShowPointer(visible);
}

}  // namespace plat
