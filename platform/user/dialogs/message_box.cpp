// MessageBox: a modal dialog laid out around its text, with an optional system icon and
// OK (and Cancel) buttons, centred over its owner or the screen.

#include <algorithm>

#include "platform/gdi/font_engine.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user_internal.h"

namespace plat::user::dialogs {

namespace {

constexpr UINT kTypeMask = 0x000F;
constexpr UINT kIconMask = 0x00F0;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonGap = 12;
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kIconId = 20;
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr unsigned kTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

LPCSTR IconName(UINT type) {
    switch (type & kIconMask) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

BOOL CALLBACK MessageBoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        if (lParam) SendDlgItemMessage(dlg, kIconId, STM_SETICON, static_cast<WPARAM>(lParam), 0);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            // A box without Cancel still closes on Esc or Close, as if OK was pressed.
            bool hasCancel = GetDlgItem(dlg, IDCANCEL) != 0;
            EndDialog(dlg, static_cast<int16_t>(wParam == IDCANCEL && !hasCancel ? IDOK : wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// The classic box uses the system font for its text and buttons, at a button size of 40 by
// 14 dialog units of that font.
DialogLayout LayoutBox(HWND owner, const char* message, const char* caption, UINT type, bool withIcon) {
    DialogLayout layout;
    layout.style = kBoxStyle;
    layout.caption = caption;
    layout.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    std::shared_ptr<text::Font> font = text::SystemFont();
    layout.baseX = font ? std::max(1, font->Metrics().aveCharWidth) : text::DialogBaseUnitX();
    layout.baseY = font ? std::max(1, font->Metrics().height) : text::DialogBaseUnitY();

    Backend& b = Display();
    // Centred over the owner's window, or the screen when it has none.
    IRect over{0, 0, b.ScreenWidth(), b.ScreenHeight()};
    if (owner) {
        RECT r;
        GetWindowRect(owner, &r);
        over = {r.left, r.top, r.right, r.bottom};
    }
    int iconPart = withIcon ? kIconSize + kMargin : 0;
    int chrome = WindowRectForClient(kBoxStyle, 0, 0, 0, 0).Width() + iconPart + 2 * kMargin;
    // Text wraps at two thirds of the screen, or where the box would no longer fit on the
    // screen centred over its owner, down to a quarter of the screen.
    int centreX = std::clamp((over.left + over.right) / 2, 0, b.ScreenWidth());
    int room = 2 * std::min(centreX, b.ScreenWidth() - centreX) - chrome;
    int wrapWidth = std::max(64, std::max(std::min(b.ScreenWidth() * 2 / 3 - iconPart - 2 * kMargin, room),
                                          b.ScreenWidth() / 4));
    IRect textRect{0, 0, wrapWidth, 0};
    if (font) text::DrawTextBlock(nullptr, {}, *font, textRect, message, -1, kTextFormat | DT_CALCRECT, {});
    int textW = std::max(textRect.Width(), 1), textH = std::max(textRect.Height(), layout.baseY);

    bool okCancel = (type & kTypeMask) == MB_OKCANCEL;
    int buttonW = 40 * layout.baseX / 4, buttonH = 14 * layout.baseY / 8;
    int buttonsW = okCancel ? 2 * buttonW + kButtonGap : buttonW;
    int bodyH = std::max(textH, withIcon ? kIconSize : 0);
    int clientW = std::max(iconPart + textW, buttonsW) + 2 * kMargin;
    int clientH = kMargin + bodyH + kMargin + buttonH + kMargin;

    int textTop = kMargin + (bodyH - textH) / 2;
    if (withIcon)
        layout.items.push_back({"static", WS_CHILD | WS_VISIBLE | SS_ICON,
                                {kMargin, kMargin + (bodyH - kIconSize) / 2, kMargin + kIconSize, kMargin + (bodyH - kIconSize) / 2 + kIconSize},
                                kIconId, ""});
    int textLeft = kMargin + iconPart;
    layout.items.push_back({"static", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP,
                            {textLeft, textTop, textLeft + textW, textTop + textH}, kTextId, message});
    int bx = (clientW - buttonsW) / 2, by = clientH - kMargin - buttonH;
    layout.items.push_back({"button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                            {bx, by, bx + buttonW, by + buttonH}, IDOK, "OK"});
    if (okCancel) {
        bx += buttonW + kButtonGap;
        layout.items.push_back({"button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                {bx, by, bx + buttonW, by + buttonH}, IDCANCEL, "Cancel"});
    }

    IRect probe = WindowRectForClient(kBoxStyle, 0, 0, clientW, clientH);
    int x = over.left + (over.Width() - probe.Width()) / 2;
    int y = over.top + (over.Height() - probe.Height()) / 2;
    layout.rect = KeepOnScreen(probe.Offset(x, y));
    return layout;
}

}  // namespace

}  // namespace plat::user::dialogs

using namespace plat::user;
using namespace plat::user::dialogs;

int16_t MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner && !IsWindow(owner)) owner = 0;
    LPCSTR iconName = IconName(type);
    HICON icon = iconName ? LoadIcon(0, iconName) : 0;
    DialogLayout layout = LayoutBox(owner, text ? text : "", caption ? caption : "Error", type, icon != 0);
    MessageBeep(type & kIconMask);
    HINSTANCE instance = owner ? GetWindowWord(owner, GWW_HINSTANCE) : 0;
    HWND box = CreateDialogFromLayout(instance, std::move(layout), owner, MessageBoxProc, static_cast<LPARAM>(icon));
    if (!box) return 0;
    return RunModalLoop(box, MSGF_MESSAGEBOX);
}
