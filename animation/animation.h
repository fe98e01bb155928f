// The dancer animation: sprite sheets and palette, the dancers and their motion, the frame
// tick with its off-screen compositing, and the saver window procedure.
#pragma once

#include "platform/win16.h"

struct SPRITESHEET {
    const BYTE* bits;  // the locked resource data: header, colour table, pixels
    int16_t frameWidth;
    int16_t frameHeight;
};

struct DANCER {
    int16_t x;
    int16_t y;
    int16_t dx;
    int16_t dy;
    int16_t pose;
};

// A near pointer into the local heap, as the dirty-rectangle nodes link each other.
typedef HLOCAL NPDIRTYRECT;

struct DIRTYRECT {
    NPDIRTYRECT prev;
    NPDIRTYRECT next;
    RECT rect;
};

struct DIRTYRECTLIST {
    NPDIRTYRECT head;
};

struct SAVERCANVAS {
    HDC windowDC;
    HDC backDC;
    HBITMAP backBitmap;
    HDC scratchDC;
    HBITMAP scratchBitmap;
    HBRUSH backgroundBrush;
    DIRTYRECTLIST dirtyRects;
};

struct CLIENTAREA {
    RECT rect;
    int16_t width;
    int16_t height;
};

constexpr int kSheetCount = 4;
constexpr int kMaxDancers = 100;
constexpr int16_t kScratchSize = 512;

extern SPRITESHEET SpriteSheet[kSheetCount];
extern const BYTE* DefaultDib;
extern HPALETTE SaverPalette;
extern HGLOBAL DrawHeaderBlock;
extern BITMAPINFO* DrawHeader;
extern DANCER Dancers[kMaxDancers];
extern SAVERCANVAS SaverCanvas;
extern CLIENTAREA ClientArea;
extern int16_t tickPhase;
// Motion steps run before the first frame; tools may turn the pre-roll off to inspect it.
extern int16_t PreRollSteps;

// Each file's state back to zero, beside its definitions (see ResetModuleState).
void ResetSpriteState();
void ResetDancerState();
void ResetFrameState();
void ResetSaverProcState();

// Sprite sheets and palette.
void LoadSpriteSheets(HINSTANCE instance);
void FreeSpriteSheets(void);
WORD HasInfoHeader(const void* bits);
WORD CountDibColors(const void* bits);
HPALETTE MakeSheetPalette(const void* bits);
BOOL BuildDrawHeader(void);
LRESULT RealizeSaverPalette(HWND hwnd, UINT msg, WPARAM wParam);

// The animation's own random generator, which places and re-enters the dancers.
void SaverRandomSeed(WORD seed);
int16_t SaverRandomNext(void);

// Dancers and motion.
void PrepareDancers(HINSTANCE instance);
void MoveDancer(DANCER* dancer, const SPRITESHEET* sheet);

// Frame tick and compositing.
void TickAnimation(void);
void RenderFrame(void);
DIRTYRECT* DirtyRectAdd(DIRTYRECTLIST* list, const RECT* rect);
void DirtyRectRemove(DIRTYRECTLIST* list, DIRTYRECT* node);
void DirtyRectClear(DIRTYRECTLIST* list);
void DirtyRectMerge(DIRTYRECTLIST* list);

LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
