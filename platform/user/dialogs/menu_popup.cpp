// The system-menu popup: a list of the window's system-menu items dropped under its
// system-menu box, chosen with the keyboard or the mouse inside its own modal loop; the
// chosen item comes back to the window as WM_SYSCOMMAND.

#include <algorithm>
#include <string>

#include "platform/gdi/font_engine.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"

namespace plat::user::dialogs {

namespace {

// Shows a window's system menu as a popup and runs it to a choice. TrackSystemMenu puts a Popup on
// its stack, points g_popup at it for painting, and loops over messages while the popup holds the
// capture. OnKey, OnMouse and ChooseByMnemonic change the selection or set done, which ends the
// loop. The choice is posted to the owner only after the popup is gone. Items are looked up by
// index in the live menu each time, so no item pointer is kept between messages.
constexpr LRESULT kNoActivate = 3;  // WM_MOUSEACTIVATE: take the click, keep the activation
constexpr int kTextPad = 16;        // left of the text, where the classic menu keeps its check mark
constexpr int kRightPad = 12;
constexpr int kAccelGap = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kNoItem = -1;

// State of one open popup. Both selected and chosen are item indexes, not command ids; chosen
// stays kNoItem unless Choose accepts an item, which is how a cancelled menu is told from a
// completed one.
struct Popup {
    HWND owner = 0;
    HMENU menu = 0;
    int selected = kNoItem;
    int itemHeight = 18;
    int chosen = kNoItem;
    bool done = false;
};

Popup* g_popup = nullptr;  // the one open popup; menus do not nest here

// Returns null for a menu that no longer exists or an index out of range, kNoItem included, so
// callers can pass p.selected unchecked.
const MenuItem* ItemAt(const Popup& p, int index) {
    Menu* m = GetMenuObject(p.menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return nullptr;
    return &m->items[static_cast<size_t>(index)];
}

int ItemCount(const Popup& p) {
    Menu* m = GetMenuObject(p.menu);
    return m ? static_cast<int>(m->items.size()) : 0;
}

bool Selectable(const MenuItem* item) {
    return item && !(item->flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

int HeightOf(const Popup& p, const MenuItem& item) {
    return (item.flags & MF_SEPARATOR) ? kSeparatorHeight : p.itemHeight;
}

// Item rectangles in the popup's client area, which starts inside its one-pixel border.
RECT ItemRect(HWND popup, const Popup& p, int index) {
    RECT client;
    GetClientRect(popup, &client);
    // Tops are summed because separators are shorter: with 18-pixel items, a separator at index 1
    // spans 18 to 26 and item 2 starts at 26.
    int y = 0;
    for (int i = 0; i < index; ++i)
        if (const MenuItem* it = ItemAt(p, i)) y += HeightOf(p, *it);
    const MenuItem* item = ItemAt(p, index);
    int h = item ? HeightOf(p, *item) : 0;
    return {0, static_cast<int16_t>(y), client.right, static_cast<int16_t>(y + h)};
}

int ItemFromScreen(HWND popup, const Popup& p, POINT pt) {
    ScreenToClient(popup, &pt);
    for (int i = 0; i < ItemCount(p); ++i) {
        RECT r = ItemRect(popup, p, i);
        if (PtInRect(&r, pt)) return i;
    }
    return kNoItem;
}

// Repaints only the row losing the highlight and the row gaining it. The owner hears WM_MENUSELECT
// for a newly selected item, but not when the selection is merely cleared.
void Select(HWND popup, Popup& p, int index) {
    if (index == p.selected) return;
    if (p.selected != kNoItem) {
        RECT r = ItemRect(popup, p, p.selected);
        InvalidateRect(popup, &r, TRUE);
    }
    p.selected = index;
    if (index != kNoItem) {
        RECT r = ItemRect(popup, p, index);
        InvalidateRect(popup, &r, TRUE);
        if (const MenuItem* item = ItemAt(p, index))
            SendMessage(p.owner, WM_MENUSELECT, item->id, MAKELPARAM(item->flags, p.menu));
    }
}

void Step(HWND popup, Popup& p, int direction) {
    int n = ItemCount(p);
    // With nothing selected the start lies just outside the list, so Down tries item 0 first and
    // Up the last one.
    int at = p.selected == kNoItem ? (direction > 0 ? -1 : n) : p.selected;
    for (int i = 1; i <= n; ++i) {
        // The double modulo wraps negative values: Up from item 0 of 5 gives -1, which becomes 4.
        // A menu with nothing selectable ends the loop with the selection unchanged.
        int j = ((at + direction * i) % n + n) % n;
        if (Selectable(ItemAt(p, j))) {
            Select(popup, p, j);
            return;
        }
    }
}

// A separator, a greyed item or no item is ignored and the menu stays open.
void Choose(Popup& p, int index) {
    if (!Selectable(ItemAt(p, index))) return;
    p.chosen = index;
    p.done = true;
}

char Upper(char c) {
    char s[2] = {c, 0};
    AnsiUpper(s);
    return s[0];
}

void ChooseByMnemonic(Popup& p, char ch) {
    for (int i = 0; i < ItemCount(p); ++i) {
        const MenuItem* item = ItemAt(p, i);
        if (!Selectable(item)) continue;
        // The tab's position is passed along as the length of the label before the accelerator
        // text; without a tab, npos becomes -1.
        char m = text::MnemonicChar(item->text.c_str(), static_cast<int>(item->text.find('\t')));
        if (m && Upper(m) == Upper(ch)) {
            Choose(p, i);
            return;
        }
    }
}

void PaintItem(HDC hdc, const MenuItem& item, RECT r, bool selected) {
    if (item.flags & MF_SEPARATOR) {
        RECT line{r.left, static_cast<int16_t>(r.top + (r.bottom - r.top) / 2), r.right,
                  static_cast<int16_t>(r.top + (r.bottom - r.top) / 2 + 1)};
        FillRect(hdc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    FillRect(hdc, &r, SystemColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    SetTextColor(hdc, GetSysColor(grey ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    size_t tab = item.text.find('\t');
    std::string label = item.text.substr(0, tab);
    RECT textRect{static_cast<int16_t>(r.left + kTextPad), r.top, static_cast<int16_t>(r.right - kRightPad), r.bottom};
    DrawText(hdc, label.c_str(), -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (tab != std::string::npos) {
        std::string accel = item.text.substr(tab + 1);
        // DT_NOPREFIX keeps an '&' in the accelerator text literal, while in the label it marks
        // the mnemonic.
        DrawText(hdc, accel.c_str(), -1, &textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void PaintPopup(HWND popup) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(popup, &ps);
    // A paint with no popup open still has to go through BeginPaint and EndPaint, which validate
    // the window.
    if (g_popup) {
        SetBkMode(hdc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        for (int i = 0; i < ItemCount(*g_popup); ++i)
            if (const MenuItem* item = ItemAt(*g_popup, i))
                PaintItem(hdc, *item, ItemRect(popup, *g_popup, i), i == g_popup->selected);
        SelectObject(hdc, oldFont);
    }
    EndPaint(popup, &ps);
}

LRESULT CALLBACK MenuPopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEACTIVATE: return kNoActivate;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(static_cast<HDC>(wParam), &r, SystemColorBrush(COLOR_MENU));
        return 1;
    }
    case WM_PAINT: PaintPopup(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Where the popup drops: under the system-menu box, kept on the screen.
IRect PopupRect(HWND hwnd, const Popup& p) {
    std::shared_ptr<text::Font> font = text::SystemFont();
    int labelW = 0, accelW = 0, height = 0;
    for (int i = 0; i < ItemCount(p); ++i) {
        const MenuItem* item = ItemAt(p, i);
        height += HeightOf(p, *item);
        // Separators add to the height but not to the width.
        if (!font || (item->flags & MF_SEPARATOR)) continue;
        size_t tab = item->text.find('\t');
        std::string label = item->text.substr(0, tab);
        IRect r{0, 0, 1000, 0};
        text::DrawTextBlock(nullptr, {}, *font, r, label.c_str(), -1, DT_SINGLELINE | DT_CALCRECT, {});
        labelW = std::max(labelW, r.Width());
        if (tab != std::string::npos) {
            IRect a{0, 0, 1000, 0};
            std::string accel = item->text.substr(tab + 1);
            text::DrawTextBlock(nullptr, {}, *font, a, accel.c_str(), -1, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT, {});
            accelW = std::max(accelW, a.Width());
        }
    }
    // The final 2 is the border, one pixel on each side. A label 60 wide and an accelerator 40
    // wide give 16 + 60 + 20 + 40 + 12 + 2 = 150.
    int width = kTextPad + labelW + (accelW ? kAccelGap + accelW : 0) + kRightPad + 2;
    Window* w = Get(hwnd);
    IRect in = NonClientInsets(w->style, w->exStyle);
    IRect sr = ScreenRectOf(*w);
    int x = sr.left + in.left, y = sr.top + in.top;
    return KeepOnScreen({x, y, x + width, y + height + 2});
}

// Mouse input goes to the popup, which holds the capture; its position is read on the screen.
void OnMouse(HWND popup, Popup& p, const MSG& msg, bool& pressSeen) {
    int index = ItemFromScreen(popup, p, msg.pt);
    switch (msg.message) {
    case WM_MOUSEMOVE:
        // Leaving the popup keeps the last selection, while moving onto a separator or greyed item
        // clears it.
        if (index != kNoItem) Select(popup, p, Selectable(ItemAt(p, index)) ? index : kNoItem);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressSeen = true;
        if (index == kNoItem) p.done = true;  // a press outside closes the menu
        else Select(popup, p, Selectable(ItemAt(p, index)) ? index : kNoItem);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // No earlier press is needed here, so pressing on the box, dragging to an item and
        // releasing chooses it.
        if (index != kNoItem) Choose(p, index);
        else if (pressSeen) p.done = true;
        // The release of the press that opened the menu leaves it open.
        break;
    default: break;
    }
}

void OnKey(HWND popup, Popup& p, const MSG& msg) {
    switch (msg.wParam) {
    case VK_UP: Step(popup, p, -1); break;
    case VK_DOWN: Step(popup, p, 1); break;
    // With nothing selected, Choose gets kNoItem and does nothing.
    case VK_RETURN: Choose(p, p.selected); break;
    // Bit 30 of lParam is set when the key was already down before this message.
    case VK_MENU:
    case VK_F10:
        // A fresh press closes the menu; the Alt still held from Alt+Space repeats.
        if (!(static_cast<uint32_t>(msg.lParam) & (1u << 30))) p.done = true;
        break;
    case VK_ESCAPE: p.done = true; break;
    default: break;
    }
}

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }
bool IsNonClientMouse(UINT m) { return m >= WM_NCMOUSEMOVE && m <= WM_NCLBUTTONDBLCLK; }
bool IsNonClientPress(UINT m) { return m == WM_NCLBUTTONDOWN || m == WM_NCLBUTTONDBLCLK; }

}  // namespace

void RegisterMenuPopupClass() {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = MenuPopupProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kMenuPopupClass;
    RegisterSystemClass(wc);
}

}  // namespace plat::user::dialogs

namespace plat::user {

void TrackSystemMenu(HWND hwnd) {
    using namespace dialogs;
    // Also stops a second menu from opening while messages dispatched by the loop below are being
    // handled.
    if (g_popup || !IsWindow(hwnd)) return;
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!GetMenuObject(menu) || GetMenuObject(menu)->items.empty()) return;
    SendMessage(hwnd, WM_INITMENU, menu, 0);
    SendMessage(hwnd, WM_INITMENUPOPUP, menu, MAKELPARAM(0, TRUE));
    // The owner's handlers for the two messages may have destroyed the window or the menu.
    if (!IsWindow(hwnd) || !GetMenuObject(menu)) return;

    Popup p;
    p.owner = hwnd;
    p.menu = menu;
    if (std::shared_ptr<text::Font> font = text::SystemFont()) p.itemHeight = font->Metrics().height + 5;
    // Measured after WM_INITMENUPOPUP, so items the owner changed there are counted.
    IRect r = PopupRect(hwnd, p);
    // Points at a local variable, so each way out below has to clear it before returning.
    g_popup = &p;
    HWND popup = CreateWindowEx(WS_EX_TOPMOST, kMenuPopupClass, "", WS_POPUP | WS_BORDER, static_cast<int16_t>(r.left),
                                static_cast<int16_t>(r.top), static_cast<int16_t>(r.Width()),
                                static_cast<int16_t>(r.Height()), 0, 0, 0, nullptr);
    if (!popup) {
        g_popup = nullptr;
        return;
    }
    // Shown without activation, so the owner keeps its active look.
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    // Opened by a press on the box: its release may still be on its way.
    bool byMouse = State().current.message == WM_NCLBUTTONDOWN || (GetKeyState(VK_LBUTTON) & 0x8000);
    // Opened by mouse, the menu must first see a new press before a release outside closes it;
    // opened by keyboard, any release outside does.
    bool pressSeen = !byMouse;
    if (!byMouse) Step(popup, p, 1);

    // Losing the capture to another window cancels the menu, as does the end of either window.
    while (!p.done && IsWindow(popup) && IsWindow(hwnd) && GetCapture() == popup) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // WM_QUIT is posted again so that the message loop outside this one also ends.
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_MENU)) continue;
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: OnKey(popup, p, msg); break;
        case WM_CHAR:
        case WM_SYSCHAR: ChooseByMnemonic(p, static_cast<char>(msg.wParam)); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: break;
        default:
            if (IsMouseMessage(msg.message)) {
                OnMouse(popup, p, msg, pressSeen);
            } else if (IsNonClientMouse(msg.message)) {
                if (IsNonClientPress(msg.message)) p.done = true;
            } else {
                // Other messages, such as paints and timers, still reach their windows while the
                // menu is open.
                DispatchMessage(&msg);
            }
            break;
        }
    }

    if (GetCapture() == popup) ReleaseCapture();
    // Cleared before the window is destroyed, so a late paint finds no popup to draw.
    g_popup = nullptr;
    if (IsWindow(popup)) DestroyWindow(popup);
    if (!IsWindow(hwnd)) return;
    // Flags of 0xFFFF with a null menu tell the owner that the menu has closed.
    SendMessage(hwnd, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    // Looked up again by index, since the owner may have changed the menu meanwhile; an index no
    // longer valid posts nothing. Posting lets the command run after this function has returned.
    if (const MenuItem* item = p.chosen != kNoItem ? ItemAt(p, p.chosen) : nullptr)
        PostMessage(hwnd, WM_SYSCOMMAND, item->id, 0);
}

}  // namespace plat::user
