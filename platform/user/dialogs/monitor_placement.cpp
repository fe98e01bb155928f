// Dialogs centred on the screen land on the monitor the user is looking at: the one that
// holds the pointer.

#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user_internal.h"

namespace plat::user::dialogs {

namespace {

// Half the extent plus half the negative size, each halving a signed 16-bit division.
int16_t CentredAt(int16_t origin, int16_t extent, int16_t low, int16_t high) {
    return static_cast<int16_t>(origin + extent / 2 + static_cast<int16_t>(low - high) / 2);
}

}  // namespace

void CentreOnPointerMonitor(HWND dlg) {
    std::vector<IRect> monitors = Display().Monitors();
    if (monitors.size() < 2 || !IsWindow(dlg)) return;
    RECT r;
    GetWindowRect(dlg, &r);
    int16_t w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (r.left != CentredAt(0, w, r.left, r.right) || r.top != CentredAt(0, h, r.top, r.bottom)) return;
    POINT p;
    GetCursorPos(&p);
    const IRect* on = &monitors.front();
    for (const IRect& m : monitors)
        if (m.Contains(p.x, p.y)) on = &m;
    int16_t x = CentredAt(static_cast<int16_t>(on->left), static_cast<int16_t>(on->Width()), r.left, r.right);
    int16_t y = CentredAt(static_cast<int16_t>(on->top), static_cast<int16_t>(on->Height()), r.top, r.bottom);
    // A dialog larger than that monitor shows its top-left corner there, not both edges off it.
    const IRect placed = KeepOnScreen({x, y, x + r.right - r.left, y + r.bottom - r.top});
    x = static_cast<int16_t>(placed.left);
    y = static_cast<int16_t>(placed.top);
    if (x != r.left || y != r.top)
        MoveWindow(dlg, x, y, static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top), FALSE);
}

}  // namespace plat::user::dialogs
