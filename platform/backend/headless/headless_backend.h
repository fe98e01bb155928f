// A display without a display: an in-memory screen, input scripted at virtual times and a
// virtual clock that a blocked wait jumps forward instead of sleeping. Tests and the tool
// run the whole platform on it, minutes of animation in milliseconds and exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/lent_screen.h"

namespace plat {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(int width = 640, int height = 480);
    ~HeadlessBackend() override;

    int ScreenWidth() const override { return screen_.Width(); }
    int ScreenHeight() const override { return screen_.Height(); }
    uint64_t NowMs() override { return now_; }
    bool WaitEvent(Event& out, uint64_t deadlineMs) override;
    bool PollEvent(Event& out) override;

    Surface& Screen() override {
        shown_ = true;
        return screen_;
    }
    void Present(const IRect* rects, int count) override;

    void GetPointer(int& x, int& y) override;
    void WarpPointer(int x, int y) override;
    void SetPointerVisible(bool visible) override { pointerVisible_ = visible; }
    void Beep() override { ++beeps_; }

    // Scripting. Events come out in time order, equal times in the order scripted; one
    // scripted before the current time comes out at once, stamped with the current time.
    void Script(const Event& ev);
    void Advance(uint64_t ms) { now_ += ms; }
    size_t PendingEvents() const { return queue_.size(); }
    // Called when a wait without deadline finds nothing scripted. It may script more and
    // returns false to stop; stopping, or scripting nothing, ends the run with Terminate.
    void SetIdleHandler(std::function<bool(HeadlessBackend&)> handler) { idle_ = std::move(handler); }
    // Called at every Present, after the statistics were updated (to record frames).
    void SetPresentHandler(std::function<void(HeadlessBackend&)> handler) { present_ = std::move(handler); }
    // A real display reports the program's own pointer warps back as motion; so does this
    // one unless told otherwise.
    void SetWarpReportsMotion(bool on) { warpMotion_ = on; }
    // Several monitors over the screen (none: one, the whole screen).
    void SetMonitors(std::vector<IRect> monitors) { monitors_ = std::move(monitors); }
    std::vector<IRect> Monitors() const override {
        return monitors_.empty() ? Backend::Monitors() : monitors_;
    }
    // The screen changes size under the program, as when a monitor comes, goes or changes
    // its scale: it is cleared, and the program hears of it as from a real display. Not
    // with lent buffers, whose size is fixed.
    void ResizeScreen(int width, int height);
    // Where the monitors leave room for windows (none: the monitors themselves).
    void SetWorkAreas(std::vector<IRect> areas) { workAreas_ = std::move(areas); }
    std::vector<IRect> WorkAreas() const override { return workAreas_.empty() ? Monitors() : workAreas_; }
    // A dense display, as the real one presents it: the size this backend was made with is
    // the display's, `workArea` (display pixels; empty: all of it) the room its panels
    // leave, and the screen is the display over the scale, `asked` until FitScale lowers it
    // before anything is presented.
    void SetDisplayScale(int asked, const IRect& workArea = {});
    int DisplayScale() const { return scale_; }
    bool FitScale(int width, int height, bool overPanels) override;
    bool CanFitScale() const override { return !shown_ && !presents_ && natives_.empty() && scale_ > 1; }

    // A display that gives each top-level window a native window, as a desktop does; what
    // the program tells it of each is recorded, nothing is drawn.
    struct NativeWindow {
        IRect rect;
        WindowRole role;
        bool open = true;
    };
    void SetOwnWindows(bool on) { ownWindows_ = on; }
    bool SupportsWindows() const override { return ownWindows_; }
    int OpenWindow(const IRect& screenRect, const WindowRole& role) override;
    void PlaceWindow(int id, const IRect& screenRect) override;
    void CloseWindow(int id) override;
    void DescribeWindow(int id, const WindowRole& role) override;
    void RaiseWindow(int id, bool focus) override;
    const NativeWindow* Native(int id) const;
    // The raises asked for since the last reset: window and whether it asked for activation.
    const std::vector<std::pair<int, bool>>& Raises() const { return raises_; }
    void ResetRaises() { raises_.clear(); }

    // What the program did to the display.
    int PresentCount() const { return presents_; }
    const std::vector<IRect>& LastPresented() const { return lastPresented_; }
    IRect PresentedUnion() const { return presentedUnion_; }  // since the last reset
    void ResetPresented();
    bool PointerVisible() const { return pointerVisible_; }
    int BeepCount() const { return beeps_; }

    // Lends `count` buffers of its own as the screen (lent_screen.h), as a compositor's are
    // lent, and shows one at every present, in turn: each one shown lacks what changed while
    // the `count` - 1 others were the screen. 0: the screen is its own. Set before the first
    // present; the screen keeps its size from then on.
    void SetLentBuffers(int count);
    // What the display shows: the buffer shown last when they are lent, else the screen.
    const Surface& Shown();
    // The screen in memory shared with a reader that goes on reading it after each present,
    // as an X server reads shared memory: from a present on, its pixels are read-only until
    // the drawing gate says they are about to be read or written (lent_pixels.h), so a write
    // it did not announce faults there and then. Not with lent buffers.
    void SetSharedScreen(bool on);

private:
    bool TakeDue(Event& out, uint64_t limit);
    void Deliver(Event& ev);

    Surface screen_;
    uint64_t now_ = 0;
    std::multimap<uint64_t, Event> queue_;  // equal keys keep insertion order
    std::function<bool(HeadlessBackend&)> idle_;
    std::function<void(HeadlessBackend&)> present_;
    bool warpMotion_ = true;
    std::vector<IRect> monitors_, workAreas_;
    int displayWidth_ = 0, displayHeight_ = 0, scale_ = 1;
    bool shown_ = false;  // something drew on the screen: the scale stays
    IRect displayWorkArea_;
    int pointerX_ = 0, pointerY_ = 0;
    bool pointerVisible_ = true;
    int beeps_ = 0;
    int presents_ = 0;
    std::vector<IRect> lastPresented_;
    IRect presentedUnion_;
    bool ownWindows_ = false;
    std::map<int, NativeWindow> natives_;
    std::vector<std::pair<int, bool>> raises_;
    std::vector<std::unique_ptr<std::pair<Surface, LentBuffer>>> lentBuffers_;
    LentScreen lend_{screen_};
    std::unique_ptr<Surface> shownView_;
    class SharedScreen;
    std::unique_ptr<SharedScreen> shared_;
};

}  // namespace plat
