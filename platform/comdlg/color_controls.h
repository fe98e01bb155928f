// The colour chooser's own controls: a grid of colour swatches (the basic and the custom
// colours) and the spectrum box with its luminosity bar. Both talk to the dialog by
// message, as the built-in controls do.
#pragma once

#include "platform/comdlg/color_model.h"
#include "platform/win16.h"

namespace plat::comdlg {

inline constexpr const char* kSwatchGridClass = "ColorSwatchGrid";
inline constexpr const char* kSpectrumClass = "ColorSpectrum";

// Register the classes with the window manager; a second registration changes nothing, and
// every reset of the window manager drops them, so the chooser registers them each time.
void RegisterSwatchGridClass();
void RegisterSpectrumClass();

// Swatch grid messages. Cells are counted row by row; kNoCell stands for "none".
inline constexpr WORD kNoCell = 0xFFFF;
inline constexpr UINT GM_SETCOUNT = WM_USER + 0x40;     // wParam: cell count; all white
inline constexpr UINT GM_SETCOLOR = WM_USER + 0x41;     // wParam: cell, lParam: COLORREF
inline constexpr UINT GM_GETCOLOR = WM_USER + 0x42;     // wParam: cell; returns COLORREF
inline constexpr UINT GM_SETSELECTED = WM_USER + 0x43;  // wParam: cell or kNoCell; moves the cursor too
inline constexpr UINT GM_GETSELECTED = WM_USER + 0x44;  // returns the cell or kNoCell
inline constexpr UINT GM_SETCURSOR = WM_USER + 0x45;    // wParam: cell
inline constexpr UINT GM_GETCURSOR = WM_USER + 0x46;    // returns the cell
// WM_COMMAND code: the user picked the cursor cell (click, Space or Enter); it is selected now.
inline constexpr WORD GN_PICKED = 1;
inline constexpr int kGridColumns = 8;

// Where cell `index` of a grid with this client area draws its colour (tests aim with it).
RECT SwatchRect(const RECT& client, int rows, int index);

// Spectrum messages. The box shows hue across and saturation up at the middle luminosity;
// with kLuminosityBar it is the bar of every luminosity of the current hue and saturation,
// white at the top, with an arrow beside it.
inline constexpr DWORD kLuminosityBar = 0x0001;
inline constexpr UINT SM_SETHLS = WM_USER + 0x50;  // lParam: PackHls
inline constexpr UINT SM_GETHLS = WM_USER + 0x51;  // returns PackHls
// WM_COMMAND code: the user moved the point (spectrum) or the arrow (bar).
inline constexpr WORD SN_CHANGED = 1;

inline LPARAM PackHls(const Hls& c) {
    return static_cast<LPARAM>(static_cast<uint32_t>(c.hue) | (static_cast<uint32_t>(c.sat) << 8) |
                               (static_cast<uint32_t>(c.lum) << 16));
}
inline Hls UnpackHls(LPARAM p) {
    auto v = static_cast<uint32_t>(p);
    return Hls{.hue = static_cast<int>(v & 0xFF), .lum = static_cast<int>((v >> 16) & 0xFF),
               .sat = static_cast<int>((v >> 8) & 0xFF)};
}

// Spectrum geometry, shared with the tests: the pixel box inside the frame, and the point of
// a hue and saturation in the client area (and back).
RECT SpectrumBox(const RECT& client);
POINT SpectrumPoint(const RECT& client, int hue, int sat);
// The bar inside its frame, and the client row of a luminosity.
RECT LuminosityBox(const RECT& client);
int LuminosityRow(const RECT& client, int lum);

}  // namespace plat::comdlg
