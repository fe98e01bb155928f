// What the rest of the platform needs from GDI: device contexts that draw into a window's
// surface, notice of the pixels they changed, and the objects behind the GDI handles.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win16.h"

namespace plat::gdi {

// Where a window's device context draws, looked up afresh for every drawing call because
// windows move and their surfaces are remade.
struct WindowTarget {
    Surface* surface = nullptr;
    int originX = 0, originY = 0;  // device (0, 0) in surface coordinates
    IRect clip;                    // in surface coordinates
};

struct WindowHooks {
    bool (*resolve)(HWND hwnd, bool clientArea, WindowTarget& out) = nullptr;
    // Pixels of the window's surface changed (surface coordinates).
    void (*damaged)(HWND hwnd, const IRect& surfaceRect) = nullptr;
    // The same for `count` rectangles that do not overlap (a whole copy's hundred or so, told
    // at once); without it each goes to `damaged`.
    void (*damagedMany)(HWND hwnd, const IRect* surfaceRects, int count) = nullptr;
};
// Returns the hooks it replaces, so that a test can put them back.
WindowHooks SetWindowHooks(const WindowHooks& hooks);

// A device context of a window; `clientArea` false gives the whole window (non-client too).
HDC CreateWindowDC(HWND hwnd, bool clientArea);
// Limits a window DC's drawing further (paint DCs clip to the update region's bounds).
void SetWindowDCClip(HDC hdc, const IRect& clipInDevice);
HWND WindowOfDC(HDC hdc);

// Icons are GDI images with a mask; the user layer loads them, DrawIcon draws them.
struct IconImage {
    int width = 0, height = 0;
    std::vector<uint32_t> color;  // XRGB
    std::vector<uint8_t> mask;    // 1 = transparent (screen shows through)
};
HICON CreateIconObject(IconImage image);
const IconImage* GetIconImage(HICON icon);
void DestroyIconObject(HICON icon);

// A window's surface was made anew (or its pixels replaced outside GDI): whatever GDI
// knew of its contents is forgotten.
void SurfaceReplaced(const Surface* surface);

}  // namespace plat::gdi

namespace plat::gdi {
// A device bitmap in the screen's format made from a packed DIB (LoadBitmap).
HBITMAP CreateBitmapFromDIB(const BITMAPINFO* info, const void* bits);
}  // namespace plat::gdi

namespace plat::text {
class Font;
}

namespace plat::gdi {
// Where one drawing call on a DC lands: its surface, ready to be written (the pixel gate's
// WriteAll), the device-to-surface offset (text is drawn in MM_TEXT; the DC's window and
// viewport origins are folded in, so a logical text position adds straight on), and the
// clip in surface coordinates. EndDraw reports the pixels touched.
struct DrawTarget {
    Surface* surface = nullptr;
    int originX = 0, originY = 0;
    IRect clip;
};
bool BeginDraw(HDC hdc, DrawTarget& out);
void EndDraw(HDC hdc, const IRect& surfaceRectTouched);

// The text attributes of a DC's current state (saved and restored with the rest).
struct TextState {
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int16_t bkMode = OPAQUE;
    HFONT font = 0;  // 0: the stock system font
};
TextState* GetTextState(HDC hdc);

// Font objects live in the GDI object table like brushes and pens.
HFONT AddFontObject(std::shared_ptr<text::Font> font);
std::shared_ptr<text::Font> FontOf(HFONT font);  // null for a non-font handle
}  // namespace plat::gdi

namespace plat::gdi {
// A brush that lives as long as the process, like the stock objects: it never counts as
// live and DeleteObject leaves it alone (the system colour brushes).
HBRUSH CreateStockBrush(COLORREF color);
}  // namespace plat::gdi
