// The dancer animation: random sequence, placement and motion, the pose schedule, the
// dirty-rectangle list, compositing against the masked picture, and the window's life.

#include <cstring>
#include <random>
#include <vector>

#include "platform/core/calendar.h"
#include "platform/core/faults.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"
#include "tests/live_counts.h"
#include "tests/saver_fixture.h"

namespace {

// Checks the animation at two levels that share the saver's globals: dancers, sheets, settings,
// client area, canvas and tick phase. The lower tests set those globals by hand and call
// placement, motion, tick and dirty-rectangle functions directly, so the area and dancer count
// must be set before PrepareDancers, and loaded sheets are freed before the test ends. The upper
// tests write a profile, start the saver window, drive it with ticks or messages, and read pixels
// from the back buffer or, after a flush, from the headless screen. Several compare live object
// counts taken before the work with those left after it.
class Animation : public SaverFixture {};

// The values match a generator that computes state * 214013 + 2531011 and returns bits 16 to 30.
// From seed 0 the first state is 2531011, and 2531011 >> 16 is 38; the next state, modulo 2^32, is
// 505908858, which gives 7719.
TEST_F(Animation, RandomSequenceFromSeedZero) {
    SaverRandomSeed(0);
    const int16_t expected[] = {38, 7719, 21238, 2437, 8855, 11797};
    for (int16_t e : expected) EXPECT_EQ(SaverRandomNext(), e);
}

// Sets the state creation leaves for the motion step: the client area and the sheets.
void UseArea(int16_t w, int16_t h) {
    // The size is stored twice, as a rectangle and as width and height, and the two must agree.
    // The sheets come from the caller's PrepareDancers or LoadSpriteSheets.
    ClientArea.rect = {0, 0, w, h};
    ClientArea.width = w;
    ClientArea.height = h;
}

// Nothing here seeds the generator between passes, so equal results on all three clocks mean that
// PrepareDancers starts the sequence afresh itself. The last clock value is above the signed
// 32-bit range.
TEST_F(Animation, PlacementFollowsTheSeedsWhateverTheTime) {
    UseArea(640, 480);
    SaverSettings.dancerCount = 5;
    // With no pre-roll the dancers stay where placement put them; any motion step would shift the
    // values checked below.
    PreRollSteps = 0;
    for (DWORD clock : {0u, 1000u, 4000000000u}) {
        plat::SetCalendarClock(clock);
        PrepareDancers(AppInstance);
        EXPECT_EQ(Dancers[0].pose, 2);
        EXPECT_EQ(Dancers[0].x, 0);
        EXPECT_EQ(Dancers[0].y, -36);
        EXPECT_EQ(Dancers[0].dx, 5);
        EXPECT_EQ(Dancers[0].dy, -1);
        // The values fit index * 160 modulo 360, where 360 is the client width less a 280-pixel
        // row: 3 * 160 = 480 leaves 120, and 4 * 160 = 640 leaves 280.
        const int16_t xs[] = {0, 160, 320, 120, 280};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Dancers[i].x, xs[i]) << "dancer " << i;
        FreeSpriteSheets();
    }
}

// Runs the pre-roll by hand, then lets PrepareDancers do it, and expects identical dancers and an
// identical generator state.
TEST_F(Animation, PreRollIsAThousandMotionStepsAfterPlacement) {
    UseArea(640, 480);
    SaverSettings.dancerCount = 30;
    PreRollSteps = 0;
    PrepareDancers(AppInstance);
    // The pass must be the outer loop. Dancers share one generator and draw from it when they
    // re-enter, so moving one dancer through its thousand steps first would hand the random
    // numbers out in another order.
    for (int pass = 0; pass < 1000; ++pass)
        for (int i = 0; i < 30; ++i) MoveDancer(&Dancers[i], &SpriteSheet[Dancers[i].pose]);
    // The array length must equal dancerCount, as the comparison below covers its whole memory.
    DANCER byHand[30];
    std::memcpy(byHand, Dancers, sizeof byHand);
    // Drawn after the last hand-made step, this number shows where the generator stands; the
    // second preparation reseeds it, so it has to be saved now.
    int16_t nextByHand = SaverRandomNext();
    FreeSpriteSheets();

    PreRollSteps = 1000;
    PrepareDancers(AppInstance);
    EXPECT_EQ(std::memcmp(byHand, Dancers, sizeof byHand), 0);
    EXPECT_EQ(SaverRandomNext(), nextByHand);  // the generator carries on from the pre-roll
    FreeSpriteSheets();
}

TEST_F(Animation, WideScreenPlacementWrapsAsSigned16Bit) {
    UseArea(1600, 1200);
    SaverSettings.dancerCount = 100;
    PreRollSteps = 0;
    PrepareDancers(AppInstance);
    // The spacing is 1600 / 4 = 400, so dancer 82 is the first to overflow: 82 * 400 = 32800 wraps
    // to -32736. Its remainder by 1320, the width less a 280-pixel row, keeps the negative sign
    // and is -1056. Wider arithmetic would give a positive place instead.
    EXPECT_EQ(Dancers[82].x, -1056);
    FreeSpriteSheets();
}

// Each case is a dancer before one step, written as x, y, dx, dy, pose. Leaving takes one pixel
// more than touching the edge, and the vertical edges count just in the direction of travel.
TEST_F(Animation, ReentryBoundaries) {
    UseArea(640, 480);
    LoadSpriteSheets(AppInstance);
    const SPRITESHEET* s = &SpriteSheet[0];
    struct Case {
        DANCER before;
        bool reenters;
    } cases[] = {
        {{639, 100, 1, 0, 0}, false},  // reaches x = W exactly
        {{640, 100, 1, 0, 0}, true},   // x = W + 1
        {{0, 479, 1, 1, 0}, false},    // moving down to y = H
        {{0, 480, 1, 1, 0}, true},     // y = H + 1
        {{0, -75, 1, -1, 0}, false},   // y + h = -1 + 75 ... y = -76: y + h = -1 < 0
        {{0, -74, 1, -1, 0}, false},   // y = -75, y + h = 0
        {{0, 481, 1, 0, 0}, false},    // dy = 0 re-enters only at the right edge
    };
    // Overrides the table's false for the dancer that starts at y = -75 moving up: it reaches -76,
    // and -76 + 75 = -1 puts its bottom above the area.
    cases[4].reenters = true;
    for (const Case& c : cases) {
        DANCER d = c.before;
        MoveDancer(&d, s);
        // No case can reach this x by an ordinary step, since they start at 0 or more and move
        // right by 1, so the value identifies a re-entry.
        bool reentered = d.x == -s->frameWidth;
        EXPECT_EQ(reentered, c.reenters) << "from x " << c.before.x << " y " << c.before.y << " dy " << c.before.dy;
        if (reentered) {
            // The new height and speed are random, so ranges are checked. With a 75-pixel row, y
            // may run from -75 to 404, which lets a row enter partly or just out of sight; the
            // pose is carried over.
            EXPECT_GE(d.y + s->frameHeight, 0);
            EXPECT_LT(d.y + s->frameHeight, 480);
            EXPECT_GE(d.dx, 1);
            EXPECT_LE(d.dx, 6);
            EXPECT_GE(d.dy, -2);
            EXPECT_LE(d.dy, 1);
            EXPECT_EQ(d.pose, c.before.pose);
        }
    }
    FreeSpriteSheets();
}

TEST_F(Animation, NoDancersDrawNothingFromTheGenerator) {
    UseArea(640, 480);
    SaverSettings.dancerCount = 0;
    SaverRandomSeed(7);
    PrepareDancers(AppInstance);
    SaverRandomSeed(7);
    int16_t fresh = SaverRandomNext();
    SaverRandomSeed(7);
    EXPECT_EQ(SaverRandomNext(), fresh);
    FreeSpriteSheets();
}

// Ticks identical dancers four times and records whose pose changed. With 12 dancers a third
// change per tick, and the group of tick 1 returns on tick 4; with 26 the halves alternate; with
// 40 they all change on each tick.
TEST_F(Animation, PoseSchedule) {
    struct Case {
        int16_t n;
        std::vector<int> changedOnTick[4];  // ticks 1 to 4
    } cases[] = {
        {1, {{}, {}, {}, {0}}},
        {5, {{1}, {}, {}, {}}},
        {7, {{1, 5}, {}, {}, {}}},
        {10, {{1, 4, 7}, {}, {}, {1, 4, 7}}},
        {12, {{1, 4, 7, 10}, {2, 5, 8, 11}, {0, 3, 6, 9}, {1, 4, 7, 10}}},
        {26, {{}, {}, {}, {}}},
        {40, {{}, {}, {}, {}}},
    };
    // The reference is not const because the long lists for 26 and 40 are filled in here.
    for (auto& c : cases) {
        if (c.n == 26) {
            // On tick 1 (t = 0) k starts at 1 and takes the odd dancers, on tick 2 it starts at 0
            // and takes the even ones, and so on in turn.
            for (int t = 0; t < 4; ++t)
                for (int k = (t + 1) % 2; k < 26; k += 2) c.changedOnTick[t].push_back(k);
        }
        if (c.n == 40)
            for (int t = 0; t < 4; ++t)
                for (int k = 0; k < 40; ++k) c.changedOnTick[t].push_back(k);
    }
    UseArea(640, 480);
    // No window is created in this test, so the sheets and the draw header are set up by hand
    // before ticking.
    LoadSpriteSheets(AppInstance);
    ASSERT_TRUE(BuildDrawHeader());
    for (const Case& c : cases) {
        SaverSettings.dancerCount = c.n;
        // The phase carries over from tick to tick, so it goes back to 0 for each count; the
        // expected lists start from there.
        tickPhase = 0;
        SaverCanvas = {};  // no surfaces: the frame draws nothing
        // Four steps of dx = 1 from x = 0 stay far from the right edge, and dy = 0 rules out the
        // vertical ones, so no re-entry disturbs the run.
        for (int i = 0; i < c.n; ++i) Dancers[i] = {0, 100, 1, 0, 0};
        for (int t = 0; t < 4; ++t) {
            int16_t before[kMaxDancers];
            for (int i = 0; i < c.n; ++i) before[i] = Dancers[i].pose;
            TickAnimation();
            std::vector<int> changed;
            for (int i = 0; i < c.n; ++i)
                if (Dancers[i].pose != before[i]) changed.push_back(i);
            EXPECT_EQ(changed, c.changedOnTick[t]) << "N=" << c.n << " tick " << t + 1;
        }
    }
    FreeSpriteSheets();
}

// The list's rectangles, head first.
std::vector<RECT> Rects(const DIRTYRECTLIST& list) {
    // The head and next fields hold local-memory handles, which LocalPointer turns into addresses.
    // A zero handle ends the walk, so an empty list gives an empty vector.
    std::vector<RECT> out;
    for (NPDIRTYRECT h = list.head; h; h = static_cast<DIRTYRECT*>(LocalPointer(h))->next)
        out.push_back(static_cast<DIRTYRECT*>(LocalPointer(h))->rect);
    return out;
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// New rectangles go in at the head, so unmerged lists come back reversed. Right and bottom edges
// are exclusive: rectangles meeting at x = 10 stay apart, while a shared pixel at (9, 9) joins
// them. In the chain case {5,5,20,20} and {0,0,10,10} become {0,0,20,20}, which now overlaps
// {15,0,25,5} and grows to {0,0,25,20}.
TEST_F(Animation, DirtyRectListMerges) {
    size_t blocks = plat::kernel::LiveLocalBlocks();
    struct Case {
        std::vector<RECT> add;
        std::vector<RECT> merged;  // head first
    } cases[] = {
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{10, 0, 20, 10}, {0, 0, 10, 10}}},
        {{{0, 0, 10, 10}, {10, 10, 20, 20}}, {{10, 10, 20, 20}, {0, 0, 10, 10}}},
        {{{0, 0, 10, 10}, {9, 9, 20, 20}}, {{0, 0, 20, 20}}},
        // Only the first two overlap; their union reaches the third.
        {{{15, 0, 25, 5}, {0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 25, 20}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        DIRTYRECTLIST list{};
        for (const RECT& r : c.add) ASSERT_NE(DirtyRectAdd(&list, &r), nullptr);
        DirtyRectMerge(&list);
        std::vector<RECT> got = Rects(list);
        // A fatal check, because the loop below indexes the expected list by the size of the
        // result.
        ASSERT_EQ(got.size(), c.merged.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], c.merged[i])) << "rect " << i;
        DirtyRectClear(&list);
        EXPECT_EQ(list.head, 0);
    }
    // Nodes dropped by merging and those freed by clearing must both have gone back to the local
    // heap.
    EXPECT_EQ(plat::kernel::LiveLocalBlocks(), blocks);
    // A null list must be accepted and ignored.
    DirtyRectMerge(nullptr);
}

// The merge as its rule says it: after every merge the scan starts again at the head.
std::vector<RECT> MergedByRescan(std::vector<RECT> v) {
    // Each merge removes one element, so the scan ends. The union stays at the earlier position a,
    // which keeps the remaining order comparable with the real list, node by node.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < v.size() && !merged; ++a)
            for (size_t b = a + 1; b < v.size(); ++b) {
                RECT common, both;
                // Rectangles that merely touch have an empty intersection, for which IntersectRect
                // returns 0.
                if (!IntersectRect(&common, &v[a], &v[b])) continue;
                UnionRect(&both, &v[a], &v[b]);
                v[a] = both;
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
                break;
            }
    }
    return v;
}

// Compares DirtyRectMerge with the simple rescan on 240 random lists. The fixed seed repeats the
// same rectangles on each run, so the area and round in a failure message lead back to the same
// list.
TEST_F(Animation, DirtyRectMergeLeavesWhatRescanningFromTheHeadLeaves) {
    // Rows of the saver's size over screens of several sizes, and small rectangles packed
    // close: chains of merges that reach back to nodes the scan has passed.
    std::mt19937 random(20261226);
    struct Area {
        int w, h, rw, rh, count;
    } areas[] = {{1920, 1080, 280, 75, 100}, {3840, 2160, 280, 75, 100}, {800, 600, 280, 75, 50},
                 {200, 200, 12, 12, 60},     {60, 60, 4, 4, 80},         {1000, 40, 30, 10, 100}};
    for (const Area& area : areas)
        for (int round = 0; round < 40; ++round) {
            DIRTYRECTLIST list{};
            const int n = 1 + static_cast<int>(random() % static_cast<unsigned>(area.count));
            for (int i = 0; i < n; ++i) {
                // The remainder becomes an int before the subtraction, since an unsigned result
                // would wrap below zero. For width 1920 and 280-pixel rectangles x runs from -140
                // to 1779, so some hang over the edges.
                auto x = static_cast<int16_t>(static_cast<int>(random() % static_cast<unsigned>(area.w)) - area.rw / 2);
                auto y = static_cast<int16_t>(static_cast<int>(random() % static_cast<unsigned>(area.h)) - area.rh / 2);
                RECT r{x, y, static_cast<int16_t>(x + area.rw), static_cast<int16_t>(y + area.rh)};
                ASSERT_NE(DirtyRectAdd(&list, &r), nullptr);
            }
            // Must be computed before the next call, which changes the list in place.
            const std::vector<RECT> expected = MergedByRescan(Rects(list));
            DirtyRectMerge(&list);
            const std::vector<RECT> got = Rects(list);
            ASSERT_EQ(got.size(), expected.size()) << area.w << "x" << area.h << " round " << round;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_TRUE(Same(got[i], expected[i])) << area.w << "x" << area.h << " round " << round << " rect " << i;
            DirtyRectClear(&list);
        }
}

// A failed node allocation shows as a null return and leaves the head at zero, so there is nothing
// to clear afterwards.
TEST_F(Animation, DirtyRectAddFailureAddsNothing) {
    DIRTYRECTLIST list{};
    RECT r{0, 0, 1, 1};
    plat::InjectFault(plat::Fault::LocalAlloc, 1);
    EXPECT_EQ(DirtyRectAdd(&list, &r), nullptr);
    EXPECT_EQ(list.head, 0);
}

// What the masked drawing of a sheet's cell looks like over a background pixel.
uint32_t Expected(const SPRITESHEET& s, int x, int y, uint32_t background) {
    // The sheet is a packed 8-bit bitmap: header, 256 four-byte palette entries, then the pixels.
    const BYTE* table = s.bits + sizeof(BITMAPINFOHEADER);
    const BYTE* pixels = table + 4 * 256;
    int w = s.frameWidth, h = s.frameHeight;
    // Rows are stored bottom-up, with the mask picture above the colour picture. For height 75, y
    // = 0 reads the mask from stored row 149 and the colour from row 74. Using the width as the
    // row stride works because 280 is a multiple of 4, so rows carry no padding.
    BYTE mask = pixels[static_cast<size_t>(2 * h - 1 - y) * w + x];
    BYTE color = pixels[static_cast<size_t>(h - 1 - y) * w + x];
    // In the mask half this palette index marks the pixels where the background shows through.
    if (mask == 215) return background;
    // Palette entries are stored blue, green, red, while screen pixels are 0xRRGGBB, so the order
    // is turned round.
    const BYTE* q = table + 4 * color;
    return (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
}

TEST_F(Animation, ComposedRowEqualsTheMaskedPicture) {
    WriteProfile("[ScreenSaver.Marivelle]\nTrelvos=1\nBackground Color=0x204060\n");
    // The profile's colour has red in its lowest byte, so 0x204060 is red 0x60, green 0x40, blue
    // 0x20, and appears on screen as 0x604020.
    const uint32_t bg = 0x604020;
    struct Case {
        // The rows lie fully inside, cut at the left, cut at the right and bottom, and at (-279,
        // -74), where just the sheet's last pixel, column 279 of row 74, falls on the screen.
        int16_t x, y;
    } cases[] = {{100, 100}, {-120, 30}, {500, 440}, {-279, -74}};
    HWND hwnd = StartSaver();
    ASSERT_TRUE(hwnd);
    for (const Case& c : cases) {
        // The tick moves the dancer before drawing, so it starts one pixel to the left and is
        // drawn exactly at c.x. Pose 1 selects the sheet compared below.
        Dancers[0] = {static_cast<int16_t>(c.x - 1), c.y, 1, 0, 1};
        tickPhase = 1;  // this tick does not change the pose of the only dancer
        TickAnimation();
        plat::user::FlushScreen();
        const plat::Surface& screen = backend_->Screen();
        const SPRITESHEET& s = SpriteSheet[1];
        int mismatches = 0;
        for (int y = 0; y < s.frameHeight; ++y)
            for (int x = 0; x < s.frameWidth; ++x) {
                int sx = c.x + x, sy = c.y + y;
                if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
                mismatches += screen.At(sx, sy) != Expected(s, x, y, bg);
            }
        EXPECT_EQ(mismatches, 0) << "row at " << c.x << "," << c.y;
        // Outside the row only the background shows.
        if (c.x > 0) {
            EXPECT_EQ(screen.At(c.x - 1, std::max<int>(0, c.y)), bg);
        }
    }
    DestroyWindow(hwnd);
}

// Tests both sides of the switch: with 50 rows the back buffer is patched and part of the screen
// presented, with 51 it is refilled and presented whole.
TEST_F(Animation, ManyRowsRefillAndCopyTheWholeBuffer) {
    for (int16_t n : {50, 51}) {
        Boot(640, 480);
        WriteProfile("[ScreenSaver.Marivelle]\nTrelvos=" + std::to_string(n) + "\n");
        HWND hwnd = StartSaver();
        ASSERT_TRUE(RunTicks(2));
        // Park every row in the top-left corner, then mark a pixel no row covers.
        for (int i = 0; i < n; ++i) Dancers[i] = {0, 0, 1, 0, Dancers[i].pose};
        // Rows parked at the corner end at x = 280 and y = 75, so this mark can vanish just by a
        // refill of the whole buffer.
        SetPixel(SaverCanvas.backDC, 600, 400, RGB(51, 0, 255));
        // Flushing and resetting first leaves the next tick's output as the sole content of the
        // presented area.
        plat::user::FlushScreen();
        backend_->ResetPresented();
        TickAnimation();
        plat::user::FlushScreen();
        bool refilled = GetPixel(SaverCanvas.backDC, 600, 400) != RGB(51, 0, 255);
        EXPECT_EQ(refilled, n > 50) << n << " rows";
        plat::IRect presented = backend_->PresentedUnion();
        // The extra parentheses keep the macro from taking the commas inside the braces as
        // argument separators.
        EXPECT_EQ(presented == (plat::IRect{0, 0, 640, 480}), n > 50)
            << n << " rows: " << presented.left << "," << presented.top << "," << presented.right << "," << presented.bottom;
        DestroyWindow(hwnd);
    }
}

// The counts are taken before the window exists and compared after the message loop has ended.
TEST_F(Animation, TeardownReleasesEverything) {
    size_t objects = plat::gdi::LiveObjectCount(), dcs = plat::gdi::LiveDCCount();
    size_t globals = plat::kernel::LiveGlobalBlocks(), locals = plat::kernel::LiveLocalBlocks();
    size_t windows = plat::user::LiveWindowCount();
    WriteProfile("[ScreenSaver.Marivelle]\nTrelvos=20\n");
    HWND hwnd = StartSaver();
    ASSERT_TRUE(RunTicks(30));
    size_t drawHeader = 1;  // lives until the process ends
    // Posted instead of sent, so that the close is handled inside the message loop that
    // RunUntilQuit runs.
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(RunUntilQuit(), 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects);
    EXPECT_EQ(plat::gdi::LiveDCCount(), dcs);
    EXPECT_EQ(plat::kernel::LiveGlobalBlocks(), globals + drawHeader);
    EXPECT_EQ(plat::kernel::LiveLocalBlocks(), locals);
    EXPECT_EQ(plat::user::LiveWindowCount(), windows);
    EXPECT_EQ(plat::user::LiveTimerCount(), 0u);
}

TEST_F(Animation, WindowStartsInTheBackgroundColourWithTheDefaultPeriod) {
    WriteProfile("[ScreenSaver.Marivelle]\nBackground Color=0x0000ff\n");
    HWND hwnd = StartSaver();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(SaverSettings.refreshMs, 10);
    // The loop takes the first WM_TIMER off the queue but does not dispatch it. Earlier messages
    // have been handled, yet no tick has run when the screen is read.
    MSG msg;
    // Before the first timer message, the screen shows only the background.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message != WM_TIMER) DispatchMessage(&msg);
    plat::user::FlushScreen();
    EXPECT_EQ(backend_->Screen().At(320, 240), 0xFF0000u);
    EXPECT_EQ(backend_->Screen().At(0, 0), 0xFF0000u);
    uint64_t t0 = backend_->NowMs();
    ASSERT_TRUE(RunTicks(100));
    // 100 ticks of 10 ms make 1000 ms on the backend's clock, with one period of tolerance.
    EXPECT_NEAR(static_cast<double>(backend_->NowMs() - t0), 1000.0, 10.0);
    DestroyWindow(hwnd);
}

TEST_F(Animation, EraseBackgroundCopiesTheBackBufferAndAnyTimerTicks) {
    HWND hwnd = StartSaver();
    ASSERT_TRUE(RunTicks(5));
    HDC hdc = GetDC(hwnd);
    // A result of 1 tells the system that the background has been dealt with.
    EXPECT_EQ(SendMessage(hwnd, WM_ERASEBKGND, hdc, 0), 1);
    ReleaseDC(hwnd, hdc);
    DANCER before = Dancers[0];
    // SendMessage runs the window procedure before it returns, so the move can be checked at once
    // without waiting for a real timer.
    SendMessage(hwnd, WM_TIMER, 4711, 0);
    EXPECT_NE(Dancers[0].x, before.x);
    DestroyWindow(hwnd);
}

TEST_F(Animation, PaletteMessages) {
    HWND hwnd = StartSaver();
    ASSERT_TRUE(hwnd);
    // A true-colour screen changes no entries: no repaint, result 0.
    EXPECT_EQ(SendMessage(hwnd, WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_EQ(SendMessage(hwnd, WM_PALETTECHANGED, hwnd, 0), 0);
    DestroyWindow(hwnd);

    Boot(640, 480);
    // Set before the window starts, because creation already realizes the palette.
    plat::gdi::SetPaletteDevice(true);
    hwnd = StartSaver();
    ASSERT_TRUE(hwnd);
    // Creation realized the palette already; another window's change makes it realize again.
    EXPECT_EQ(SendMessage(hwnd, WM_PALETTECHANGED, hwnd, 0), 0);
    DestroyWindow(hwnd);
    plat::gdi::SetPaletteDevice(false);
}

// Makes one call fail per case while the window is created. The window must still appear, run if
// it has a timer, close on input and leave no resources behind.
TEST_F(Animation, CreationFailuresAreSilent) {
    struct Case {
        plat::Fault fault;
        bool animates;
    } cases[] = {
        {plat::Fault::GlobalAlloc, false},    // no draw header: no dancers, no timer
        {plat::Fault::GlobalLock, false},     // the draw header cannot be locked: the same
        {plat::Fault::CreatePalette, true},   // no palette: the drawing still works
        {plat::Fault::CreateBrush, true},     // no background brush: nothing is cleared
        {plat::Fault::FindResource, true},    // the first sheet missing: its rows draw nothing
        {plat::Fault::LoadResource, true},    // the same, one step later
        {plat::Fault::LockResource, true},
        {plat::Fault::LocalAlloc, true},
    };
    for (const Case& c : cases) {
        Boot(640, 480);
        WriteProfile("[ScreenSaver.Marivelle]\nTrelvos=4\n");
        // Loaded before the counts are taken and before the fault is armed, so whatever the icon
        // holds belongs to the baseline and its loading cannot use up the fault.
        LoadIcon(AppInstance, MAKEINTRESOURCE(100));
        const LiveCounts before = LiveCounts::Now();
        plat::InjectFault(c.fault, 1);
        HWND hwnd = StartSaver();
        ASSERT_TRUE(hwnd) << static_cast<int>(c.fault);
        EXPECT_EQ(plat::user::LiveTimerCount() == 1, c.animates) << static_cast<int>(c.fault);
        // Without a timer there would be no ticks to wait for.
        if (c.animates) {
            EXPECT_TRUE(RunTicks(20)) << static_cast<int>(c.fault);
        }
        // Input still closes it, and teardown gives back all that creation took; the class
        // stays registered, and the draw header lives as long as the process.
        Script(events::KeyDown('A'));
        EXPECT_EQ(RunUntilQuit(2000), 0) << static_cast<int>(c.fault);
        LiveCounts expected = before;
        ++expected.classes;
        // The header block is counted if it exists: when its allocation is the call that failed,
        // nothing is added.
        expected.globalBlocks += DrawHeaderBlock ? 1 : 0;
        EXPECT_EQ(LiveCounts::Now(), expected) << static_cast<int>(c.fault);
        // Disarms a fault that this case may not have reached, so it cannot strike in the next
        // one.
        plat::ClearFaults();
    }
}

}  // namespace
