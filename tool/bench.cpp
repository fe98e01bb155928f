// The tick benchmark: one animation tick, composing the changed areas to the screen
// surface included, against (a) the floor, a streaming write of the bytes that frame
// presented (the least any drawing of them must do), with a cold and a warm memcpy of them
// beside it for information, and (b) a peer that draws the same picture as a competent SDL2
// program would: run-length colour-keyed blits straight into the surface it presents. Each
// case prints the hash of the picture it drew, which a case run alone must match, and whether
// the screen shows that very picture.

#include <SDL.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "animation/animation.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "support/pixel_hash.h"
#include "tool/options.h"
#include "tool/tool.h"

namespace tool {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmupTicks = 30;
constexpr long kDefaultTicks = 100;
constexpr long kDefaultRepeat = 7;
constexpr uint32_t kColorKey = 0x00FF00FF;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The cold copy reads from and writes to memory not in the cache; shown for information.
void EvictFromCache(const uint8_t* p, size_t bytes) {
#if defined(__SSE2__)
    for (size_t o = 0; o < bytes; o += 64) _mm_clflush(p + o);
    _mm_mfence();
#else
    (void)p;
    (void)bytes;
#endif
}

// The tick builds the presented bytes from cached sprites and one fill colour and stores
// them once, past the cache: the least that work can cost is storing them, streamed.
#if defined(__x86_64__)
[[gnu::target("avx2")]] void StreamWriteAvx2(uint8_t* d, size_t bytes) {
    const __m256i v = _mm256_set1_epi32(0x00123456);
    size_t o = 0;
    for (; o + 128 <= bytes; o += 128)
        for (int k = 0; k < 4; ++k) _mm256_stream_si256(reinterpret_cast<__m256i*>(d + o + 32 * k), v);
    for (; o + 32 <= bytes; o += 32) _mm256_stream_si256(reinterpret_cast<__m256i*>(d + o), v);
    _mm_sfence();
    if (o < bytes) std::memset(d + o, 0x56, bytes - o);
}
#endif

void StreamWrite(uint8_t* d, size_t bytes) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return StreamWriteAvx2(d, bytes);
#endif
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(0x00123456);
    size_t o = 0;
    for (; o + 16 <= bytes; o += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(d + o), v);
    _mm_sfence();
    if (o < bytes) std::memset(d + o, 0x56, bytes - o);
#else
    std::memset(d, 0x56, bytes);
#endif
}

// The sheets as an SDL program would keep them: one 32-bit sprite per pose, the mask's
// white turned into the colour key.
struct PeerSprites {
    SDL_Surface* pose[kSheetCount] = {};
    ~PeerSprites() {
        for (SDL_Surface* s : pose) SDL_FreeSurface(s);
    }
};

bool MakePeerSprites(PeerSprites& out) {
    for (int p = 0; p < kSheetCount; ++p) {
        const SPRITESHEET& sheet = SpriteSheet[p];
        if (!sheet.bits) return false;
        int w = sheet.frameWidth, h = sheet.frameHeight;
        const BYTE* table = sheet.bits + sizeof(BITMAPINFOHEADER);
        const BYTE* pixels = table + 4 * CountDibColors(sheet.bits);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (!s) return false;
        for (int y = 0; y < h; ++y) {
            // Stored bottom-up: displayed row y of the mask is stored row 2h-1-y, of the colour half h-1-y.
            const BYTE* mask = pixels + static_cast<size_t>(2 * h - 1 - y) * w;
            const BYTE* color = pixels + static_cast<size_t>(h - 1 - y) * w;
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) {
                const BYTE* q = table + 4 * color[x];
                uint32_t c = (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
                row[x] = mask[x] == 215 ? kColorKey : c;
            }
        }
        // Run-length encoded on first use, as SDL offers for colour-keyed blits: the
        // transparent runs are skipped instead of compared pixel by pixel.
        SDL_SetColorKey(s, SDL_TRUE, kColorKey);
        SDL_SetSurfaceRLE(s, 1);
        out.pose[p] = s;
    }
    return true;
}

struct Case {
    Size size;
    int rows;
};

// One sample: the saver started afresh, warmed up, then `ticks` ticks timed one by one.
// Its figures are the medians over those ticks.
struct Sample {
    double tick = 0, peer = 0, floor = 0, coldCopy = 0, warmCopy = 0, vsPeer = 0, vsFloor = 0;
    double presentedBytes = 0;
    uint64_t hash = 0;
    bool peerSame = false;
    bool screenSame = false;
};

bool RunSample(const Case& c, int ticks, Sample& out) {
    if (!StartSaverHeadless(c.size, c.rows, 1000000, true)) return false;
    // The window's first paint, as a message loop would dispatch it: the screen shows the
    // whole picture from then on, not only what the ticks change.
    UpdateWindow(SaverWindow);
    auto* backend = static_cast<plat::HeadlessBackend*>(plat::ActiveBackend());
    const int W = c.size.width, H = c.size.height;
    for (int i = 0; i < kWarmupTicks; ++i) {
        TickAnimation();
        plat::user::FlushScreen();
    }

    PeerSprites sprites;
    bool havePeer = MakePeerSprites(sprites);
    // The peer keeps no back buffer: it draws into the surface it presents, which holds the
    // picture between frames as the window surface does.
    SDL_Surface* peerScreen = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
    uint32_t bg = SDL_MapRGB(peerScreen->format, GetRValue(SaverSettings.backgroundColor),
                             GetGValue(SaverSettings.backgroundColor), GetBValue(SaverSettings.backgroundColor));
    SDL_FillRect(peerScreen, nullptr, bg);
    // The peer starts from the saver's picture after the warm-up: the rows where they stand.
    for (int i = 0; i < SaverSettings.dancerCount; ++i) {
        SDL_Rect dst{Dancers[i].x, Dancers[i].y, 0, 0};
        if (havePeer) SDL_BlitSurface(sprites.pose[Dancers[i].pose & 3], nullptr, peerScreen, &dst);
    }

    // The copies' buffers sit at the same offset within a page, as the screen copy's do.
    size_t frameBytes = static_cast<size_t>(W) * H * 4;
    auto* floorSrc = static_cast<uint8_t*>(std::aligned_alloc(4096, (frameBytes + 4095) & ~size_t{4095}));
    auto* floorDst = static_cast<uint8_t*>(std::aligned_alloc(4096, (frameBytes + 4095) & ~size_t{4095}));
    std::memset(floorSrc, 1, frameBytes);
    std::memset(floorDst, 0, frameBytes);

    std::memset(floorDst, 0, frameBytes);
    std::vector<double> tick, floorUs, coldUs, warmUs, peer, vsPeer, vsFloor, presented;
    std::vector<SDL_Rect> before(static_cast<size_t>(c.rows)), after(static_cast<size_t>(c.rows));
    int n = SaverSettings.dancerCount;
    for (int s = 0; s < ticks; ++s) {
        for (int i = 0; i < n; ++i) {
            const DANCER& d = Dancers[i];
            before[static_cast<size_t>(i)] = {d.x, d.y, SpriteSheet[d.pose & 3].frameWidth, SpriteSheet[d.pose & 3].frameHeight};
        }
        const int presents = backend->PresentCount();
        auto t0 = Clock::now();
        TickAnimation();
        plat::user::FlushScreen();
        auto t1 = Clock::now();
        tick.push_back(Micros(t1 - t0));

        // A tick that presents nothing has no bytes to measure against.
        size_t bytes = 0;
        if (backend->PresentCount() != presents)
            for (const plat::IRect& r : backend->LastPresented())
                bytes += static_cast<size_t>(r.Width()) * r.Height() * 4;
        presented.push_back(static_cast<double>(bytes));
        auto f0 = Clock::now();
        StreamWrite(floorDst, bytes);
        auto f1 = Clock::now();
        floorUs.push_back(Micros(f1 - f0));
        if (bytes && floorUs.back() > 0) vsFloor.push_back(tick.back() / floorUs.back());
        std::memcpy(floorDst, floorSrc, bytes);  // the warm copy's buffers in the cache as far as they fit
        auto w0 = Clock::now();
        std::memcpy(floorDst, floorSrc, bytes);
        auto w1 = Clock::now();
        warmUs.push_back(Micros(w1 - w0));
        EvictFromCache(floorSrc, bytes);
        EvictFromCache(floorDst, bytes);
        auto c0 = Clock::now();
        std::memcpy(floorDst, floorSrc, bytes);
        auto c1 = Clock::now();
        coldUs.push_back(Micros(c1 - c0));

        if (!havePeer) continue;
        for (int i = 0; i < n; ++i) {
            const DANCER& d = Dancers[i];
            after[static_cast<size_t>(i)] = {d.x, d.y, SpriteSheet[d.pose & 3].frameWidth, SpriteSheet[d.pose & 3].frameHeight};
        }
        if (!n) continue;  // the peer has nothing to do either
        auto p0 = Clock::now();
        if (n > 50) {
            SDL_FillRect(peerScreen, nullptr, bg);
        } else {
            for (int i = 0; i < n; ++i) SDL_FillRect(peerScreen, &before[static_cast<size_t>(i)], bg);
        }
        for (int i = 0; i < n; ++i) {
            SDL_Rect dst = after[static_cast<size_t>(i)];
            SDL_BlitSurface(sprites.pose[Dancers[i].pose & 3], nullptr, peerScreen, &dst);
        }
        auto p1 = Clock::now();
        peer.push_back(Micros(p1 - p0));
        if (peer.back() > 0) vsPeer.push_back(tick.back() / peer.back());
    }
    out.tick = Median(tick);
    out.floor = Median(floorUs);
    out.coldCopy = Median(coldUs);
    out.warmCopy = Median(warmUs);
    out.peer = Median(peer);
    out.vsPeer = Median(vsPeer);
    out.vsFloor = Median(vsFloor);
    out.presentedBytes = Median(presented);
    // The picture: the back buffer, read back through a copy as any caller would read it.
    HDC copy = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(copy, static_cast<int16_t>(W), static_cast<int16_t>(H));
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, static_cast<int16_t>(W), static_cast<int16_t>(H), SaverCanvas.backDC, 0, 0, SRCCOPY);
    const plat::Surface& back = *plat::gdi::SurfaceOfDC(copy);
    out.hash = support::HashPixels(back);
    // What the display shows must be that picture too: the saver's window covers the screen,
    // and the copy to it takes its own way through the drawing gate.
    const plat::Surface& shown = backend->Shown();
    out.screenSame = shown.Width() == W && shown.Height() == H;
    for (int y = 0; out.screenSame && y < H; ++y)
        out.screenSame = std::memcmp(shown.Row(y), back.Row(y), static_cast<size_t>(W) * 4) == 0;
    // The peer drew the same picture when every pixel of its back buffer agrees.
    out.peerSame = havePeer;
    for (int y = 0; havePeer && y < H && out.peerSame; ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(peerScreen->pixels) + y * peerScreen->pitch);
        out.peerSame = std::memcmp(p, back.Row(y), static_cast<size_t>(W) * 4) == 0;
    }
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    std::free(floorSrc);
    std::free(floorDst);
    SDL_FreeSurface(peerScreen);
    DestroyWindow(SaverWindow);
    return true;
}

// Runs the case `repeat` times and prints the medians of the samples. Every sample starts
// the saver afresh, so all must end on the same picture, the one a new process draws.
bool RunCase(const Case& c, int ticks, int repeat) {
    std::vector<Sample> samples;
    for (int r = 0; r < repeat; ++r) {
        Sample s;
        if (!RunSample(c, ticks, s)) {
            std::printf("size=%dx%d rows=%d error=saver-window\n", c.size.width, c.size.height, c.rows);
            return false;
        }
        samples.push_back(s);
    }
    auto median = [&](double Sample::*field) {
        std::vector<double> v;
        for (const Sample& s : samples) v.push_back(s.*field);
        return Median(v);
    };
    bool sameHash = true, peerSame = true, screenSame = true;
    for (const Sample& s : samples) {
        sameHash = sameHash && s.hash == samples.front().hash;
        peerSame = peerSame && s.peerSame;
        screenSame = screenSame && s.screenSame;
    }
    std::printf(
        "size=%dx%d rows=%d samples=%d ticks=%d tick_us=%.1f peer_us=%.1f floor_us=%.1f copy_cold_us=%.1f "
        "copy_warm_us=%.1f vs_peer=%.2f vs_floor=%.2f presented_kb=%.0f hash=",
        c.size.width, c.size.height, c.rows, repeat, kWarmupTicks + ticks, median(&Sample::tick),
        median(&Sample::peer), median(&Sample::floor), median(&Sample::coldCopy), median(&Sample::warmCopy),
        median(&Sample::vsPeer), median(&Sample::vsFloor), median(&Sample::presentedBytes) / 1024);
    if (sameHash)
        std::printf("%016llx", static_cast<unsigned long long>(samples.front().hash));
    else
        std::printf("differs-between-samples");
    std::printf(" peer_picture=%s screen=%s\n", peerSame ? "same" : "differs", screenSame ? "same" : "differs");
    std::fflush(stdout);
    return sameHash && screenSame;
}

}  // namespace

int RunBench(const std::vector<std::string>& args) {
    std::vector<Size> sizes;
    std::vector<int> rows;
    long ticks = kDefaultTicks, repeat = kDefaultRepeat;
    // Each --size and --rows adds a case; every size runs with every row count.
    const std::vector<Option> table = {
        {"size", true, [&](const std::string& v) {
             Size s;
             if (!ParseSize(v, s)) return false;
             sizes.push_back(s);
             return true;
         }},
        {"rows", true, [&](const std::string& v) {
             long r;
             if (!ParseInt(v, 0, 100, r)) return false;
             rows.push_back(static_cast<int>(r));
             return true;
         }},
        IntValue("ticks", 1, 100000, ticks),
        IntValue("repeat", 1, 1000, repeat),
    };
    if (int rc; !ParseOptions(args, table, rc)) return rc;
    if (sizes.empty()) sizes = {{800, 600}, {1920, 1080}, {3840, 2160}};
    if (rows.empty()) rows = {1, 10, 25, 50, 100};
    bool consistent = true;
    for (const Size& s : sizes)
        for (int r : rows) consistent = RunCase({s, r}, static_cast<int>(ticks), static_cast<int>(repeat)) && consistent;
    return consistent ? 0 : 1;
}

}  // namespace tool
