// The pieces every built-in control shares: class registration, the messages to the
// parent, and the default font.
#include "platform/user/controls/control_base.h"

#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/user/user.h"

namespace plat::user::controls {

void RegisterControlClass(const char* name, WNDPROC proc, LPCSTR cursor) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(0, cursor);
    wc.lpszClassName = name;
    RegisterSystemClass(wc);
}

void Notify(HWND ctl, WORD code) {
    HWND parent = GetParent(ctl);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(ctl)), MAKELPARAM(ctl, code));
}

HBRUSH AskParentColors(HWND ctl, HDC hdc, int type) {
    HWND parent = GetParent(ctl);
    LPARAM lp = MAKELPARAM(ctl, type);
    HBRUSH brush = parent ? static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc, lp)) : HBRUSH{0};
    // A parent that leaves the message alone gets what the default handling gives.
    if (!brush) brush = static_cast<HBRUSH>(DefWindowProc(ctl, WM_CTLCOLOR, hdc, lp));
    return brush;
}

HFONT DefaultFont() {
    // Marked stock so that it outlives the GDI resets of tests and is never deleted by a
    // control's user; made again only if the object table lost it.
    static HFONT font = 0;
    if (font && gdi::FontOf(font)) return font;
    font = 0;
    if (auto dialogFont = text::DialogFont()) {
        auto object = std::make_unique<gdi::FontObject>();
        object->font = std::move(dialogFont);
        object->stock = true;
        font = gdi::AddObject(std::move(object));
    }
    return font;
}

HFONT FontSlot::ForDrawing() const {
    if (font_ && gdi::FontOf(font_)) return font_;
    return DefaultFont();
}

}  // namespace plat::user::controls
