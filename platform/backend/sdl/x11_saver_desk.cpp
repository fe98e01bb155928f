// The saver's own X connection: grabs on the root window, its input turned into the
// platform's events, and the saver window (and a cover on every other screen) kept mapped,
// sized, on the root window and on top.

#include "platform/backend/sdl/x11_saver_desk.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/backend/key_compose.h"
#include "platform/backend/key_symbols.h"
#include "platform/backend/sdl/x11_desk.h"
#include "platform/win16.h"

namespace plat::x11 {

namespace {

// The keyboard group (which of the layouts is in use) in a key event's state.
constexpr unsigned int kGroupBits = 0x6000;

const char* GrabFailure(int status) {
    switch (status) {
    case AlreadyGrabbed: return "another program holds it";
    case GrabFrozen: return "another program froze it";
    case GrabNotViewable: return "the window is not on screen";
    case GrabInvalidTime: return "the X server refused the time";
    default: return "the X server refused";
    }
}

// The modifier a key is, so that its own press already counts it (as SDL reports them).
uint16_t ModifierOf(uint16_t vk) {
    switch (vk) {
    case VK_SHIFT: return kModShift;
    case VK_CONTROL: return kModCtrl;
    case VK_MENU: return kModAlt;
    default: return 0;
    }
}

uint16_t ModifiersOf(unsigned state) {
    uint16_t m = 0;
    if (state & ShiftMask) m |= kModShift;
    if (state & ControlMask) m |= kModCtrl;
    if (state & Mod1Mask) m |= kModAlt;
    return m;
}

// SubstructureNotify: a window another client puts inside a cover would stand in front of it.
constexpr long kCoverEvents = StructureNotifyMask | SubstructureNotifyMask | VisibilityChangeMask;
constexpr long kRootEvents = SubstructureNotifyMask | StructureNotifyMask;
constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

}  // namespace

struct SaverDesk::Impl {
    Display* display = nullptr;   // ours
    Display* sdlDisplay = nullptr;
    int screen = 0;               // the default one, which the SDL window covers
    Window root = 0;
    // One per X screen: the SDL window on the default screen, a window of ours on the others.
    struct Cover {
        Window window = 0;
        Window root = 0;
        int width = 0, height = 0;  // the root window's size, which the cover keeps
        bool ours = false;
        bool raise = false;         // something may stand above it: raised once the batch is read
    };
    std::vector<Cover> covers;
    unsigned long coverPixel = 0;
    Cursor blank = 0;
    bool pointerVisible = false;
    std::bitset<256> held;  // down when the saver took the keyboard: they count once let go
    std::bitset<256> down;
    std::deque<Event> input;
    uint64_t nextCheckMs = 0;
    bool grabReported = false;
    bool screenChanged = false;
    // The next request number of each connection when both were last read in full, and
    // whether SDL's socket had something since.
    unsigned long readAtDesk = 0, readAtSdl = 0;
    bool sdlSpoke = false;
    // Both sockets, watched once for good: a wait then costs one call, where a poll would
    // hook itself onto each socket and off again every time.
    int watch = -1;
    int shapeEvent = -1;  // the SHAPE extension's first event, when the server has it
    keys::Composer composer;  // dead keys and the Compose key, which XLookupString leaves out

    Cover* CoverOf(Window w) {
        for (Cover& c : covers)
            if (c.window == w) return &c;
        return nullptr;
    }
    Cover* CoverOnRoot(Window r) {
        for (Cover& c : covers)
            if (c.root == r) return &c;
        return nullptr;
    }
    void MakeCover(Cover& c, int screenNumber);
    // Makes the cover's own window whole again: a shape cut into it would show the desktop.
    void Unshape(const Cover& c);
    void Watch(const Cover& c);
    bool Grab();
    void Handle(XEvent& e);
    void Key(XKeyEvent& k, bool press);
    void Button(const XButtonEvent& b, bool press);
    void RaiseCovers();
    // Whether either socket has something to read, waiting up to `ms` for it.
    bool Ready(int ms);
};

void SaverDesk::Impl::Unshape(const Cover& c) {
    if (shapeEvent < 0) return;
    XShapeCombineMask(display, c.window, ShapeBounding, 0, 0, None, ShapeSet);
    XShapeCombineMask(display, c.window, ShapeClip, 0, 0, None, ShapeSet);
}

void SaverDesk::Impl::Watch(const Cover& c) {
    if (shapeEvent < 0) return;
    XShapeSelectInput(display, c.window, ShapeNotifyMask);
    Unshape(c);
}

void SaverDesk::Impl::MakeCover(Cover& c, int screenNumber) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = coverPixel ? coverPixel : BlackPixel(display, screenNumber);
    a.event_mask = kCoverEvents;
    c.window = XCreateWindow(display, c.root, 0, 0, static_cast<unsigned>(c.width), static_cast<unsigned>(c.height), 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    Watch(c);
    XMapRaised(display, c.window);
}

std::unique_ptr<SaverDesk> SaverDesk::Attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!display) {
        std::fprintf(stderr, "marivelle: cannot open a second connection to the X display\n");
        return nullptr;
    }
    std::unique_ptr<SaverDesk> desk(new SaverDesk());
    desk->impl_ = std::make_unique<Impl>();
    Impl& d = *desk->impl_;
    d.display = display;
    d.sdlDisplay = info.info.x11.display;
    d.screen = DefaultScreen(display);
    d.root = RootWindow(display, d.screen);
    int shapeError = 0;
    if (!XShapeQueryExtension(display, &d.shapeEvent, &shapeError)) d.shapeEvent = -1;
    for (int s = 0; s < ScreenCount(display); ++s) {
        Impl::Cover c;
        c.root = RootWindow(display, s);
        Window r = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        XGetGeometry(display, c.root, &r, &x, &y, &w, &h, &border, &depth);
        c.width = static_cast<int>(w);
        c.height = static_cast<int>(h);
        c.ours = s != d.screen;
        if (!c.ours) c.window = info.info.x11.window;
        d.covers.push_back(c);
    }
    d.watch = ::epoll_create1(EPOLL_CLOEXEC);
    for (Display* connection : {d.display, d.sdlDisplay}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = ConnectionNumber(connection);
        if (d.watch >= 0 && ::epoll_ctl(d.watch, EPOLL_CTL_ADD, e.data.fd, &e) != 0) {
            // Each wait polls both sockets instead.
            ::close(d.watch);
            d.watch = -1;
        }
    }
    WatchSaverWindow(info.info.x11.window, display);
    return desk;
}

SaverDesk::~SaverDesk() {
    if (!impl_) return;
    Impl& d = *impl_;
    // The window may be gone by now; what the desk still says of it is not worth a word.
    WatchSaverWindow(0, d.display);
    XUngrabKeyboard(d.display, CurrentTime);
    XUngrabPointer(d.display, CurrentTime);
    for (const Impl::Cover& c : d.covers)
        if (c.ours && c.window) XDestroyWindow(d.display, c.window);
    if (d.blank) XFreeCursor(d.display, d.blank);
    XCloseDisplay(d.display);
    WatchSaverWindow(0, nullptr);
    if (d.watch >= 0) ::close(d.watch);
}

void SaverDesk::Take() {
    Impl& d = *impl_;
    char keys[32];
    XQueryKeymap(d.display, keys);
    for (int code = 0; code < 256; ++code) d.held[static_cast<size_t>(code)] = (keys[code / 8] >> (code % 8)) & 1;
    // A held key repeats as presses alone, so a release always means the key came up.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(d.display, True, &detectable);

    // A cursor with no pixel shown, for as long as the pointer is hidden.
    char none = 0;
    Pixmap empty = XCreateBitmapFromData(d.display, d.root, &none, 1, 1);
    XColor black{};
    d.blank = XCreatePixmapCursor(d.display, empty, empty, &black, &black, 0, 0);
    XFreePixmap(d.display, empty);

    for (int s = 0; s < static_cast<int>(d.covers.size()); ++s) {
        Impl::Cover& c = d.covers[static_cast<size_t>(s)];
        XSelectInput(d.display, c.root, kRootEvents);
        if (c.ours) {
            d.MakeCover(c, s);
        } else {
            XSelectInput(d.display, c.window, kCoverEvents);
            d.Watch(c);
            XSetWindowAttributes a{};
            a.backing_store = Always;
            XChangeWindowAttributes(d.display, c.window, CWBackingStore, &a);
        }
    }
    XMapRaised(d.display, d.covers[static_cast<size_t>(d.screen)].window);
    d.Grab();
    d.nextCheckMs = 0;
    // Where the pointer is from the start, as a motion of no distance: the travel that wakes
    // the saver is counted from there.
    Event first;
    first.type = EventType::MouseMove;
    if (QueryPointer(first.x, first.y)) d.input.push_back(first);
    XFlush(d.display);
}

bool SaverDesk::Impl::Grab() {
    // Asking again while the grab is held changes nothing. The pointer stays on the default
    // screen, which the saver's own window covers.
    int k = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int p = XGrabPointer(display, root, False, kPointerEvents, GrabModeAsync, GrabModeAsync, root,
                         pointerVisible ? None : blank, CurrentTime);
    bool keyboardFails = k != GrabSuccess, pointerFails = p != GrabSuccess;
    // Said once: the saver goes on covering the screen and keeps asking.
    if (!grabReported && (keyboardFails || pointerFails)) {
        grabReported = true;
        if (keyboardFails && pointerFails)
            std::fprintf(stderr,
                         "marivelle: cannot grab the keyboard (%s) or the pointer (%s); trying again while the "
                         "saver runs\n",
                         GrabFailure(k), GrabFailure(p));
        else
            std::fprintf(stderr, "marivelle: cannot grab the %s: %s; trying again while the saver runs\n",
                         keyboardFails ? "keyboard" : "pointer", GrabFailure(keyboardFails ? k : p));
    }
    return !keyboardFails && !pointerFails;
}

void SaverDesk::Keep(uint64_t nowMs) {
    Impl& d = *impl_;
    if (nowMs < d.nextCheckMs) return;
    d.nextCheckMs = nowMs + (d.Grab() ? kCheckMs : kRetryMs);
    XFlush(d.display);
}

uint64_t SaverDesk::NextCheckMs() const { return impl_->nextCheckMs; }

void SaverDesk::Impl::Key(XKeyEvent& k, bool press) {
    auto code = static_cast<size_t>(k.keycode & 0xFF);
    if (press && held[code]) return;  // the auto-repeat of a key held since the start
    if (!press) held[code] = false;
    // The key's first level in the layout in use. A key that layout leaves to the first one
    // (Return, Shift, Backspace in the second layout of two) has no symbols of its own in
    // that group: the lookup brings the group into the key's range, as the server does.
    KeySym symbol = NoSymbol;
    unsigned int unused = 0;
    XkbLookupKeySym(display, static_cast<KeyCode>(k.keycode), k.state & kGroupBits, &unused, &symbol);
    Event e;
    e.type = press ? EventType::KeyDown : EventType::KeyUp;
    e.vk = keys::VirtualKeyFromSymbol(static_cast<uint32_t>(symbol), k.keycode);
    e.mods = ModifiersOf(k.state);
    if (press)
        e.mods |= ModifierOf(e.vk);
    else
        e.mods &= static_cast<uint16_t>(~ModifierOf(e.vk));
    e.repeat = press && down[code];
    down[code] = press;
    input.push_back(e);
    if (!press) return;
    char bytes[8] = {};
    KeySym typed = NoSymbol;
    int n = XLookupString(&k, bytes, sizeof bytes, &typed, nullptr);
    bool control = n == 1 && (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7F);
    Event text;
    text.type = EventType::Text;
    // A key held with Ctrl is a command, never part of a sequence.
    switch (control ? keys::Composer::Result::Pass
                    : composer.Feed(static_cast<uint32_t>(typed), text.text, sizeof text.text)) {
    case keys::Composer::Result::Held: return;
    case keys::Composer::Result::Composed: input.push_back(text); return;
    case keys::Composer::Result::Pass: break;
    }
    if (keys::TextFromSymbol(static_cast<uint32_t>(typed), control, text.text, sizeof text.text)) input.push_back(text);
}

void SaverDesk::Impl::Button(const XButtonEvent& b, bool press) {
    Event e;
    e.type = press ? EventType::ButtonDown : EventType::ButtonUp;
    e.x = b.x_root;
    e.y = b.y_root;
    switch (b.button) {
    case Button1: e.button = kButtonLeft; break;
    case Button3: e.button = kButtonRight; break;
    case 4:
    case 5:
    case 6:
    case 7:
        // A turn of the wheel (either way, or sideways) is a click of the middle button.
        if (!press) return;
        e.button = kButtonMiddle;
        input.push_back(e);
        e.type = EventType::ButtonUp;
        break;
    default:
        // The classic platform knew three buttons; any touch of the mouse wakes the saver.
        e.button = kButtonMiddle;
        break;
    }
    input.push_back(e);
}

void SaverDesk::Impl::Handle(XEvent& e) {
    switch (e.type) {
    case KeyPress:
    case KeyRelease: Key(e.xkey, e.type == KeyPress); return;
    case ButtonPress:
    case ButtonRelease: Button(e.xbutton, e.type == ButtonPress); return;
    case MotionNotify: {
        Event m;
        m.type = EventType::MouseMove;
        m.x = e.xmotion.x_root;
        m.y = e.xmotion.y_root;
        input.push_back(m);
        return;
    }
    case MappingNotify:
        XRefreshKeyboardMapping(&e.xmapping);
        return;
    case UnmapNotify:
        // Unmapped by someone else: back at once. (The grabs are the root window's: they
        // never lapsed.)
        if (Cover* c = CoverOf(e.xunmap.window); c && e.xunmap.event == c->window) {
            XMapRaised(display, c->window);
            c->raise = true;
        }
        return;
    case CreateNotify:
        // A window of another client inside a cover: it goes before it can show.
        if (CoverOf(e.xcreatewindow.parent) && !CoverOf(e.xcreatewindow.window))
            XDestroyWindow(display, e.xcreatewindow.window);
        return;
    case MapNotify:
        if (CoverOf(e.xmap.window)) return;
        if (Cover* c = CoverOnRoot(e.xmap.event))
            c->raise = true;
        else if (CoverOf(e.xmap.event))
            XDestroyWindow(display, e.xmap.window);
        return;
    case ConfigureNotify: {
        const XConfigureEvent& c = e.xconfigure;
        if (Cover* grown = CoverOnRoot(c.window)) {
            // The screen itself changed size (RandR): the cover follows.
            if (c.width == grown->width && c.height == grown->height) return;
            grown->width = c.width;
            grown->height = c.height;
            if (grown == &covers[static_cast<size_t>(screen)]) screenChanged = true;
            XMoveResizeWindow(display, grown->window, 0, 0, static_cast<unsigned>(c.width),
                              static_cast<unsigned>(c.height));
            return;
        }
        if (Cover* own = CoverOf(c.window)) {
            if (c.event != own->window) return;
            if (c.x != 0 || c.y != 0 || c.width != own->width || c.height != own->height || c.border_width != 0) {
                XSetWindowBorderWidth(display, own->window, 0);
                XMoveResizeWindow(display, own->window, 0, 0, static_cast<unsigned>(own->width),
                                  static_cast<unsigned>(own->height));
            }
            // Restacked, perhaps lowered. Raising a window already on top changes nothing and
            // is reported to nobody, so this ends.
            own->raise = true;
            return;
        }
        if (Cover* c2 = CoverOnRoot(c.event)) c2->raise = true;
        return;
    }
    case CirculateNotify:
        if (Cover* c = CoverOnRoot(e.xcirculate.event)) c->raise = true;
        if (Cover* c = CoverOf(e.xcirculate.window)) c->raise = true;
        return;
    case VisibilityNotify:
        if (Cover* c = CoverOf(e.xvisibility.window); c && e.xvisibility.state != VisibilityUnobscured) c->raise = true;
        return;
    case ReparentNotify:
        if (Cover* c = CoverOf(e.xreparent.window)) {
            if (e.xreparent.event == c->window && e.xreparent.parent != c->root) {
                XReparentWindow(display, c->window, c->root, 0, 0);
                XMapRaised(display, c->window);
                c->raise = true;
            }
        } else if (Cover* c2 = CoverOnRoot(e.xreparent.parent)) {
            c2->raise = true;
        } else if (CoverOf(e.xreparent.parent)) {
            XDestroyWindow(display, e.xreparent.window);
        }
        return;
    case DestroyNotify:
        if (Cover* c = CoverOf(e.xdestroywindow.window); c && e.xdestroywindow.event == c->window) {
            // A cover of ours is made again; the SDL window's end is the process's.
            if (!c->ours) Die("marivelle: the saver window was destroyed\n");
            MakeCover(*c, static_cast<int>(c - covers.data()));
        }
        return;
    default:
        if (shapeEvent >= 0 && e.type == shapeEvent + ShapeNotify) {
            const auto& s = reinterpret_cast<const XShapeEvent&>(e);
            if (Cover* c = CoverOf(s.window); c && s.shaped && s.kind != ShapeInput) Unshape(*c);
        }
        return;
    }
}

void SaverDesk::Impl::RaiseCovers() {
    for (Cover& c : covers) {
        if (!c.raise) continue;
        c.raise = false;
        XRaiseWindow(display, c.window);
    }
}

bool SaverDesk::Next(Event& out) {
    Impl& d = *impl_;
    // Everything already here is read before answering, so that a burst of restacking
    // costs one raise. A bound keeps a flood from starving the rest.
    for (int n = 0; n < 512 && XPending(d.display); ++n) {
        XEvent e;
        XNextEvent(d.display, &e);
        d.Handle(e);
    }
    d.RaiseCovers();
    XFlush(d.display);
    if (d.input.empty()) return false;
    out = d.input.front();
    d.input.pop_front();
    return true;
}

void SaverDesk::ReadingBoth() {
    Impl& d = *impl_;
    d.readAtDesk = NextRequest(d.display);
    d.readAtSdl = NextRequest(d.sdlDisplay);
}

bool SaverDesk::NothingQueued() {
    Impl& d = *impl_;
    // Besides Xlib's queue, events can wait in the library under it, read with a reply or by
    // a flush that found the socket readable; either follows a request. With no request on
    // either connection since both were read in full, whatever came since shows on a socket.
    return d.input.empty() && QLength(d.display) == 0 && QLength(d.sdlDisplay) == 0 &&
           NextRequest(d.display) == d.readAtDesk && NextRequest(d.sdlDisplay) == d.readAtSdl;
}

bool SaverDesk::Impl::Ready(int ms) {
    // An interrupted or failed wait says nothing: the caller reads both connections again.
    if (watch < 0) {
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {ConnectionNumber(sdlDisplay), POLLIN, 0}};
        const int n = ::poll(fds, 2, ms);
        if (fds[1].revents) sdlSpoke = true;
        return n != 0;
    }
    epoll_event ready[2];
    const int n = ::epoll_wait(watch, ready, 2, ms);
    for (int i = 0; i < n; ++i)
        if (ready[i].data.fd == ConnectionNumber(sdlDisplay)) sdlSpoke = true;
    return n != 0;
}

bool SaverDesk::Wait(uint64_t ms) {
    Impl& d = *impl_;
    if (!NothingQueued()) return true;
    FlushPending(d.display);
    FlushPending(d.sdlDisplay);
    return d.Ready(static_cast<int>(std::min<uint64_t>(ms, 60000)));
}

bool SaverDesk::Quiet() {
    Impl& d = *impl_;
    return NothingQueued() && !d.Ready(0);
}

bool SaverDesk::TakeSdlSpoke() {
    const bool spoke = impl_->sdlSpoke;
    impl_->sdlSpoke = false;
    return spoke;
}

void SaverDesk::DropComposeSequence() { impl_->composer.Reset(); }

bool SaverDesk::TakeScreenChange() {
    bool changed = impl_->screenChanged;
    impl_->screenChanged = false;
    return changed;
}

void SaverDesk::ShowPointer(bool visible) {
    Impl& d = *impl_;
    if (visible == d.pointerVisible) return;
    d.pointerVisible = visible;
    XChangeActivePointerGrab(d.display, kPointerEvents, visible ? None : d.blank, CurrentTime);
    XFlush(d.display);
}

bool SaverDesk::QueryPointer(int& x, int& y) {
    Impl& d = *impl_;
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return XQueryPointer(d.display, d.root, &root, &child, &x, &y, &wx, &wy, &mask);
}

void SaverDesk::WarpPointer(int x, int y) {
    Impl& d = *impl_;
    XWarpPointer(d.display, None, d.root, 0, 0, 0, 0, x, y);
    XFlush(d.display);
}

void SaverDesk::PaintCovers(uint32_t rgb) {
    Impl& d = *impl_;
    if (d.covers.size() < 2) return;
    for (size_t s = 0; s < d.covers.size(); ++s) {
        Impl::Cover& c = d.covers[s];
        if (!c.ours || !c.window) continue;
        Visual* v = DefaultVisual(d.display, static_cast<int>(s));
        // The common 24-bit true-colour visual takes the colour as its pixel; others stay black.
        if (v->c_class != TrueColor || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
            continue;
        d.coverPixel = rgb;
        XSetWindowBackground(d.display, c.window, rgb);
        XClearWindow(d.display, c.window);
    }
    XFlush(d.display);
}

}  // namespace plat::x11
