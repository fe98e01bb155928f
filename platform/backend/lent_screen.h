// A display's own buffers lent as the screen. The screen is the buffer drawn next, one the
// display does not show; the display shows it once what it lacks is copied in from the
// buffer shown before, and the screen moves to another one, which lacks only what changed
// since it was last shown. That is copied in where it is read or drawn in part, never where a
// whole rectangle is about to be overwritten (the drawing and the composing say which, see
// lent_pixels.h). So a picture that changes all over is drawn once, straight into the
// buffers, instead of into the screen and then copied to them.
#pragma once

#include <cstdint>

#include "platform/backend/stale_tiles.h"
#include "platform/core/lent_pixels.h"
#include "platform/core/surface.h"

namespace plat {

// A buffer as large as the screen, with rows `stride` pixels apart, and what of the picture
// it lacks. Whoever owns it marks there every change presented while it is not the screen.
struct LentBuffer {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    StaleTiles stale;
};

class LentScreen final : private LentPixels {
public:
    // `screen` is the display's screen, which this points at one buffer or another.
    explicit LentScreen(Surface& screen) : screen_(screen) {}
    ~LentScreen() override;
    LentScreen(const LentScreen&) = delete;
    LentScreen& operator=(const LentScreen&) = delete;

    bool Active() const { return target_ != nullptr; }
    // The buffer the screen is, and the last one shown (whole); null when none.
    LentBuffer* Target() const { return target_; }
    LentBuffer* Shown() const { return shown_; }
    // Whether `b` can be the screen as it stands (same size, rows laid out as its own).
    bool Fits(const LentBuffer& b) const;
    // The screen becomes `b`, which gets the whole picture now.
    void Lend(LentBuffer& b);
    // The screen made whole, for the display to show; from now on the screen is `next`
    // (which must not be it). Returns the one to show. `next` may be one the display still
    // reads, if nothing draws before the display has let go of it (or Retarget moves on).
    LentBuffer& Commit(LentBuffer& next);
    // Before anything is drawn after a commit: the screen moves on to `b` instead, which
    // lacks all of the picture; the one it leaves keeps what it lacked.
    void Retarget(LentBuffer& b);
    // The screen back in memory of its own, with the picture as it stands. Writes nothing
    // to the buffer the screen was, which keeps what it lacked.
    void Reclaim();
    // The buffers are going away with the display: nothing waits to be copied in any more.
    void Drop();

private:
    void BringUpToDate(const uint32_t* pixels, const IRect& r) override;
    void WillOverwrite(const uint32_t* pixels, const IRect& r) override;
    void CopyShown(const IRect& r);
    void CopyShown(const IRect& r, uint32_t* to, int stride);
    void MoveTo(uint32_t* pixels, int stride, Surface* own);

    Surface& screen_;
    LentBuffer* target_ = nullptr;
    LentBuffer* shown_ = nullptr;
};

}  // namespace plat
