// The saver window's procedure: it builds the drawing surfaces, palette and dancers at
// creation, runs one animation step per timer message, repaints from the back buffer and
// frees everything when the window goes.

#include <initializer_list>

#include "animation/animation.h"
#include "settings/settings.h"
#include "shared/shared.h"

CLIENTAREA ClientArea;

void ResetSaverProcState() { ClientArea = {}; }

namespace {

constexpr UINT kAnimationTimer = 200;

// Everything the animation draws with, made for the window's present size, and the timer;
// false when the sheets' draw header cannot be made, and the animation does not start.
bool BuildAnimation(HWND hwnd) {
    SaverCanvas.backgroundBrush = CreateSolidBrush(SaverSettings.backgroundColor);
    GetClientRect(hwnd, &ClientArea.rect);
    ClientArea.width = static_cast<int16_t>(ClientArea.rect.right - ClientArea.rect.left);
    ClientArea.height = static_cast<int16_t>(ClientArea.rect.bottom - ClientArea.rect.top);
    int16_t W = ClientArea.width, H = ClientArea.height;

    SaverCanvas.windowDC = GetDC(hwnd);
    SaveDC(SaverCanvas.windowDC);
    HBITMAP defaultBitmap = LoadBitmap(AppInstance, "DEFAULT");
    SaverCanvas.backDC = CreateCompatibleDC(SaverCanvas.windowDC);
    SaverCanvas.backBitmap = CreateCompatibleBitmap(SaverCanvas.windowDC, W, H);
    SelectObject(SaverCanvas.backDC, SaverCanvas.backBitmap);
    BitBlt(SaverCanvas.backDC, 0, 0, W, H, SaverCanvas.windowDC, 0, 0, SRCCOPY);
    if (SaverSettings.clearFirst) FillRect(SaverCanvas.backDC, &ClientArea.rect, SaverCanvas.backgroundBrush);
    SaverCanvas.scratchDC = CreateCompatibleDC(SaverCanvas.windowDC);

    DefaultDib = nullptr;
    HRSRC res = FindResource(AppInstance, "DEFAULT", RT_BITMAP);
    HGLOBAL data = res ? LoadResource(AppInstance, res) : 0;
    if (data) DefaultDib = static_cast<const BYTE*>(LockResource(data));
    // Data that loaded but cannot be locked would otherwise stay loaded for good.
    if (data && !DefaultDib) FreeResource(data);
    SaverPalette = MakeSheetPalette(DefaultDib);
    if (!BuildDrawHeader()) {
        // The device bitmap is not needed without the rest; do not leak it.
        if (defaultBitmap) DeleteObject(defaultBitmap);
        return false;
    }

    SelectObject(SaverCanvas.scratchDC, defaultBitmap);
    SaverCanvas.scratchBitmap = CreateCompatibleBitmap(SaverCanvas.scratchDC, kScratchSize, kScratchSize);
    SelectObject(SaverCanvas.scratchDC, SaverCanvas.scratchBitmap);
    if (defaultBitmap) DeleteObject(defaultBitmap);

    for (HDC hdc : {SaverCanvas.windowDC, SaverCanvas.backDC, SaverCanvas.scratchDC}) {
        SelectPalette(hdc, SaverPalette, FALSE);
        RealizePalette(hdc);
    }
    SaverCanvas.dirtyRects.head = 0;
    PrepareDancers(AppInstance);
    SetTimer(hwnd, kAnimationTimer, SaverSettings.refreshMs, nullptr);
    return true;
}

LRESULT Create(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LoadSaverTexts();
    ReadSaverSettings();
    if (!BuildAnimation(hwnd)) return 0;
    return DefaultSaverProc(hwnd, msg, wParam, lParam);
}

void FreeAnimation(HWND hwnd) {
    FreeSpriteSheets();
    GlobalUnlock(SELECTOROF(DefaultDib));
    GlobalFree(SELECTOROF(DefaultDib));
    DefaultDib = nullptr;
    RestoreDC(SaverCanvas.windowDC, -1);
    DeleteDC(SaverCanvas.backDC);
    DeleteDC(SaverCanvas.scratchDC);
    DeleteObject(SaverCanvas.scratchBitmap);
    DeleteObject(SaverCanvas.backBitmap);
    ReleaseDC(hwnd, SaverCanvas.windowDC);
    DirtyRectClear(&SaverCanvas.dirtyRects);
    DeleteObject(SaverCanvas.backgroundBrush);
    if (SaverPalette) DeleteObject(SaverPalette);
    SaverPalette = 0;
}

LRESULT Destroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    FreeAnimation(hwnd);
    return DefaultSaverProc(hwnd, msg, wParam, lParam);
}

// The screen changed size under the saver, and its window with it: the animation starts
// again on the new size, as it would have started on it, rather than leave part of the
// screen unpainted.
LRESULT Resize(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) != static_cast<WORD>(ClientArea.width) ||
        HIWORD(lParam) != static_cast<WORD>(ClientArea.height)) {
        KillTimer(hwnd, kAnimationTimer);
        FreeAnimation(hwnd);
        BuildAnimation(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return DefaultSaverProc(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: return Create(hwnd, msg, wParam, lParam);
    case WM_DESTROY: return Destroy(hwnd, msg, wParam, lParam);
    case WM_SIZE: return Resize(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        BitBlt(SaverCanvas.windowDC, 0, 0, ClientArea.width, ClientArea.height, SaverCanvas.backDC, 0, 0, SRCCOPY);
        return 1;
    case WM_TIMER:
        TickAnimation();
        return DefaultSaverProc(hwnd, msg, wParam, lParam);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: return RealizeSaverPalette(hwnd, msg, wParam);
    default: return DefaultSaverProc(hwnd, msg, wParam, lParam);
    }
}
