// The dancers: their placement from the calendar clock, the motion step with its re-entry
// at the left edge, and the pre-roll that spreads them before the first frame.

#include "animation/animation.h"
#include "settings/settings.h"

DANCER Dancers[kMaxDancers];
int16_t PreRollSteps = 1000;

namespace {

uint32_t g_randomState;

// Signed 16-bit remainder that keeps the dividend's sign; a zero divisor (a screen no
// larger than a frame) leaves the value alone instead of trapping.
int16_t Mod16(int32_t value, int32_t divisor) {
    if (divisor == 0) return static_cast<int16_t>(value);
    return static_cast<int16_t>(value % divisor);
}

const SPRITESHEET* SheetOf(const DANCER& d) { return &SpriteSheet[d.pose & 3]; }

}  // namespace

void SaverRandomSeed(WORD seed) { g_randomState = seed; }

void ResetDancerState() {
    for (auto& d : Dancers) d = {};
    SaverRandomSeed(0);
    PreRollSteps = 1000;
}

int16_t SaverRandomNext(void) {
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int16_t>((g_randomState >> 16) & 0x7FFF);
}

void PrepareDancers(HINSTANCE instance) {
    uint16_t t = static_cast<uint16_t>(GetCalendarSeconds());
    LoadSpriteSheets(instance);
    int16_t W = ClientArea.width, H = ClientArea.height;
    int16_t step = static_cast<int16_t>(W / 4);
    int16_t n = SaverSettings.dancerCount;
    for (int16_t i = 0; i < n; ++i) {
        DANCER& d = Dancers[i];
        SaverRandomSeed(static_cast<WORD>(static_cast<uint16_t>(t * static_cast<uint32_t>(i)) % 32767u));
        d.pose = static_cast<int16_t>(SaverRandomNext() % 4);
        const SPRITESHEET* s = SheetOf(d);
        d.x = Mod16(static_cast<int16_t>(i * step), W - s->frameWidth);
        d.y = static_cast<int16_t>(Mod16(SaverRandomNext(), H) - s->frameHeight);
        d.dx = static_cast<int16_t>(SaverRandomNext() % 6 + 1);
        d.dy = static_cast<int16_t>(SaverRandomNext() % 4 - 2);
    }
    for (int pass = 0; pass < PreRollSteps; ++pass)
        for (int16_t i = 0; i < n; ++i) MoveDancer(&Dancers[i], SheetOf(Dancers[i]));
}

void MoveDancer(DANCER* d, const SPRITESHEET* sheet) {
    d->x = static_cast<int16_t>(d->x + d->dx);
    d->y = static_cast<int16_t>(d->y + d->dy);
    const RECT& r = ClientArea.rect;
    bool gone = d->x > r.right || (d->dy > 0 && d->y > r.bottom) ||
                (d->dy < 0 && static_cast<int16_t>(d->y + sheet->frameHeight) < r.top);
    if (!gone) return;
    d->y = static_cast<int16_t>(Mod16(SaverRandomNext(), ClientArea.height) - sheet->frameHeight);
    d->x = static_cast<int16_t>(-sheet->frameWidth);
    d->dx = static_cast<int16_t>(SaverRandomNext() % 6 + 1);
    d->dy = static_cast<int16_t>(SaverRandomNext() % 4 - 2);
}
