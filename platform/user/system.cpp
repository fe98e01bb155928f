// System metrics and colours: the classic platform's defaults on this display.

#include "platform/gdi/gdi_internal.h"
#include "platform/user/user_internal.h"

namespace {

// The classic default colour scheme, as COLORREF values.
constexpr COLORREF kSysColors[] = {
    0xC0C0C0,  // scroll bar
    0x808000,  // desktop background
    0x800000,  // active caption (dark blue)
    0xFFFFFF,  // inactive caption
    0xFFFFFF,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0xFFFFFF,  // application workspace
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0x000000,  // inactive caption text
    0xFFFFFF,  // button highlight
};
constexpr int kSysColorCount = static_cast<int>(sizeof kSysColors / sizeof kSysColors[0]);

// Stock objects outlive every reset of the platform, so these are made once per process;
// making them again at every boot would fill the object table in a long test run.
HBRUSH g_brushes[kSysColorCount] = {};

}  // namespace

namespace plat::user {

HBRUSH SystemColorBrush(int index) {
    if (index < 0 || index >= kSysColorCount) index = COLOR_BTNFACE;
    if (!g_brushes[index]) g_brushes[index] = gdi::CreateStockBrush(kSysColors[index]);
    return g_brushes[index];
}

}  // namespace plat::user

int16_t GetSystemMetrics(int16_t index) {
    plat::Backend& b = plat::user::Display();
    switch (index) {
    case SM_CXSCREEN: return static_cast<int16_t>(b.ScreenWidth());
    case SM_CYSCREEN: return static_cast<int16_t>(b.ScreenHeight());
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_PENWINDOWS: return 0;  // no pen extension exists here
    default: return 0;
    }
}

DWORD GetSysColor(int16_t index) {
    if (index < 0 || index >= kSysColorCount) return 0;
    return kSysColors[index];
}
