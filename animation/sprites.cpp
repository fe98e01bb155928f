// The four pose sheets and DEFAULT: loading and release, the palette made from the colour
// table, the drawing header that lets the sheets be drawn through palette indexes, and the
// answer to the palette messages.

#include <cstring>

#include "animation/animation.h"

// Turns the bitmap resources into what the frame code draws with: locked sheet pointers with their
// frame sizes, a logical palette, and one drawing header shared by the sheets. The window
// procedure locks DEFAULT into DefaultDib first, then calls MakeSheetPalette and BuildDrawHeader,
// which both read it; LoadSpriteSheets runs after them, from PrepareDancers. ComposeRow writes the
// current sheet's size into DrawHeader before it draws, so the header serves one sheet at a time.
SPRITESHEET SpriteSheet[kSheetCount];
const BYTE* DefaultDib;
HPALETTE SaverPalette;
HGLOBAL DrawHeaderBlock;
BITMAPINFO* DrawHeader;

void ResetSpriteState() {
    for (auto& s : SpriteSheet) s = {};
    DefaultDib = nullptr;
    SaverPalette = 0;
    DrawHeaderBlock = 0;
    DrawHeader = nullptr;
}

namespace {

// 40 bytes of BITMAPINFOHEADER and 256 palette indexes of 2 bytes each: 40 + 512 = 552.
constexpr DWORD kDrawHeaderSize = 552;

DWORD ReadDword(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

WORD ReadWord(const BYTE* p) {
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

void LoadSpriteSheets(HINSTANCE instance) {
    for (int s = 0; s < kSheetCount; ++s) {
        char name[8];
        wsprintf(name, "B%d", s);
        SPRITESHEET& sheet = SpriteSheet[s];
        sheet.bits = nullptr;
        HRSRC res = FindResource(instance, name, RT_BITMAP);
        HGLOBAL data = res ? LoadResource(instance, res) : 0;
        if (data) sheet.bits = static_cast<const BYTE*>(LockResource(data));
        // Data that loaded but cannot be locked would otherwise stay loaded for good.
        if (data && !sheet.bits) FreeResource(data);
        if (sheet.bits) {
            const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(sheet.bits);
            sheet.frameWidth = static_cast<int16_t>(h->biWidth);
            // The sheet stacks a mask half and a colour half, so a frame is half as high: 150
            // stored rows give 75.
            sheet.frameHeight = static_cast<int16_t>(static_cast<int16_t>(h->biHeight) / 2);
        } else {
            sheet.frameWidth = 0;
            sheet.frameHeight = 0;
        }
    }
}

void FreeSpriteSheets(void) {
    for (SPRITESHEET& sheet : SpriteSheet) {
        GlobalUnlock(SELECTOROF(sheet.bits));
        GlobalFree(SELECTOROF(sheet.bits));
    }
}

WORD HasInfoHeader(const void* bits) {
    return ReadDword(static_cast<const BYTE*>(bits)) == sizeof(BITMAPINFOHEADER) ? 1 : 0;
}

WORD CountDibColors(const void* bits) {
    if (!bits) return 0;
    const BYTE* p = static_cast<const BYTE*>(bits);
    bool info = HasInfoHeader(bits);
    WORD bitCount = info ? ReadWord(p + 14) : ReadWord(p + 10);
    WORD colors = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    // A nonzero count in the header overrides the one from the depth: an 8-bit sheet gives 256, or
    // 16 if this field holds 16.
    if (info && ReadDword(p + 32) != 0) colors = static_cast<WORD>(ReadDword(p + 32));
    return colors;
}

HPALETTE MakeSheetPalette(const void* bits) {
    // DEFAULT may have failed to load; without it there is no palette to make.
    if (!bits || !HasInfoHeader(bits)) return 0;
    const BYTE* p = static_cast<const BYTE*>(bits);
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(p + static_cast<WORD>(ReadDword(p)));
    WORD n = CountDibColors(bits);
    if (n == 0) return 0;
    // Version and count take 4 bytes and each entry 4 more, so 256 entries need 1028 bytes and get
    // 1032.
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, static_cast<UINT>((n + 2) * 4));
    if (!block) return 0;
    LOGPALETTE* lp = static_cast<LOGPALETTE*>(LocalLock(block));
    HPALETTE palette = 0;
    if (lp) {
        lp->palVersion = 0x300;
        lp->palNumEntries = n;
        for (WORD i = 0; i < n; ++i) {
            lp->palPalEntry[i].peRed = table[i].rgbRed;
            lp->palPalEntry[i].peGreen = table[i].rgbGreen;
            lp->palPalEntry[i].peBlue = table[i].rgbBlue;
            lp->palPalEntry[i].peFlags = 0;
        }
        palette = CreatePalette(lp);
        LocalUnlock(block);
    }
    LocalFree(block);
    return palette;
}

BOOL BuildDrawHeader(void) {
    // The block is made once and stays locked, so a rebuild after a size change reuses it and
    // DrawHeader stays valid.
    if (!DrawHeaderBlock) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDrawHeaderSize);
        if (!block) return FALSE;
        BITMAPINFO* info = static_cast<BITMAPINFO*>(GlobalLock(block));
        if (!info) {
            GlobalFree(block);
            return FALSE;
        }
        DrawHeaderBlock = block;
        DrawHeader = info;
    }
    BYTE* header = reinterpret_cast<BYTE*>(DrawHeader);
    // Without DEFAULT the header keeps its zeros, and drawing through it draws nothing.
    if (DefaultDib) std::memcpy(header, DefaultDib, sizeof(BITMAPINFOHEADER));
    // With DIB_PAL_COLORS the table holds 16-bit palette indexes instead of colours; entry i holds
    // i, so a pixel value selects the same entry of the palette in the DC.
    WORD* indexes = reinterpret_cast<WORD*>(header + sizeof(BITMAPINFOHEADER));
    for (WORD i = 0; i < 256; ++i) indexes[i] = i;
    return TRUE;
}

LRESULT RealizeSaverPalette(HWND hwnd, UINT msg, WPARAM wParam) {
    // WM_PALETTECHANGED also reaches the window that caused it; answering its own message would
    // realize the palette again without end.
    if (!(msg == WM_QUERYNEWPALETTE || (msg == WM_PALETTECHANGED && wParam != hwnd))) return 0;
    if (!SaverPalette) return 0;
    HDC hdc = GetDC(hwnd);
    SelectPalette(hdc, SaverPalette, FALSE);
    UINT changed = RealizePalette(hdc);
    ReleaseDC(hwnd, hdc);
    if (changed > 0) {
        // The erase this asks for copies the back buffer to the window again, under the new colour
        // mapping.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    }
    return 0;
}
