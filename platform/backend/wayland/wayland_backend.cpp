// The Wayland display: the compositor's globals, the session lock and its surfaces, and
// presenting each output's part of the picture through shared-memory buffers.

#include "platform/backend/wayland/wayland_backend.h"

#include <poll.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>
#include <ext-session-lock-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend/presentation_scale.h"
#include "platform/backend/stale_tiles.h"
#include "platform/backend/wayland/shm_buffer.h"
#include "platform/backend/wayland/wayland_seat.h"

namespace plat {

namespace wayland {

// At most this many buffers an output: one shown, one on its way, one drawn meanwhile.
constexpr size_t kMaxBuffers = 3;
// A lent screen makes do with two while the compositor lets go of the buffer it showed
// within this long of the next commit, as it does when it is done with a buffer once the
// next one lands.
constexpr uint64_t kReleaseWaitMs = 5;

struct Output {
    WaylandBackend* owner = nullptr;
    uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    // Where the output lies in the compositor's layout, in its logical pixels.
    int x = 0, y = 0, width = 0, height = 0;
    bool logical = false;  // x..height come from xdg-output, not from the mode
    int modeWidth = 0, modeHeight = 0;
    int scale = 1;
    bool done = false;
    wl_surface* surface = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
    int surfaceWidth = 0, surfaceHeight = 0;  // as the compositor configured it
    bool configured = false;
    wl_callback* frame = nullptr;
    std::vector<std::unique_ptr<ShmBuffer>> buffers;
    // What changed since the last commit, in tiles of its part of the screen: the changes of
    // every tick since then, each pixel once, sent as a few rectangles.
    StaleTiles damage;
    IRect rect;                 // its part of the screen
    // How many of its pixels, across and down, show one pixel of the screen: the scale the
    // environment asks for, else the output's own.
    int factor = 1;

    ~Output() {
        if (frame) wl_callback_destroy(frame);
        buffers.clear();
        if (lockSurface) ext_session_lock_surface_v1_destroy(lockSurface);
        if (surface) wl_surface_destroy(surface);
        if (xdg) zxdg_output_v1_destroy(xdg);
        if (output) {
            if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
                wl_output_release(output);
            else
                wl_output_destroy(output);
        }
    }
};

}  // namespace wayland

using wayland::Output;
using wayland::Seat;
using wayland::ShmBuffer;

struct WaylandBackend::Hooks {
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* b = static_cast<WaylandBackend*>(data);
        auto bind = [&](const wl_interface* iface, uint32_t most) {
            return wl_registry_bind(registry, name, iface, std::min(version, most));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4) {
            b->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            b->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (std::strcmp(interface, ext_session_lock_manager_v1_interface.name) == 0) {
            b->lockManager_ = static_cast<ext_session_lock_manager_v1*>(bind(&ext_session_lock_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
            b->xdgOutputs_ = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
            for (auto& o : b->outputs_) WatchXdg(*o);
        } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
            auto o = std::make_unique<Output>();
            o->owner = b;
            o->name = name;
            o->output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
            wl_output_add_listener(o->output, &kOutput, o.get());
            WatchXdg(*o);
            b->outputs_.push_back(std::move(o));
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && version >= 4) {
            auto* seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            b->seats_.push_back(std::make_unique<Seat>(*b, name, seat, b->xkb_));
        }
    }
    static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
        auto* b = static_cast<WaylandBackend*>(data);
        b->DropOutput(name);
        std::erase_if(b->seats_, [name](const auto& s) { return s->Name() == name; });
    }
    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};

    static void WatchXdg(Output& o) {
        if (!o.owner->xdgOutputs_ || o.xdg) return;
        o.xdg = zxdg_output_manager_v1_get_xdg_output(o.owner->xdgOutputs_, o.output);
        zxdg_output_v1_add_listener(o.xdg, &kXdgOutput, &o);
    }

    static void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                         const char*, int32_t) {
        auto* o = static_cast<Output*>(data);
        if (o->logical) return;
        o->x = x;
        o->y = y;
    }
    static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        auto* o = static_cast<Output*>(data);
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        o->modeWidth = width;
        o->modeHeight = height;
    }
    static void Done(void* data, wl_output*) {
        auto* o = static_cast<Output*>(data);
        if (!o->logical) {
            o->width = o->modeWidth / std::max(o->scale, 1);
            o->height = o->modeHeight / std::max(o->scale, 1);
        }
        bool first = !o->done;
        o->done = true;
        o->owner->OutputChanged(*o, first);
    }
    static void Scale(void* data, wl_output*, int32_t factor) {
        static_cast<Output*>(data)->scale = std::clamp<int32_t>(factor, 1, kMaxPresentationScale);
    }
    static void Name(void*, wl_output*, const char*) {}
    static void Description(void*, wl_output*, const char*) {}
    static constexpr wl_output_listener kOutput = {Geometry, Mode, Done, Scale, Name, Description};

    static void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        auto* o = static_cast<Output*>(data);
        o->logical = true;
        o->x = x;
        o->y = y;
    }
    static void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        auto* o = static_cast<Output*>(data);
        o->logical = true;
        o->width = width;
        o->height = height;
    }
    // Since version 3 the output's own done event ends a change.
    static void XdgDone(void*, zxdg_output_v1*) {}
    static void XdgName(void*, zxdg_output_v1*, const char*) {}
    static void XdgDescription(void*, zxdg_output_v1*, const char*) {}
    static constexpr zxdg_output_v1_listener kXdgOutput = {LogicalPosition, LogicalSize, XdgDone, XdgName,
                                                           XdgDescription};

    static void Locked(void* data, ext_session_lock_v1*) { static_cast<WaylandBackend*>(data)->locked_ = true; }
    static void Finished(void* data, ext_session_lock_v1*) {
        auto* b = static_cast<WaylandBackend*>(data);
        b->Fail(b->locked_ ? "the compositor ended the session lock"
                           : "the compositor refused to lock the session (is another locker running?)");
    }
    static constexpr ext_session_lock_v1_listener kLock = {Locked, Finished};

    static void Configure(void* data, ext_session_lock_surface_v1* surface, uint32_t serial, uint32_t width,
                          uint32_t height) {
        auto* o = static_cast<Output*>(data);
        ext_session_lock_surface_v1_ack_configure(surface, serial);
        o->surfaceWidth = static_cast<int>(std::min<uint32_t>(width, 1u << 15));
        o->surfaceHeight = static_cast<int>(std::min<uint32_t>(height, 1u << 15));
        o->configured = true;
        if (o->owner->lent_ == o) o->owner->Reclaim();
        o->owner->Place(*o);
        // Every configure wants a commit that answers it, changed or not.
        o->damage.Add(o->damage.Bounds());
        o->owner->Draw(*o);
    }
    static constexpr ext_session_lock_surface_v1_listener kLockSurface = {Configure};

    static void FrameDone(void* data, wl_callback* callback, uint32_t) {
        auto* o = static_cast<Output*>(data);
        wl_callback_destroy(callback);
        o->frame = nullptr;
        o->owner->Draw(*o);
    }
    static constexpr wl_callback_listener kFrame = {FrameDone};
};

std::unique_ptr<WaylandBackend> WaylandBackend::Open(Refusal& why, std::string& error) {
    why = Refusal::NoCompositor;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        error = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    std::unique_ptr<WaylandBackend> b(new WaylandBackend());
    b->display_ = wl_display_connect(nullptr);
    if (!b->display_) {
        error = std::string("cannot connect to the Wayland display ") + name + ": " + std::strerror(errno);
        return nullptr;
    }
    b->xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    b->registry_ = wl_display_get_registry(b->display_);
    wl_registry_add_listener(b->registry_, &Hooks::kRegistry, b.get());
    // The globals, then what the outputs and seats say of themselves.
    if (wl_display_roundtrip(b->display_) < 0 || wl_display_roundtrip(b->display_) < 0) {
        error = "the Wayland compositor closed the connection";
        return nullptr;
    }
    if (!b->lockManager_) {
        why = Refusal::NoSessionLock;
        error = "the Wayland compositor offers no session lock (ext-session-lock-v1)";
        return nullptr;
    }
    if (!b->compositor_ || !b->shm_ || !b->xkb_) {
        error = "the Wayland compositor lacks wl_compositor 4 or wl_shm";
        return nullptr;
    }
    why = Refusal::None;
    b->askedScale_ = RequestedPresentationScale();
    b->Layout();
    return b;
}

WaylandBackend::~WaylandBackend() {
    lend_.Drop();
    seats_.clear();
    outputs_.clear();
    if (arrow_) wl_surface_destroy(arrow_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    // Destroyed without unlocking, a lock leaves the session locked: only Unlock() ends it.
    if (lock_) ext_session_lock_v1_destroy(lock_);
    if (lockManager_) ext_session_lock_manager_v1_destroy(lockManager_);
    if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
    if (xkb_) xkb_context_unref(xkb_);
}

void WaylandBackend::Unlock() {
    if (!lock_) return;
    if (locked_) {
        ext_session_lock_v1_unlock_and_destroy(lock_);
        lock_ = nullptr;
        // The lock surfaces go after the unlock, or the compositor would show a blank lock.
        wl_display_roundtrip(display_);
    }
}

uint64_t WaylandBackend::NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WaylandBackend::Fail(const char* why) {
    std::fprintf(stderr, "marivelle: %s\n", why);
    std::fflush(stderr);
    // No unlocking on the way out: a saver that cannot go on leaves the session locked.
    std::_Exit(1);
}

namespace {

int FloorDiv(int64_t a, int b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

}  // namespace

IRect WaylandBackend::PlatformRect(wayland::Output& o, bool configured) const {
    // The compositor's layout is in logical pixels, an output's buffer in `scale` times as
    // many; the screen's pixels are `factor` of the buffer's.
    o.factor = std::min(askedScale_ ? askedScale_ : std::max(o.scale, 1), fitScale_);
    const int k = std::max(o.scale, 1), f = o.factor;
    const int w = configured ? o.surfaceWidth : o.width, h = configured ? o.surfaceHeight : o.height;
    const int left = FloorDiv(int64_t{o.x} * k, f), top = FloorDiv(int64_t{o.y} * k, f);
    return {left, top, left + FloorDiv(int64_t{w} * k, f), top + FloorDiv(int64_t{h} * k, f)};
}

bool WaylandBackend::CanFitScale() const {
    if (locking_) return false;
    for (const auto& o : outputs_)
        if (o->done && std::min(askedScale_ ? askedScale_ : std::max(o->scale, 1), fitScale_) > 1) return true;
    return false;
}

bool WaylandBackend::FitScale(int width, int height, bool overPanels) {
    (void)overPanels;  // a lock surface covers the whole output
    if (!CanFitScale()) return false;
    // Nothing is shown before the lock, so the pointer is where GetPointer says: on the first
    // output. The scale that fits its whole buffer holds for every output, as on X.
    Output* first = nullptr;
    for (const auto& o : outputs_)
        if (o->done && !first) first = o.get();
    if (!first) return false;
    const int k = std::max(first->scale, 1);
    const int s = LargestScaleThatFits(first->factor, width, height, {0, 0, first->width * k, first->height * k});
    if (s == first->factor) return false;
    fitScale_ = s;
    Layout(false);
    return true;
}

void WaylandBackend::Layout(bool announce) {
    Reclaim();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const auto& o : outputs_) {
        if (!o->done || o->width <= 0 || o->height <= 0) continue;
        const IRect r = PlatformRect(*o, false);
        if (r.Empty()) continue;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    if (left == INT_MAX) left = top = 0, right = bottom = 1;
    const int oldWidth = screen_.Width(), oldHeight = screen_.Height();
    const bool moved = left != originX_ || top != originY_;
    originX_ = left;
    originY_ = top;
    const int width = std::min(right - left, 32767), height = std::min(bottom - top, 32767);
    for (auto& o : outputs_) Place(*o);
    if (width == oldWidth && height == oldHeight && !moved) return;
    screen_.Resize(width, height);
    screen_.Fill(screen_.Bounds(), 0);
    if (oldWidth == 0 || !announce) return;  // the first layout is no change
    // The window manager covers the new screen and composes it whole again.
    Event changed;
    changed.type = EventType::ScreenChanged;
    changed.x = oldWidth;
    changed.y = oldHeight;
    Queue(changed);
}

void WaylandBackend::Place(Output& o) {
    const IRect r = PlatformRect(o, o.configured).Offset(-originX_, -originY_);
    if (r.left == o.rect.left && r.top == o.rect.top && r.right == o.rect.right && r.bottom == o.rect.bottom) return;
    o.rect = r;
    o.damage.Reset(r.Width(), r.Height(), true);
    for (auto& buf : o.buffers) buf->stale.Reset(r.Width(), r.Height(), true);
}

void WaylandBackend::OutputChanged(Output& o, bool first) {
    Layout();
    if (first && (locking_ || locked_)) AddLockSurface(o);
    // A new scale needs buffers of another size.
    if (o.configured) {
        o.damage.Add(o.damage.Bounds());
        Draw(o);
    }
}

void WaylandBackend::AddLockSurface(Output& o) {
    if (o.surface || !lock_) return;
    o.surface = wl_compositor_create_surface(compositor_);
    o.lockSurface = ext_session_lock_v1_get_lock_surface(lock_, o.surface, o.output);
    ext_session_lock_surface_v1_add_listener(o.lockSurface, &Hooks::kLockSurface, &o);
}

void WaylandBackend::DropOutput(uint32_t name) {
    auto it = std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& o) { return o->name == name; });
    if (it == outputs_.end()) return;
    Reclaim();
    for (auto& seat : seats_) seat->Forget((*it)->surface);
    outputs_.erase(it);
    Layout();
}

void WaylandBackend::EnsureLocked() {
    if (locking_) return;
    locking_ = true;
    lock_ = ext_session_lock_manager_v1_lock(lockManager_);
    ext_session_lock_v1_add_listener(lock_, &Hooks::kLock, this);
    for (auto& o : outputs_)
        if (o->done) AddLockSurface(*o);
    // Until the compositor says the session is locked, nothing of the saver shows and no
    // input reaches it; a refusal ends the process from the listener.
    while (!locked_) Pump(UINT64_MAX);
}

void WaylandBackend::Present(const IRect* rects, int count) {
    EnsureLocked();
    for (int i = 0; i < count; ++i) {
        IRect r = rects[i].Intersect(screen_.Bounds());
        if (r.Empty()) continue;
        for (auto& o : outputs_) {
            IRect part = r.Intersect(o->rect);
            if (part.Empty()) continue;
            o->damage.Add(part.Offset(-o->rect.left, -o->rect.top));
            // The buffer the screen is has it already.
            for (auto& buf : o->buffers)
                if (buf.get() != lend_.Target()) buf->stale.Add(part.Offset(-o->rect.left, -o->rect.top));
        }
    }
    for (auto& o : outputs_) Draw(*o);
    wl_display_flush(display_);
    AwaitTarget();
}

ShmBuffer* WaylandBackend::FreeBuffer(Output& o, const ShmBuffer* besides, size_t most) {
    const int scale = std::max(o.scale, 1);
    const int bw = o.surfaceWidth * scale, bh = o.surfaceHeight * scale;
    std::erase_if(o.buffers, [&](const auto& buf) {
        return !buf->busy && buf.get() != lend_.Target() && buf.get() != lend_.Shown() &&
               (buf->Width() != bw || buf->Height() != bh);
    });
    ShmBuffer* found = nullptr;
    for (auto& buf : o.buffers)
        if (!buf->busy && buf.get() != besides && buf->Width() == bw && buf->Height() == bh) found = buf.get();
    if (found || o.buffers.size() >= std::min(most, wayland::kMaxBuffers)) return found;
    ShmBuffer* fresh = ShmBuffer::Create(shm_, bw, bh);
    if (!fresh) return nullptr;
    fresh->stale.Reset(o.rect.Width(), o.rect.Height(), true);
    o.buffers.emplace_back(fresh);
    return fresh;
}

bool WaylandBackend::CanLend(const Output& o) const {
    const int scale = std::max(o.scale, 1);
    return outputs_.size() == 1 && o.configured && o.factor == 1 && o.rect == screen_.Bounds() &&
           o.surfaceWidth * scale == screen_.Width() && o.surfaceHeight * scale == screen_.Height();
}

void WaylandBackend::Lend(Output& o, ShmBuffer& b) {
    if (!lend_.Fits(b)) return;
    lend_.Lend(b);
    lent_ = &o;
}

void WaylandBackend::Reclaim() {
    if (!lent_) return;
    lend_.Reclaim();
    lent_ = nullptr;
}

void WaylandBackend::DrawLent(Output& o) {
    // The screen needs somewhere to go once this buffer is the compositor's: a free buffer,
    // else the one shown now, let go of once this one lands (see AwaitTarget).
    auto* target = static_cast<ShmBuffer*>(lend_.Target());
    auto* next = FreeBuffer(o, target, 2);
    if (!next) {
        auto* shown = static_cast<ShmBuffer*>(lend_.Shown());
        for (auto& buf : o.buffers)
            if (buf.get() == shown && shown != target && shown->Width() == target->Width() &&
                shown->Height() == target->Height())
                next = shown;
    }
    if (!next) next = FreeBuffer(o, target);
    if (!next) return;  // all held: the next release draws (see DrawReady)
    auto& done = static_cast<ShmBuffer&>(lend_.Commit(*next));
    wl_surface_set_buffer_scale(o.surface, std::max(o.scale, 1));
    wl_surface_attach(o.surface, done.Handle(), 0, 0);
    // The screen is this output's part of it, pixel for pixel.
    o.damage.TakeRects([&](const IRect& d) { wl_surface_damage_buffer(o.surface, d.left, d.top, d.Width(), d.Height()); });
    o.frame = wl_surface_frame(o.surface);
    wl_callback_add_listener(o.frame, &Hooks::kFrame, &o);
    wl_surface_commit(o.surface);
    done.busy = true;
}

void WaylandBackend::Draw(Output& o) {
    if (!o.configured || o.frame || o.damage.Empty()) return;
    if (!lent_ && CanLend(o))
        if (ShmBuffer* b = FreeBuffer(o, nullptr)) Lend(o, *b);
    if (lent_ == &o) {
        DrawLent(o);
        return;
    }
    const int scale = std::max(o.scale, 1), factor = o.factor;
    ShmBuffer* target = FreeBuffer(o, nullptr);
    if (!target) return;  // all held by the compositor: the next release draws (see DrawReady)
    // The part of the screen this output shows, as a picture of its own.
    const IRect visible = o.rect.Intersect(screen_.Bounds());
    auto part = Surface::Wrap(screen_.Row(visible.top) + visible.left, visible.Width(), visible.Height(), screen_.Stride());
    target->stale.Take(target->stale.Bounds(), [&](const IRect& t) {
        IRect r = t.Offset(o.rect.left, o.rect.top).Intersect(visible);
        if (r.Empty() || !part) return;
        PresentScaled(*part, r.Offset(-o.rect.left, -o.rect.top), factor, target->Pixels(), target->Pitch());
    });
    wl_surface_set_buffer_scale(o.surface, scale);
    wl_surface_attach(o.surface, target->Handle(), 0, 0);
    o.damage.TakeRects([&](const IRect& r) {
        wl_surface_damage_buffer(o.surface, r.left * factor, r.top * factor, r.Width() * factor, r.Height() * factor);
    });
    o.frame = wl_surface_frame(o.surface);
    wl_callback_add_listener(o.frame, &Hooks::kFrame, &o);
    wl_surface_commit(o.surface);
    target->busy = true;
}

void WaylandBackend::DrawReady() {
    for (auto& o : outputs_) Draw(*o);
}

void WaylandBackend::AwaitTarget() {
    auto* target = lent_ ? static_cast<ShmBuffer*>(lend_.Target()) : nullptr;
    if (!target || !target->busy) return;
    const uint64_t deadline = NowMs() + wayland::kReleaseWaitMs;
    // What comes meanwhile is dispatched; a configure or an output that goes may reclaim
    // the screen, and then nothing waits.
    while (lent_ && lend_.Target() == target && target->busy) {
        if (NowMs() >= deadline) {
            // A compositor that holds more: a buffer more for good, which takes the picture
            // from the one just committed.
            if (ShmBuffer* fresh = FreeBuffer(*lent_, target)) {
                lend_.Retarget(*fresh);
                return;
            }
        }
        ReadEvents(NowMs() >= deadline ? UINT64_MAX : deadline);
    }
}

void WaylandBackend::Pump(uint64_t deadlineMs) {
    for (auto& s : seats_) deadlineMs = std::min(deadlineMs, s->RepeatDue());
    ReadEvents(deadlineMs);
    // Buffers the compositor let go of can take what waited for them.
    DrawReady();
    wl_display_flush(display_);
    AwaitTarget();
}

void WaylandBackend::ReadEvents(uint64_t deadlineMs) {
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) Fail("the connection to the Wayland compositor was lost");
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    if (wl_display_flush(display_) < 0 && errno == EAGAIN) p.events |= POLLOUT;
    const uint64_t now = NowMs();
    int timeout = deadlineMs == UINT64_MAX ? -1 : static_cast<int>(std::min<uint64_t>(deadlineMs > now ? deadlineMs - now : 0, INT_MAX));
    int n = poll(&p, 1, timeout);
    if (n > 0 && (p.revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0) Fail("the connection to the Wayland compositor was lost");
    } else {
        wl_display_cancel_read(display_);
        if (n > 0 && (p.revents & (POLLERR | POLLHUP))) Fail("the connection to the Wayland compositor was lost");
    }
    if (wl_display_dispatch_pending(display_) < 0) Fail("the connection to the Wayland compositor was lost");
}

void WaylandBackend::Queue(const Event& ev) {
    events_.push_back(ev);
    events_.back().timeMs = NowMs();
}

bool WaylandBackend::TakeEvent(Event& out) {
    const uint64_t now = NowMs();
    for (auto& s : seats_) s->Repeat(now);
    if (events_.empty()) return false;
    out = events_.front();
    events_.pop_front();
    return true;
}

bool WaylandBackend::WaitEvent(Event& out, uint64_t deadlineMs) {
    EnsureLocked();
    for (;;) {
        if (TakeEvent(out)) return true;
        if (NowMs() >= deadlineMs) return false;
        Pump(deadlineMs);
    }
}

bool WaylandBackend::PollEvent(Event& out) {
    if (TakeEvent(out)) return true;
    if (!locked_) return false;
    Pump(NowMs());
    return TakeEvent(out);
}

void WaylandBackend::GetPointer(int& x, int& y) {
    if (!pointerKnown_ && !outputs_.empty()) {
        // Until the compositor says, the pointer is taken to be in the middle of the first output.
        const IRect& r = outputs_.front()->rect;
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
        return;
    }
    x = pointerX_;
    y = pointerY_;
}

void WaylandBackend::PointerAt(wl_surface* surface, double sx, double sy, bool report) {
    for (const auto& o : outputs_) {
        if (o->surface != surface) continue;
        // Surface coordinates are logical pixels; the screen's are `factor` buffer pixels.
        const double toScreen = static_cast<double>(std::max(o->scale, 1)) / o->factor;
        pointerX_ = std::clamp(o->rect.left + static_cast<int>(sx * toScreen), 0, std::max(screen_.Width() - 1, 0));
        pointerY_ = std::clamp(o->rect.top + static_cast<int>(sy * toScreen), 0, std::max(screen_.Height() - 1, 0));
        pointerKnown_ = true;
        if (!report) return;
        Event e;
        e.type = EventType::MouseMove;
        e.x = pointerX_;
        e.y = pointerY_;
        Queue(e);
        return;
    }
}

wl_surface* WaylandBackend::Arrow(int& hotX, int& hotY) {
    if (!arrowTried_) {
        arrowTried_ = true;
        // The desktop's theme when XCURSOR_THEME names one, else libwayland-cursor's own.
        cursorTheme_ = wl_cursor_theme_load(nullptr, 24, shm_);
        wl_cursor* cursor = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
        wl_buffer* buffer = cursor && cursor->image_count > 0 ? wl_cursor_image_get_buffer(cursor->images[0]) : nullptr;
        if (buffer) {
            arrow_ = wl_compositor_create_surface(compositor_);
            arrowX_ = static_cast<int>(cursor->images[0]->hotspot_x);
            arrowY_ = static_cast<int>(cursor->images[0]->hotspot_y);
            wl_surface_attach(arrow_, buffer, 0, 0);
            wl_surface_damage_buffer(arrow_, 0, 0, INT32_MAX, INT32_MAX);
            wl_surface_commit(arrow_);
        }
    }
    hotX = arrowX_;
    hotY = arrowY_;
    return arrow_;
}

void WaylandBackend::SetPointerVisible(bool visible) {
    if (visible == pointerVisible_) return;
    pointerVisible_ = visible;
    for (auto& s : seats_) s->ShowPointer(visible);
}

void WaylandBackend::FocusMoved() {
    for (auto& s : seats_) s->DropComposeSequence();
}

std::vector<IRect> WaylandBackend::Monitors() const {
    std::vector<IRect> list;
    for (const auto& o : outputs_)
        if (o->done && !o->rect.Empty()) list.push_back(o->rect.Intersect(screen_.Bounds()));
    if (list.empty()) return Backend::Monitors();
    return list;
}

}  // namespace plat
