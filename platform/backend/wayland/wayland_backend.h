// The saver on a Wayland compositor: the session locked with ext-session-lock-v1, one lock
// surface per output, each showing its part of one picture the size of the outputs' layout,
// and input only from them. If the process dies the compositor keeps the session locked.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/lent_screen.h"
#include "platform/backend/presentation_scale.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_callback;
struct wl_surface;
struct xkb_context;
struct ext_session_lock_manager_v1;
struct ext_session_lock_v1;
struct zxdg_output_manager_v1;
struct wl_cursor_theme;

namespace plat::wayland {
struct Output;
class Seat;
class ShmBuffer;
}

namespace plat {

class WaylandBackend final : public Backend {
public:
    enum class Refusal { None, NoCompositor, NoSessionLock };
    // Connects to the compositor WAYLAND_DISPLAY names and learns its outputs. Null when there
    // is none to connect to, or when it offers no session lock; `why` says which, `error` in
    // one line.
    static std::unique_ptr<WaylandBackend> Open(Refusal& why, std::string& error);
    ~WaylandBackend() override;
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    int ScreenWidth() const override { return screen_.Width(); }
    int ScreenHeight() const override { return screen_.Height(); }
    uint64_t NowMs() override;
    bool WaitEvent(Event& out, uint64_t deadlineMs) override;
    bool PollEvent(Event& out) override;

    Surface& Screen() override {
        EnsureLocked();
        return screen_;
    }
    void Present(const IRect* rects, int count) override;

    void GetPointer(int& x, int& y) override;
    // A Wayland client cannot move the pointer; the position stays where the compositor says.
    void WarpPointer(int, int) override {}
    void SetPointerVisible(bool visible) override;
    void FocusMoved() override;
    std::vector<IRect> Monitors() const override;
    // Before the lock, the scale comes down until a window of the size fits the output.
    bool FitScale(int width, int height, bool overPanels) override;
    bool CanFitScale() const override;

    // Ends the lock: the saver has ended the way it ends after the right password.
    void Unlock();

    // The listeners' way in; not for the platform.
    struct Hooks;
    friend struct Hooks;
    friend class wayland::Seat;

private:
    WaylandBackend() = default;
    // The session is locked with the first thing drawn, so a program that ends before it
    // shows anything (a second instance, say) never locks at all. Returns once the
    // compositor has locked it; a refusal ends the process.
    void EnsureLocked();
    // The outputs' layout: the screen is its bounding box, origin at its top-left corner.
    // A change of the screen's size is announced as an event unless not `announce`.
    void Layout(bool announce = true);
    // Where an output's part of the screen is, from its place in the layout.
    void Place(wayland::Output& o);
    // An output's part of the screen before the layout's origin is taken off, as its mode
    // (or, once `configured`, its lock surface) and the scale make it; sets its factor.
    IRect PlatformRect(wayland::Output& o, bool configured) const;
    void OutputChanged(wayland::Output& o, bool first);
    void AddLockSurface(wayland::Output& o);
    void DropOutput(uint32_t name);
    // Shows what changed on an output, when the compositor is ready for a frame there.
    void Draw(wayland::Output& o);
    // With one output whose buffers hold the screen pixel for pixel, its buffers are lent
    // as the screen (lent_screen.h), and no frame copies the picture to them.
    bool CanLend(const wayland::Output& o) const;
    void Lend(wayland::Output& o, wayland::ShmBuffer& b);
    void DrawLent(wayland::Output& o);
    // The screen back in memory of its own, with the picture as it stands.
    void Reclaim();
    // A buffer of the output not held by the compositor, of the size its buffers must have,
    // other than `besides`: one made if there are fewer than `most`. Null when none.
    wayland::ShmBuffer* FreeBuffer(wayland::Output& o, const wayland::ShmBuffer* besides, size_t most = 3);
    // The lent screen may have moved on to the buffer the compositor showed until the last
    // commit, which it lets go of once that commit lands: nothing may draw there before.
    // Waits a little for the release, and else moves the screen to a buffer of its own.
    void AwaitTarget();

    void DrawReady();
    // Reads and dispatches what the compositor sent, waiting until `deadlineMs` at most.
    void Pump(uint64_t deadlineMs);
    void ReadEvents(uint64_t deadlineMs);
    [[noreturn]] void Fail(const char* why);
    void Queue(const Event& ev);
    bool TakeEvent(Event& out);
    // The arrow shown while the pointer is visible (over a prompt), with its hot spot; null
    // when no cursor theme, not even the built-in one, can be had.
    wl_surface* Arrow(int& hotX, int& hotY);
    // The pointer at (sx, sy) on the lock surface `surface`; reported as motion if `report`.
    void PointerAt(wl_surface* surface, double sx, double sy, bool report);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    ext_session_lock_manager_v1* lockManager_ = nullptr;
    ext_session_lock_v1* lock_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    xkb_context* xkb_ = nullptr;
    bool locking_ = false, locked_ = false, finished_ = false;
    std::vector<std::unique_ptr<wayland::Output>> outputs_;
    std::vector<std::unique_ptr<wayland::Seat>> seats_;
    Surface screen_;
    LentScreen lend_{screen_};
    wayland::Output* lent_ = nullptr;  // the output whose buffers the screen is, if any
    int originX_ = 0, originY_ = 0;  // the layout's top-left corner, in screen pixels
    int askedScale_ = 0;             // the environment's scale (0: each output's own)
    int fitScale_ = kMaxPresentationScale;  // at most this, so that the prompt fits
    std::deque<Event> events_;
    // The pointer, in screen coordinates; unknown until the compositor first says.
    bool pointerKnown_ = false;
    int pointerX_ = 0, pointerY_ = 0;
    bool pointerVisible_ = false;
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* arrow_ = nullptr;
    int arrowX_ = 0, arrowY_ = 0;
    bool arrowTried_ = false;
};

}  // namespace plat
