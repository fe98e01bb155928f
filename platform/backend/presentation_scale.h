// The integer factor by which every picture is shown on a dense screen, and the
// nearest-neighbour copy that shows it: the platform draws, composes and reads input in its
// own unscaled pixels, so what it draws stays the same to the byte at any scale.
#pragma once

#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace plat {

constexpr int kMaxPresentationScale = 8;

// MARIVELLE_SCALE, else GDK_SCALE (whole numbers from 1 up), else the desktop's font
// resolution `xftDpi` (0: unknown) over 96, rounded down; at least 1.
int PresentationScale(int xftDpi);
// The scale the environment asks for (MARIVELLE_SCALE, else GDK_SCALE); 0 when neither does.
int RequestedPresentationScale();

// The largest scale from 1 to `asked` at which a window of `width` x `height` platform
// pixels fits `area` (display pixels); 1 when none does.
int LargestScaleThatFits(int asked, int width, int height, const IRect& area);

// Copies `r` of `src` into 32-bit pixels at `dst` (`pitch` bytes a row), each pixel as a
// `scale` by `scale` block at `scale` times its position.
void PresentScaled(const Surface& src, const IRect& r, int scale, void* dst, int pitch);

}  // namespace plat
