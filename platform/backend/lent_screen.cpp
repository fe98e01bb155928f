// Lending a display's buffers as the screen, and bringing each up to date only where needed.

#include "platform/backend/lent_screen.h"

#include <cstring>
#include <utility>
#include <vector>

namespace plat {

LentScreen::~LentScreen() {
    // Another lender may have registered since, and its registration must survive this one's end.
    if (CurrentLentPixels() == static_cast<LentPixels*>(this)) SetLentPixels(nullptr);
}

bool LentScreen::Fits(const LentBuffer& b) const {
    // Strides count pixels, rounded up to a multiple of 16: a screen 1366 wide needs (1366 + 15) &
    // ~15 = 1376.
    return b.pixels && b.width == screen_.Width() && b.height == screen_.Height() &&
           b.stride == ((screen_.Width() + 15) & ~15) && b.stale.Bounds() == screen_.Bounds();
}

void LentScreen::MoveTo(uint32_t* pixels, int stride, Surface* own) {
    // Read before the move below, since ScreenMoved needs the old address as well as the new.
    const uint32_t* from = screen_.Pixels();
    Surface old = std::move(screen_);  // kept until whoever draws there has followed
    if (own)
        screen_ = std::move(*own);
    else
        screen_ = std::move(*Surface::Wrap(pixels, old.Width(), old.Height(), stride));
    ScreenMoved(from, screen_.Pixels(), screen_.Stride());
}

void LentScreen::Lend(LentBuffer& b) {
    if (target_) Reclaim();
    const size_t bytes = static_cast<size_t>(screen_.Width()) * 4;
    for (int y = 0; y < screen_.Height(); ++y)
        std::memcpy(b.pixels + static_cast<ptrdiff_t>(y) * b.stride, screen_.Row(y), bytes);
    // The whole screen was just copied in, so nothing is stale and no shown buffer is needed to
    // fill gaps.
    b.stale.Reset(b.width, b.height, false);
    target_ = &b;
    shown_ = nullptr;
    MoveTo(b.pixels, b.stride, nullptr);
    SetLentPixels(this);
}

// Needs a current target. `next.stale` is left alone, so it must already cover wherever `next`
// differs from the buffer returned.
LentBuffer& LentScreen::Commit(LentBuffer& next) {
    LentBuffer& done = *target_;
    // Must run before shown_ changes: CopyShown fills the gaps from the previously shown buffer.
    done.stale.Take(done.stale.Bounds(), [this](const IRect& r) { CopyShown(r); });
    shown_ = &done;
    target_ = &next;
    MoveTo(next.pixels, next.stride, nullptr);
    return done;
}

// Copies nothing now: with all of `b` stale, pixels come from the shown buffer as areas are asked
// for.
void LentScreen::Retarget(LentBuffer& b) {
    b.stale.Reset(b.width, b.height, true);
    target_ = &b;
    MoveTo(b.pixels, b.stride, nullptr);
}

void LentScreen::Reclaim() {
    if (!target_) return;
    Surface own;
    own.Resize(screen_.Width(), screen_.Height());
    const size_t bytes = static_cast<size_t>(screen_.Width()) * 4;
    for (int y = 0; y < screen_.Height(); ++y) std::memcpy(own.Row(y), screen_.Row(y), bytes);
    // What the buffer lacks comes from the one shown, straight into the screen's own memory:
    // the display may still be reading the buffer.
    std::vector<IRect> lacking;
    target_->stale.Take(target_->stale.Bounds(), [&](const IRect& r) {
        CopyShown(r, own.Pixels(), own.Stride());
        lacking.push_back(r);
    });
    // Take cleared these areas, but only `own` received their pixels; the buffer still lacks them.
    for (const IRect& r : lacking) target_->stale.Add(r);
    target_ = shown_ = nullptr;
    SetLentPixels(nullptr);
    MoveTo(nullptr, 0, &own);
}

// Unlike Reclaim, saves no pixels and leaves screen_ on the buffer's memory.
void LentScreen::Drop() {
    target_ = shown_ = nullptr;
    if (CurrentLentPixels() == static_cast<LentPixels*>(this)) SetLentPixels(nullptr);
}

void LentScreen::CopyShown(const IRect& r) { CopyShown(r, target_->pixels, target_->stride); }

void LentScreen::CopyShown(const IRect& r, uint32_t* to, int stride) {
    if (!shown_ || r.Empty()) return;
    const size_t bytes = static_cast<size_t>(r.Width()) * 4;
    for (int y = r.top; y < r.bottom; ++y) {
        // Both sides use screen coordinates: with stride 1376, y = 2 and left = 10 start at pixel
        // 2762.
        std::memcpy(to + static_cast<ptrdiff_t>(y) * stride + r.left,
                    shown_->pixels + static_cast<ptrdiff_t>(y) * shown_->stride + r.left, bytes);
    }
}

void LentScreen::BringUpToDate(const uint32_t* pixels, const IRect& r) {
    // Drawing on any other surface fails the address test and costs nothing more.
    if (target_ && pixels == target_->pixels) target_->stale.Take(r, [this](const IRect& t) { CopyShown(t); });
}

void LentScreen::WillOverwrite(const uint32_t* pixels, const IRect& r) {
    if (target_ && pixels == target_->pixels) target_->stale.Overwrite(r, [this](const IRect& t) { CopyShown(t); });
}

}  // namespace plat
