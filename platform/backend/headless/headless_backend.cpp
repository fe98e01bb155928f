// The headless display: a virtual clock, a queue of scripted input and a screen in memory.

#include "platform/backend/headless/headless_backend.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/backend/presentation_scale.h"
#include "platform/core/lent_pixels.h"

namespace plat {

// The screen's pixels in pages of their own, write-protected at every present.
class HeadlessBackend::SharedScreen final : private LentPixels {
public:
    // Moves the screen into an anonymous mapping because mprotect works on whole pages and must
    // not touch unrelated heap data. If mmap fails, memory_ stays null, the screen keeps its own
    // pixels, and the other methods do nothing.
    explicit SharedScreen(Surface& screen) : screen_(screen) {
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // The stride counts 4-byte pixels, and the size is rounded up to whole pages: 100 rows of
        // stride 100 need 40000 bytes, which becomes 40960 with 4096-byte pages.
        bytes_ = (static_cast<size_t>(screen.Stride()) * static_cast<size_t>(screen.Height()) * 4 + page - 1) / page * page;
        void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        memory_ = static_cast<uint32_t*>(p);
        Move(std::move(*Surface::Wrap(memory_, screen.Width(), screen.Height(), screen.Stride())));
        SetLentPixels(this);
    }
    ~SharedScreen() override {
        if (!memory_) return;
        // Another object may have registered itself since, and its registration must survive this
        // one.
        if (CurrentLentPixels() == static_cast<LentPixels*>(this)) SetLentPixels(nullptr);
        // The screen outlives the mapping, so it gets ordinary storage of the same stride before
        // the pages go; copying after munmap would fault.
        Surface own;
        own.Resize(screen_.Width(), screen_.Height(), screen_.Stride());
        Move(std::move(own));
        munmap(memory_, bytes_);
    }
    SharedScreen(const SharedScreen&) = delete;
    SharedScreen& operator=(const SharedScreen&) = delete;

    void Presented() {
        // The flag follows the real protection: if mprotect fails the pages stay writable and Open
        // has nothing to undo.
        if (memory_ && mprotect(memory_, bytes_, PROT_READ) == 0) readOnly_ = true;
    }

private:
    // The screen goes to `to`, picture and all; whoever draws straight into it follows.
    void Move(Surface&& to) {
        Open(memory_);
        // The old address is taken before the assignment replaces it, since ScreenMoved needs both
        // to redirect whoever still holds the old one.
        const uint32_t* from = screen_.Pixels();
        for (int y = 0; y < screen_.Height(); ++y) std::copy_n(screen_.Row(y), screen_.Width(), to.Row(y));
        screen_ = std::move(to);
        ScreenMoved(from, screen_.Pixels(), screen_.Stride());
    }
    void Open(const uint32_t* pixels) {
        // Acts only for the mapping's own base address, and only while it is locked, so repeated
        // announcements between two presents cost one system call. The callers' rectangles are
        // ignored because the protection covers the whole mapping.
        if (readOnly_ && pixels == memory_ && mprotect(memory_, bytes_, PROT_READ | PROT_WRITE) == 0) readOnly_ = false;
    }
    void BringUpToDate(const uint32_t* pixels, const IRect&) override { Open(pixels); }
    void WillOverwrite(const uint32_t* pixels, const IRect&) override { Open(pixels); }

    Surface& screen_;
    uint32_t* memory_ = nullptr;
    size_t bytes_ = 0;
    bool readOnly_ = false;
};

HeadlessBackend::HeadlessBackend(int width, int height)
    : screen_(width, height), pointerX_(width / 2), pointerY_(height / 2) {
    // An X server starts with the pointer in the middle of a black screen; so does this one.
    screen_.Fill(screen_.Bounds(), 0);
}

// SharedScreen's destructor writes to screen_, so it has to run while screen_ is alive; the
// explicit reset keeps that true whatever the member order.
HeadlessBackend::~HeadlessBackend() { shared_.reset(); }

void HeadlessBackend::SetSharedScreen(bool on) {
    // The old mapping must hand the pixels back before a new one takes them. Assigning directly
    // would build the new one first, and the old one's destructor would then pull the screen out
    // of it.
    shared_.reset();
    if (on && lentBuffers_.empty()) shared_ = std::make_unique<SharedScreen>(screen_);
}

void HeadlessBackend::SetDisplayScale(int asked, const IRect& workArea) {
    // The display size is recorded once, from the unscaled screen. FitScale calls this again when
    // screen_ is already divided, and dividing that size a second time would shrink it wrongly.
    if (!displayWidth_) {
        displayWidth_ = screen_.Width();
        displayHeight_ = screen_.Height();
    }
    scale_ = std::max(1, asked);
    displayWorkArea_ = workArea.Empty() ? IRect{0, 0, displayWidth_, displayHeight_} : workArea;
    screen_.Resize(std::max(1, displayWidth_ / scale_), std::max(1, displayHeight_ / scale_));
    screen_.Fill(screen_.Bounds(), 0);
    const IRect a = displayWorkArea_;
    // Rounds inwards so that no scaled window reaches under a panel: at scale 2, an area from 5 to
    // 1275 becomes 3 to 637.
    workAreas_ = {{(a.left + scale_ - 1) / scale_, (a.top + scale_ - 1) / scale_, a.right / scale_, a.bottom / scale_}};
}

bool HeadlessBackend::FitScale(int width, int height, bool overPanels) {
    if (!CanFitScale()) return false;
    const IRect area = overPanels ? IRect{0, 0, displayWidth_, displayHeight_} : displayWorkArea_;
    const int s = LargestScaleThatFits(scale_, width, height, area);
    if (s == scale_) return false;
    // The panel-free area is passed on even when the fit was over the panels, so WorkAreas() goes
    // on reporting the room they leave.
    SetDisplayScale(s, displayWorkArea_);
    return true;
}

void HeadlessBackend::ResizeScreen(int width, int height) {
    if (!lentBuffers_.empty()) return;
    Event changed;
    changed.type = EventType::ScreenChanged;
    // The event carries the old size, so it is read before Resize.
    changed.x = screen_.Width();
    changed.y = screen_.Height();
    screen_.Resize(width, height);
    screen_.Fill(screen_.Bounds(), 0);
    Script(changed);
}

void HeadlessBackend::Script(const Event& ev) {
    Event e = ev;
    // An event cannot lie in the past: scripted for 50 when the clock shows 80, it is queued at
    // 80.
    e.timeMs = std::max(e.timeMs, now_);
    queue_.emplace(e.timeMs, e);
}

// Both WaitEvent and PollEvent take events through here. With the clock at 100 and a limit of 250,
// an event at 180 comes out and sets the clock to 180; one at 300 stays queued.
bool HeadlessBackend::TakeDue(Event& out, uint64_t limit) {
    if (queue_.empty() || queue_.begin()->first > limit) return false;
    auto first = queue_.begin();
    out = first->second;
    queue_.erase(first);
    // Advance may have carried the clock past a queued event, and taking that event must not turn
    // it back.
    now_ = std::max(now_, out.timeMs);
    Deliver(out);
    return true;
}

// The pointer follows an event when it is taken, not when it is scripted, so GetPointer never runs
// ahead of the input the program has seen.
void HeadlessBackend::Deliver(Event& ev) {
    switch (ev.type) {
    case EventType::MouseMove:
    case EventType::ButtonDown:
    case EventType::ButtonUp:
        pointerX_ = ev.x;
        pointerY_ = ev.y;
        break;
    default:
        break;
    }
}

bool HeadlessBackend::WaitEvent(Event& out, uint64_t deadlineMs) {
    // Input that is due already comes first, even when the deadline has passed.
    if (TakeDue(out, std::max(deadlineMs, now_))) return true;
    if (deadlineMs != UINT64_MAX) {
        // Nothing comes before the deadline: the clock jumps there without sleeping.
        now_ = std::max(now_, deadlineMs);
        return false;
    }
    // Waiting for ever on an empty script would hang the run; ask for more or end it.
    if (idle_ && idle_(*this) && TakeDue(out, UINT64_MAX)) return true;
    // Terminate is made on the spot and not queued, so a further endless wait asks the idle
    // handler again before ending the same way.
    out = Event{};
    out.type = EventType::Terminate;
    out.timeMs = now_;
    return true;
}

bool HeadlessBackend::PollEvent(Event& out) { return TakeDue(out, now_); }

void HeadlessBackend::Present(const IRect* rects, int count) {
    ++presents_;
    lastPresented_.assign(rects, rects + std::max(count, 0));
    for (const IRect& r : lastPresented_) presentedUnion_ = presentedUnion_.Union(r);
    if (!lentBuffers_.empty()) {
        // The first present has no buffer lent yet, so it starts with buffer 0.
        if (!lend_.Active()) lend_.Lend(lentBuffers_.front()->second);
        size_t at = 0;
        for (size_t i = 0; i < lentBuffers_.size(); ++i) {
            LentBuffer& b = lentBuffers_[i]->second;
            if (&b == lend_.Target()) {
                at = i;
                continue;
            }
            // The buffer just drawn into is current; the others now lack these rectangles and
            // collect them until their turn.
            for (const IRect& r : lastPresented_) b.stale.Add(r);
        }
        // Takes the next buffer in the ring: with three, index 2 is followed by (2 + 1) % 3 = 0.
        lend_.Commit(lentBuffers_[(at + 1) % lentBuffers_.size()]->second);
    }
    if (shared_) shared_->Presented();
    // Runs last, so the handler sees the new counts, the buffer now shown and the pages already
    // locked.
    if (present_) present_(*this);
}

void HeadlessBackend::SetLentBuffers(int count) {
    // Reclaim comes before clear because lend_ may still refer to a buffer that is about to be
    // freed.
    lend_.Reclaim();
    lentBuffers_.clear();
    for (int i = 0; i < count; ++i) {
        // Each pair has its own heap allocation, so its address stays the same while the vector
        // grows; Present compares those addresses with lend_.Target().
        auto b = std::make_unique<std::pair<Surface, LentBuffer>>();
        b->first.ResizeCleared(screen_.Width(), screen_.Height());
        b->second.pixels = b->first.Pixels();
        b->second.width = screen_.Width();
        b->second.height = screen_.Height();
        b->second.stride = b->first.Stride();
        b->second.stale.Reset(screen_.Width(), screen_.Height(), true);
        lentBuffers_.push_back(std::move(b));
    }
}

const Surface& HeadlessBackend::Shown() {
    const LentBuffer* b = lend_.Shown();
    if (!b) return screen_;
    // The view is rebuilt at each call, so a reference returned while buffers are lent lasts only
    // until the next call.
    shownView_ = Surface::Wrap(b->pixels, b->width, b->height, b->stride);
    return *shownView_;
}

int HeadlessBackend::OpenWindow(const IRect& screenRect, const WindowRole& role) {
    if (!ownWindows_) return 0;
    // Entries are never erased, so size + 1 is a fresh, nonzero id even after windows were closed.
    int id = static_cast<int>(natives_.size()) + 1;
    natives_[id] = {screenRect, role, true};
    return id;
}

void HeadlessBackend::PlaceWindow(int id, const IRect& screenRect) {
    if (auto it = natives_.find(id); it != natives_.end()) it->second.rect = screenRect;
}

void HeadlessBackend::CloseWindow(int id) {
    // Only marked closed: Native() can still report its last place and role.
    if (auto it = natives_.find(id); it != natives_.end()) it->second.open = false;
}

void HeadlessBackend::DescribeWindow(int id, const WindowRole& role) {
    if (auto it = natives_.find(id); it != natives_.end()) it->second.role = role;
}

void HeadlessBackend::RaiseWindow(int id, bool focus) { raises_.emplace_back(id, focus); }

const HeadlessBackend::NativeWindow* HeadlessBackend::Native(int id) const {
    auto it = natives_.find(id);
    return it == natives_.end() ? nullptr : &it->second;
}

void HeadlessBackend::ResetPresented() {
    presents_ = 0;
    lastPresented_.clear();
    presentedUnion_ = {};
}

void HeadlessBackend::GetPointer(int& x, int& y) {
    x = pointerX_;
    y = pointerY_;
}

void HeadlessBackend::WarpPointer(int x, int y) {
    // Like an X server, the pointer stays on the screen.
    pointerX_ = std::clamp(x, 0, std::max(screen_.Width() - 1, 0));
    // The inner max keeps the upper bound from falling below the lower one on an empty screen,
    // which std::clamp does not allow.
    pointerY_ = std::clamp(y, 0, std::max(screen_.Height() - 1, 0));
    // The position changes at once; the motion event waits in the queue behind whatever is already
    // scripted for this moment.
    if (!warpMotion_) return;
    Event e;
    e.type = EventType::MouseMove;
    e.timeMs = now_;
    e.x = pointerX_;
    e.y = pointerY_;
    Script(e);
}

}  // namespace plat
