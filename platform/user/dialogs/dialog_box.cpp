// Modal dialogs: a template laid out in dialog units, the dialog window and its controls
// made from that layout, and the modal loop with the message-filter hook that runs until
// EndDialog.

#include <algorithm>

#include "platform/core/faults.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/module.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user_internal.h"

namespace plat::user::dialogs {

namespace {

// Turns a dialog template into a running modal dialog in three stages. LayoutFromTemplate converts
// dialog units to pixels with the chosen font, CreateDialogFromLayout builds the hidden window and
// its controls, and RunModalLoop shows it and pumps messages. The stages after the layout share a
// DialogState, through which EndDialog reports the result to the loop. The font passes from layout
// to state, so who must delete it depends on how far creation got. FitScaleToDialogs uses the same
// measuring steps without making a window.
constexpr int16_t kRegularWeight = 400;

// The template's font when it names one, else the system font; the base units are that
// font's average character width and cell height.
void ChooseFont(const DialogTemplate& t, DialogLayout& layout) {
    std::shared_ptr<text::Font> font;
    if (t.style & DS_SETFONT) {
        // A negative height asks for the character height instead of the cell height; a missing or
        // negative point size counts as 8.
        HFONT h = CreateFont(static_cast<int16_t>(-text::PointsToPixels(t.pointSize > 0 ? t.pointSize : 8)), 0, 0, 0,
                             kRegularWeight, 0, 0, 0, 0, 0, 0, 0, 0, t.faceName);
        if (h) {
            layout.font = h;
            layout.ownsFont = true;
            font = gdi::FontOf(h);
        }
    }
    // Also reached when CreateFont fails. The stock font is not marked as owned, so it is not
    // deleted with the dialog.
    if (!layout.font) {
        layout.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        font = text::SystemFont();
    }
    if (font) {
        // The floor of 1 keeps a zero metric from shrinking every dialog unit to nothing.
        layout.baseX = std::max(1, font->Metrics().aveCharWidth);
        layout.baseY = std::max(1, font->Metrics().height);
    } else {
        layout.baseX = text::DialogBaseUnitX();
        layout.baseY = text::DialogBaseUnitY();
    }
}

IRect DialogUnitsToPixels(int x, int y, int cx, int cy, int baseX, int baseY) {
    // Four horizontal units make one baseX and eight vertical units one baseY. With baseX 7, x 10
    // and cx 50 give left 17 and width 87, hence right 104. Position and size are truncated
    // separately, so equal sizes stay equal wherever the item stands.
    int left = x * baseX / 4, top = y * baseY / 8;
    return {left, top, left + cx * baseX / 4, top + cy * baseY / 8};
}

bool IsDefaultPushButtonItem(const ItemLayout& item) {
    // The low four bits hold the button kind, so 0x50010001 gives 1, BS_DEFPUSHBUTTON. The class
    // name is compared without regard to case.
    return lstrcmpi(item.className.c_str(), "button") == 0 && (item.style & 0x0F) == BS_DEFPUSHBUTTON;
}

}  // namespace

DialogLayout LayoutFromTemplate(const DialogTemplate& t, HWND owner) {
    DialogLayout layout;
    layout.style = t.style;
    layout.caption = t.caption ? t.caption : "";
    ChooseFont(t, layout);
    IRect client = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy, layout.baseX, layout.baseY);
    const IRect size = WindowRectForClient(t.style, 0, 0, client.Width(), client.Height());
    // Done before the owner's origin and the work areas are read, because a new scale can change
    // the screen size those positions depend on.
    FitScaleTo(size.Width(), size.Height(), false);
    // The position counts from the owner's client area unless the template asks for the screen.
    int originX = 0, originY = 0;
    if (!(t.style & DS_ABSALIGN) && owner) {
        POINT p{0, 0};
        ClientToScreen(owner, &p);
        originX = p.x;
        originY = p.y;
    }
    layout.rect = KeepOnScreen(
        WindowRectForClient(t.style, originX + client.left, originY + client.top, client.Width(), client.Height()));
    for (uint16_t i = 0; i < t.itemCount; ++i) {
        const DialogItem& item = t.items[i];
        ItemLayout il;
        il.className = item.className ? item.className : "static";
        il.style = item.style | WS_CHILD;
        il.rect = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, layout.baseX, layout.baseY);
        il.id = static_cast<WORD>(item.id);
        il.text = item.text ? item.text : "";
        layout.items.push_back(std::move(il));
    }
    return layout;
}

IRect WindowRectForClient(DWORD style, int x, int y, int clientWidth, int clientHeight) {
    DWORD exStyle = (style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // The given x and y become the outer corner; the frame only adds to the size. Insets of 3, 22,
    // 3 and 3 turn a 200 by 100 client area into a 206 by 125 window.
    IRect in = NonClientInsets(style, exStyle);
    return {x, y, x + in.left + clientWidth + in.right, y + in.top + clientHeight + in.bottom};
}

IRect KeepOnScreen(const IRect& r) {
    // The work area that holds the most of it, else the first.
    const std::vector<IRect> areas = Display().WorkAreas();
    IRect on = areas.empty() ? IRect{0, 0, Display().ScreenWidth(), Display().ScreenHeight()} : areas.front();
    long best = 0;
    for (const IRect& a : areas) {
        const IRect common = a.Intersect(r);
        const long overlap = common.Empty() ? 0 : static_cast<long>(common.Width()) * common.Height();
        if (overlap > best) {
            best = overlap;
            on = a;
        }
    }
    int dx = 0, dy = 0;
    if (r.right > on.right) dx = on.right - r.right;
    if (r.bottom > on.bottom) dy = on.bottom - r.bottom;
    // Left and top are corrected last, so they win when the window is larger than the area. On an
    // area 1024 wide, a window from 900 to 1100 moves by -76, while one from 0 to 1200 stays at 0
    // and runs off the right.
    if (r.left + dx < on.left) dx = on.left - r.left;
    if (r.top + dy < on.top) dy = on.top - r.top;
    return r.Offset(dx, dy);
}

void FitScaleTo(int width, int height, bool overPanels) {
    Backend& b = Display();
    // Read before FitScale, since FollowScreenSize needs the dimensions from before the change.
    const int oldWidth = b.ScreenWidth(), oldHeight = b.ScreenHeight();
    if (b.FitScale(width, height, overPanels)) FollowScreenSize(oldWidth, oldHeight);
}

HWND CreateDialogFromLayout(HINSTANCE instance, DialogLayout layout, HWND owner, DLGPROC proc, LPARAM initParam) {
    auto dropFont = [&] {
        if (layout.ownsFont && layout.font) DeleteObject(layout.font);
    };
    // Modal dialogs are shown once they are ready, never while their controls are being made.
    DWORD style = layout.style & ~WS_VISIBLE;
    DWORD exStyle = (style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    const IRect& r = layout.rect;
    HWND dlg = CreateWindowEx(exStyle, kDialogClass, layout.caption.c_str(), style, static_cast<int16_t>(r.left),
                              static_cast<int16_t>(r.top), static_cast<int16_t>(r.Width()),
                              static_cast<int16_t>(r.Height()), owner, 0, instance, nullptr);
    std::shared_ptr<DialogState> st = StateOf(dlg);
    if (!st) {
        if (dlg) DestroyWindow(dlg);
        dropFont();
        return 0;
    }
    // From here the state carries the font and its ownership flag, so the later failure paths
    // destroy the dialog and must not call dropFont.
    st->font = layout.font;
    st->ownsFont = layout.ownsFont;
    st->baseX = layout.baseX;
    st->baseY = layout.baseY;
    st->proc = proc;
    SendMessage(dlg, WM_SETFONT, layout.font, FALSE);

    for (const ItemLayout& item : layout.items) {
        const IRect& ir = item.rect;
        HWND ctl = CreateWindowEx(0, item.className.c_str(), item.text.c_str(), item.style, static_cast<int16_t>(ir.left),
                                  static_cast<int16_t>(ir.top), static_cast<int16_t>(ir.Width()),
                                  static_cast<int16_t>(ir.Height()), dlg, static_cast<HMENU>(item.id), instance, nullptr);
        // Making a control can run code that destroys the dialog, so both handles are checked. A
        // single failed control gives up the whole dialog.
        if (!ctl || !IsWindow(dlg)) {
            if (IsWindow(dlg)) DestroyWindow(dlg);
            return 0;
        }
        SendMessage(ctl, WM_SETFONT, layout.font, FALSE);
        // The first default push button wins; later ones do not replace it.
        if (IsDefaultPushButtonItem(item) && !st->defId) {
            st->defId = item.id;
            st->shownDefault = ctl;
        }
    }

    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    LRESULT setFocus = SendMessage(dlg, WM_INITDIALOG, first, initParam);
    if (!IsWindow(dlg)) return 0;
    // A nonzero answer to WM_INITDIALOG asks for the default focus. The handle is tested again
    // because the dialog procedure may have destroyed or moved that control.
    if (setFocus && first && IsWindow(first) && IsDescendant(dlg, first)) SetDialogFocus(dlg, first);
    CentreOnPointerMonitor(dlg);
    return dlg;
}

int16_t RunModalLoop(HWND dlg, int16_t filterCode) {
    // This reference keeps the state alive after the window is destroyed, so the result can still
    // be read at the end.
    std::shared_ptr<DialogState> st = StateOf(dlg);
    if (!st) return -1;
    HWND owner = GetParent(dlg);
    // Remembers whether this loop did the disabling; an owner that was already disabled is left so
    // afterwards.
    bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    // A dialog procedure may call EndDialog during WM_INITDIALOG; the window is then not shown and
    // the loop is skipped.
    if (!st->ended) ShowWindow(dlg, SW_SHOWNORMAL);

    while (!st->ended && IsWindow(dlg)) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The quit belongs to the loop outside; it ends this dialog on its way there.
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            st->ended = true;
            st->result = 0;
            break;
        }
        // A nonzero return means the hook has consumed the message, so it goes no further.
        if (CallMsgFilter(&msg, filterCode)) continue;
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    // Destroying the active dialog hands the activation to its owner, now enabled again.
    if (IsWindow(dlg)) DestroyWindow(dlg);
    // A dialog destroyed without EndDialog gives 0, whereas a failure to start gives -1.
    return st->ended ? st->result : 0;
}

}  // namespace plat::user::dialogs

using namespace plat::user;
using namespace plat::user::dialogs;

int16_t DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    if (plat::ShouldFail(plat::Fault::DialogBox)) return -1;
    const plat::DialogTemplate* t = plat::FindDialogTemplate(instance, templateName);
    if (!t) return -1;
    // No owner is allowed, but a handle that no longer names a window is refused.
    if (owner && !IsWindow(owner)) return -1;
    HWND dlg = CreateDialogFromLayout(instance, LayoutFromTemplate(*t, owner), owner, proc, 0);
    if (!dlg) return -1;
    return RunModalLoop(dlg, MSGF_DIALOGBOX);
}

void EndDialog(HWND dlg, int16_t result) {
    std::shared_ptr<DialogState> st = StateOf(dlg);
    if (!st) return;
    // Only records the outcome. The window remains until the handler returns and RunModalLoop sees
    // the flag, so code after EndDialog can still use the dialog.
    st->ended = true;
    st->result = result;
}

namespace plat::user {

void FitScaleToDialogs(HINSTANCE instance, const std::vector<uint16_t>& ids) {
    // Measuring a dialog loads its font, and with it the font configuration and a font file
    // (megabytes resident in a saver that may never show text): only when it can matter.
    if (!Display().CanFitScale()) return;
    for (uint16_t id : ids) {
        const DialogTemplate* t = FindDialogTemplate(instance, MAKEINTRESOURCE(id));
        if (!t) continue;
        dialogs::DialogLayout layout;
        dialogs::ChooseFont(*t, layout);
        const IRect client = dialogs::DialogUnitsToPixels(t->x, t->y, t->cx, t->cy, layout.baseX, layout.baseY);
        const IRect size = dialogs::WindowRectForClient(t->style, 0, 0, client.Width(), client.Height());
        // The pixel size is already worked out, so the font made for measuring can go before the
        // scale is changed.
        if (layout.ownsFont && layout.font) DeleteObject(layout.font);
        dialogs::FitScaleTo(size.Width(), size.Height(), true);
    }
}

}  // namespace plat::user
