// An independent SDL2 program that draws the saver's picture, written from the animation's
// rules as a competent SDL program would draw it: the sheets as colour-keyed, run-length
// encoded sprites, drawn straight into the window surface, with only the changed rectangles
// presented. It is the peer of the whole-process measurement (scripts/measure-process.sh);
// `--out` draws headless and writes the picture, to check it is the saver's.

#include <SDL.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "resources/resource_bytes.h"

namespace {

// Replays the dancer animation with SDL surfaces, either in a borderless window or for a fixed
// number of frames written to a bitmap. main parses the options, makes the four sprites, places
// the rows and then calls Tick, which advances poses, erases, moves and draws. Picture carries the
// state from tick to tick; its sprite sizes must be set before Place, which already moves the
// dancers. Every random number comes from one generator, so the order of the draws and of the rows
// decides the picture.
constexpr uint32_t kColorKey = 0x00FF00FF;
constexpr int kPoses = 4;

// 16-bit fields, as in the saver's own DANCER, so that sums wrap at the same values.
struct Dancer {
    int16_t x = 0, y = 0, dx = 0, dy = 0, pose = 0;
};

struct Options {
    int width = 0, height = 0;  // 0: the desktop's
    int rows = 1;
    int refreshMs = 10;
    uint32_t background = 0;  // 0x00BBGGRR
    long clock = -1;          // seconds; -1: now
    long frames = -1;         // with --out: frames to draw before writing
    std::string out;
};

// The animation's generator.
struct Random {
    uint32_t state = 0;
    void Seed(uint16_t s) { state = s; }
    int Next() {
        state = state * 214013u + 2531011u;
        // The result is 0 to 32767, never negative, so the remainders taken from it are not
        // negative either. Seed 0 gives 38, then 7719.
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// ParseArgs limits rows to the 100 dancers held here, and a pose stays within 0 to 3, so it
// indexes the sprite arrays directly.
struct Picture {
    int16_t W = 0, H = 0;
    int rows = 0;
    int16_t tickPhase = 0;
    Random random;
    Dancer dancers[100];
    SDL_Surface* sprite[kPoses] = {};
    int16_t spriteW[kPoses] = {}, spriteH[kPoses] = {};
};

// One pose sheet as a sprite: the mask's black takes the colour half's pixel, the rest is
// the colour key. Pixel indexes go through the DEFAULT sheet's colour table, the palette.
SDL_Surface* MakeSprite(const unsigned char* dib, int16_t& w, int16_t& h) {
    int32_t width, height;
    std::memcpy(&width, dib + 4, 4);
    std::memcpy(&height, dib + 8, 4);
    w = static_cast<int16_t>(width);
    h = static_cast<int16_t>(height / 2);
    const unsigned char* table = marivelle_res::kSheetDefault + 40;
    // Takes for granted a 40-byte header, a full table of 256 colours and one byte per pixel.
    const unsigned char* pixels = dib + 40 + 256 * 4;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y) {
        // Bottom-up: displayed row y of the mask is stored row 2h-1-y, of the colour half h-1-y.
        const unsigned char* mask = pixels + static_cast<size_t>(2 * h - 1 - y) * w;
        // Rows are taken as w bytes apart, without padding, which holds for widths divisible by
        // four.
        const unsigned char* color = pixels + static_cast<size_t>(h - 1 - y) * w;
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            auto rgb = [&](unsigned char i) {
                const unsigned char* q = table + 4 * i;
                // Table entries are stored blue, green, red; the result is 0x00RRGGBB, the layout
                // of the sprite surface.
                return (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
            };
            // Stands in for the saver's AND with the mask and OR with the colours. A figure pixel
            // that itself had the key's colour would turn transparent.
            row[x] = rgb(mask[x]) == 0 ? rgb(color[x]) : kColorKey;
        }
    }
    SDL_SetColorKey(s, SDL_TRUE, kColorKey);
    // With run-length encoding the blit skips transparent runs whole instead of testing each pixel
    // for the key.
    SDL_SetSurfaceRLE(s, 1);
    return s;
}

void MoveDancer(Picture& p, Dancer& d) {
    const int16_t w = p.spriteW[d.pose], h = p.spriteH[d.pose];
    d.x = static_cast<int16_t>(d.x + d.dx);
    d.y = static_cast<int16_t>(d.y + d.dy);
    // The vertical tests depend on the direction, so a dancer placed above the screen and moving
    // down is not taken for one that has left. As dx is at least 1, each dancer leaves at the
    // right edge sooner or later.
    const bool out = d.x > p.W || (d.dy > 0 && d.y > p.H) || (d.dy < 0 && static_cast<int16_t>(d.y + h) < 0);
    if (!out) return;
    // Keep the order y, dx, dy: each takes the next number of the shared sequence, and a swap
    // would change this dancer and the later ones. With H = 1080 and h = 75, y falls between -75
    // and 1004.
    d.y = static_cast<int16_t>(p.random.Next() % p.H - h);
    d.x = static_cast<int16_t>(-w);
    d.dx = static_cast<int16_t>(p.random.Next() % 6 + 1);
    d.dy = static_cast<int16_t>(p.random.Next() % 4 - 2);
}

void Place(Picture& p, uint32_t seconds) {
    const uint32_t t = seconds & 0xFFFF;
    const int16_t step = static_cast<int16_t>(p.W / 4);
    for (int i = 0; i < p.rows; ++i) {
        Dancer& d = p.dancers[i];
        // The product wraps at 16 bits before the remainder: t = 40000 gives row 1 the seed 7233,
        // and row 2 80000 - 65536 = 14464. Row 0 has seed 0 whatever the clock says, so it starts
        // in pose 38 % 4 = 2.
        p.random.Seed(static_cast<uint16_t>(((t * static_cast<uint32_t>(i)) % 65536u) % 32767u));
        d.pose = static_cast<int16_t>(p.random.Next() % 4);
        const int16_t w = p.spriteW[d.pose], h = p.spriteH[d.pose];
        // Rows start a quarter screen apart and wrap: with W = 1920 and w = 280, row 4 lands at
        // 1920 % 1640 = 280.
        d.x = static_cast<int16_t>(static_cast<int16_t>(i * step) % static_cast<int16_t>(p.W - w));
        d.y = static_cast<int16_t>(p.random.Next() % p.H - h);
        d.dx = static_cast<int16_t>(p.random.Next() % 6 + 1);
        d.dy = static_cast<int16_t>(p.random.Next() % 4 - 2);
    }
    // As many passes as the saver's default pre-roll. The generator runs on from the last row's
    // seed, and the rows move in turn because re-entries share it.
    for (int pass = 0; pass < 1000; ++pass)
        for (int i = 0; i < p.rows; ++i) MoveDancer(p, p.dancers[i]);
}

void AdvancePoses(Picture& p) {
    const int n = p.rows;
    // With 20 rows the stride is 3, and each tick turns every third row. From 2 to 10 rows only
    // phase 1 turns any: 5 rows turn just row 1, every fourth tick. A single row turns at phase 0,
    // and from 40 rows on all turn at each tick.
    const int16_t stride = n < 10 ? 4 : n < 25 ? 3 : n < 40 ? 2 : 1;
    p.tickPhase = static_cast<int16_t>((p.tickPhase + 1) % stride);
    if ((n == 1 || n > 10 || p.tickPhase == 1) && p.tickPhase < n)
        for (int k = p.tickPhase; k < n; k += stride) p.dancers[k].pose = static_cast<int16_t>((p.dancers[k].pose + 1) % 4);
}

SDL_Rect RectOf(const Picture& p, const Dancer& d) { return {d.x, d.y, p.spriteW[d.pose], p.spriteH[d.pose]}; }

// Adds `r`, clipped to the screen, to the rectangles to present; overlapping ones are merged
// so that no pixel is sent twice.
void AddChanged(std::vector<SDL_Rect>& rects, SDL_Rect r, const SDL_Rect& screen) {
    // A rectangle wholly off the screen is dropped here, so the list may stay empty.
    if (!SDL_IntersectRect(&r, &screen, &r)) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i)
            if (SDL_HasIntersection(&rects[i], &r)) {
                // The union may reach a rectangle already passed, so the scan starts over: spans
                // 0-10 and 20-30 joined by 5-22 become 0-22, then 0-30.
                SDL_UnionRect(&rects[i], &r, &r);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
    }
    rects.push_back(r);
}

// One tick: poses, then the frame drawn into `screen`; `changed` receives what to present
// (empty: the whole screen).
void Tick(Picture& p, SDL_Surface* screen, uint32_t bg, std::vector<SDL_Rect>& changed) {
    AdvancePoses(p);
    changed.clear();
    const SDL_Rect all{0, 0, p.W, p.H};
    const bool whole = p.rows > 50;
    if (whole) SDL_FillRect(screen, nullptr, bg);
    // All old places are erased before any dancer is drawn; erasing row by row would cut holes
    // into dancers already drawn.
    for (int i = 0; !whole && i < p.rows; ++i) {
        SDL_Rect r = RectOf(p, p.dancers[i]);
        SDL_FillRect(screen, &r, bg);
        AddChanged(changed, r, all);
    }
    for (int i = 0; i < p.rows; ++i) {
        Dancer& d = p.dancers[i];
        MoveDancer(p, d);
        SDL_Rect r = RectOf(p, d);
        if (!whole) AddChanged(changed, r, all);
        // Rows are drawn in index order, so a later row covers an earlier one where they overlap.
        SDL_BlitSurface(p.sprite[d.pose], nullptr, screen, &r);
    }
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v) return false;
        ++i;
        if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2) return false;
        } else if (a == "--rows") {
            o.rows = std::atoi(v);
        } else if (a == "--refresh") {
            o.refreshMs = std::atoi(v);
        } else if (a == "--background") {
            o.background = static_cast<uint32_t>(std::strtoul(v, nullptr, 0));
        } else if (a == "--clock") {
            o.clock = std::atol(v);
        } else if (a == "--frames") {
            o.frames = std::atol(v);
        } else if (a == "--out") {
            o.out = v;
        } else {
            return false;
        }
    }
    // With --out, both --size and --frames must be given, since their defaults fail this test; 0
    // frames writes the bare background.
    return o.rows >= 0 && o.rows <= 100 && o.refreshMs > 0 && (o.out.empty() || (o.width > 0 && o.frames >= 0));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: marivelle-sdl-peer [--size WxH] [--rows N] [--refresh MS] [--background 0xBBGGRR] "
                     "[--clock SECONDS] [--frames K --out FILE.bmp]\n");
        return 2;
    }
    const bool headless = !o.out.empty();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Headless drawing starts no subsystem, so it needs no display.
    if (SDL_Init(headless ? 0 : SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "marivelle-sdl-peer: %s\n", SDL_GetError());
        return 1;
    }
    Picture p;
    const unsigned char* sheets[kPoses] = {marivelle_res::kSheetB0, marivelle_res::kSheetB1, marivelle_res::kSheetB2,
                                           marivelle_res::kSheetB3};
    for (int s = 0; s < kPoses; ++s)
        if (!(p.sprite[s] = MakeSprite(sheets[s], p.spriteW[s], p.spriteH[s]))) return 1;

    SDL_Window* window = nullptr;
    SDL_Surface* screen = nullptr;
    if (headless) {
        screen = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_RGB888);
    } else {
        if (!o.width) {
            SDL_DisplayMode mode;
            if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
            o.width = mode.w;
            o.height = mode.h;
        }
        window = SDL_CreateWindow("marivelle-sdl-peer", 0, 0, o.width, o.height, SDL_WINDOW_BORDERLESS);
        if (window) screen = SDL_GetWindowSurface(window);
    }
    if (!screen) {
        std::fprintf(stderr, "marivelle-sdl-peer: %s\n", SDL_GetError());
        return 1;
    }
    // The size comes from the surface, which need not be the size asked for.
    p.W = static_cast<int16_t>(screen->w);
    p.H = static_cast<int16_t>(screen->h);
    p.rows = o.rows;
    // Red is the low byte of the option: 0x0000FF is pure red.
    const uint32_t bg = SDL_MapRGB(screen->format, o.background & 0xFF, (o.background >> 8) & 0xFF,
                                   (o.background >> 16) & 0xFF);
    // Up to 50 rows, Tick erases only the dancers' old places, so the rest of the background has
    // to be there beforehand.
    SDL_FillRect(screen, nullptr, bg);
    Place(p, static_cast<uint32_t>(o.clock >= 0 ? o.clock : std::time(nullptr)));

    std::vector<SDL_Rect> changed;
    if (headless) {
        for (long f = 0; f < o.frames; ++f) Tick(p, screen, bg, changed);
        return SDL_SaveBMP(screen, o.out.c_str()) == 0 ? 0 : 1;
    }
    SDL_UpdateWindowSurface(window);
    // A tick every refresh interval, as the saver's timer gives them: a late tick is not
    // made up for.
    uint64_t next = SDL_GetTicks64() + static_cast<uint64_t>(o.refreshMs);
    for (;;) {
        SDL_Event e;
        const uint64_t now = SDL_GetTicks64();
        const int wait = now >= next ? 0 : static_cast<int>(next - now);
        if (SDL_WaitEventTimeout(&e, wait)) {
            if (e.type == SDL_QUIT) break;
            // After an event the remaining wait is worked out anew, so events do not bring the
            // next tick forward.
            continue;
        }
        if (SDL_GetTicks64() < next) continue;
        // Counted from now, not from the missed time: with a 10 ms interval, a tick due at 100
        // that starts at 107 sets the next to 117.
        next = SDL_GetTicks64() + static_cast<uint64_t>(o.refreshMs);
        Tick(p, screen, bg, changed);
        // An empty list means the whole screen only above 50 rows; with fewer it means nothing
        // visible changed, and nothing is presented.
        if (changed.empty() && p.rows > 50)
            SDL_UpdateWindowSurface(window);
        else if (!changed.empty())
            SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
