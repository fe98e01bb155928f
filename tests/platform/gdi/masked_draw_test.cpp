// The masked draw held back and drawn in place: whatever sequence of copies and DIB steps
// runs, the back buffer, the scratch surface and any other surface end exactly as they do
// when every step is looked at as soon as it is made (which leaves nothing held back).

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/masked_draw.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using namespace gdi_test;

// A width of 12 is a multiple of four, so the 8-bit rows need no padding and bits_ can be indexed
// as row * kW + x.
constexpr int kW = 12, kH = 6;  // the sheet: a kW x kH mask over a kW x kH colour half

// The scratch surface is 16 x 16, larger than a 12 x 6 row, so its margin shows a step that writes
// outside the row it was given.
struct Surfaces {
    HDC back, scratch, other, window;  // the window covers all of its 40 x 30 surface
};

// A scenario runs twice on fresh surfaces, so run must depend on nothing but its arguments and the
// fixture's fixed sheet and palette.
struct Scenario {
    const char* name;
    std::function<void(const Surfaces&, const std::function<void()>& look)> run;
};

// Holds the sheet and the four basic steps the scenarios are built from: Copy, Mask, Color and
// Fill. Row chains them into one masked draw and Frame chains rows between a whole fill and a
// whole copy. Both call look after their steps, which is where the two runs of a scenario differ.
class MaskedDraw : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        header_ = IndexHeader(kW, 2 * kH);
        // Mask: white, black and a grey that is neither; colour: black and colours, some of
        // them under white mask pixels, so all three kinds of run occur.
        bits_.resize(static_cast<size_t>(kW) * 2 * kH);
        // A fixed seed gives the same sheet in each run, so a reported pixel index can be
        // reproduced.
        uint32_t seed = 12345;
        for (int row = 0; row < 2 * kH; ++row)
            for (int x = 0; x < kW; ++x) {
                // The unsigned product wraps modulo 2^32 by definition. The digit is taken from
                // the upper bits because the low bits of such a generator repeat quickly.
                seed = seed * 1103515245u + 12345u;
                const unsigned r = (seed >> 16) % 10;
                // Stored rows kH.. are the mask (the upper half as displayed).
                const uint8_t v = row >= kH ? (r < 5 ? 215 : r < 8 ? 0 : 43) : (r < 5 ? 0 : r < 8 ? 30 : 108);
                bits_[static_cast<size_t>(row) * kW + x] = v;
            }
        palette_ = MakePalette(CubeEntries());
        objects_.push_back(palette_);
    }

    Surfaces Make() {
        Surfaces s{MemoryDC(40, 30), MemoryDC(16, 16, RGB(9, 8, 7)), MemoryDC(40, 30, RGB(1, 2, 3)),
                   WholeWindowDC(40, 30, 0x00332211)};
        // Eight stripes of five columns fill the width of 40 with differing colours, so a copy
        // shifted sideways by a stripe or more shows up.
        for (int i = 0; i < 8; ++i)
            Fill(s.back, i * 5, 0, i * 5 + 5, 30, RGB(30 * i, 255 - 20 * i, (i * 77) & 255));
        // The stripes look alike at any height. This band over rows 12 to 14 makes a vertical
        // shift visible too.
        Fill(s.back, 0, 12, 40, 15, RGB(200, 10, 90));
        // DIB_PAL_COLORS looks indices up in the palette selected into the target DC. Only the
        // scratch DC gets this one, so Mask and Color are meant for it.
        SelectPalette(s.scratch, palette_, FALSE);
        return s;
    }

    // AND with the upper half: white keeps the destination, black clears it to 0 and grey keeps
    // some of its bits.
    void Mask(HDC dc, int x = 0, int y = 0) { Draw(dc, x, y, kH, SRCAND); }
    // OR with the lower half: black leaves the destination alone. Over a pixel the mask cleared,
    // the result is the sheet's colour itself.
    void Color(HDC dc, int x = 0, int y = 0) { Draw(dc, x, y, 0, SRCPAINT); }
    // Source and destination are both kW x kH, so nothing is scaled, and srcY alone chooses the
    // half of the sheet.
    void Draw(HDC dc, int x, int y, int srcY, DWORD rop) {
        StretchDIBits(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), kW, kH, 0, static_cast<int16_t>(srcY), kW,
                      kH, bits_.data(), header_.Info(), DIB_PAL_COLORS, rop);
    }
    static void Copy(HDC to, int x, int y, HDC from, int fx, int fy, int w = kW, int h = kH) {
        BitBlt(to, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h),
               from, static_cast<int16_t>(fx), static_cast<int16_t>(fy), SRCCOPY);
    }
    // The whole row drawn as the saver draws it.
    void Row(const Surfaces& s, int x, int y, const std::function<void()>& look) {
        // The scratch first takes the background under the row, so the AND and OR combine with
        // what the back buffer shows at (x, y).
        Copy(s.scratch, 0, 0, s.back, x, y);
        look();
        Mask(s.scratch);
        look();
        Color(s.scratch);
        look();
        // The finished row returns to the place its background came from. The scenarios that copy
        // it elsewhere spell the steps out themselves.
        Copy(s.back, x, y, s.scratch, 0, 0);
        look();
    }

    // A frame as the saver composes one above 50 rows: the whole back buffer filled, the
    // rows drawn, the whole back buffer copied to the window.
    void Frame(const Surfaces& s, COLORREF background, const std::vector<POINT>& rows,
               const std::function<void()>& look) {
        WholeFill(s.back, background);
        look();
        for (const POINT& p : rows) Row(s, p.x, p.y, look);
        Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
        look();
    }
    static void WholeFill(HDC dc, COLORREF color) { Fill(dc, 0, 0, 40, 30, color); }

    // Pixels are listed row by row, so index i of a surface w wide is column i % w of row i / w.
    static std::vector<COLORREF> Pixels(HDC dc, int w, int h) {
        std::vector<COLORREF> v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) v.push_back(Px(dc, x, y));
        return v;
    }

    PalHeader header_;
    std::vector<uint8_t> bits_;
    HPALETTE palette_ = 0;
};

TEST_F(MaskedDraw, EverySurfaceEndsAsTheStepsDefine) {
    // The lambdas take look as auto&, which binds to the const std::function that run passes on.
    const std::vector<Scenario> scenarios = {
        {"one row", [&](const Surfaces& s, auto& look) { Row(s, 5, 7, look); }},
        {"off the top left", [&](const Surfaces& s, auto& look) { Row(s, -4, -3, look); }},
        {"off the bottom right", [&](const Surfaces& s, auto& look) { Row(s, 33, 27, look); }},
        {"rows overlapping, then a copy out and a fill",
         [&](const Surfaces& s, auto& look) {
             Row(s, 5, 7, look);
             // This row covers columns 8 to 19 and rows 9 to 14, so it shares columns 8 to 16 and
             // rows 9 to 12 with the one before. Its background must already contain that first
             // row.
             Row(s, 8, 9, look);
             Row(s, 8, 9, look);
             Copy(s.other, 0, 0, s.back, 0, 0, 40, 30);
             look();
             Fill(s.back, 0, 0, 40, 30, RGB(0, 0, 90));
         }},
        {"the back buffer changes in the middle",
         [&](const Surfaces& s, auto& look) {
             Copy(s.scratch, 0, 0, s.back, 5, 7);
             Mask(s.scratch);
             look();
             // The scratch took its background before this fill, so the green must not reach the
             // row. The copy back covers rows 7 to 12, which leaves green only in rows 13 to 19.
             Fill(s.back, 6, 8, 9, 20, RGB(0, 255, 0));
             Color(s.scratch);
             Copy(s.back, 5, 7, s.scratch, 0, 0);
         }},
        {"copied back elsewhere, and to another surface",
         [&](const Surfaces& s, auto& look) {
             Copy(s.scratch, 0, 0, s.back, 5, 7);
             Mask(s.scratch);
             Color(s.scratch);
             look();
             // The background came from (5, 7) but lands at (9, 2), so the result cannot be had by
             // combining the sheet with the pixels already there.
             Copy(s.back, 9, 2, s.scratch, 0, 0);
             look();
             Copy(s.other, 3, 3, s.scratch, 0, 0);
         }},
        {"colour before mask, a third step, a narrower copy back",
         [&](const Surfaces& s, auto& look) {
             Copy(s.scratch, 0, 0, s.back, 5, 7);
             // The order matters: this gives (d | c) & m instead of (d & m) | c. Under a black
             // mask pixel the first is 0 and the second is c.
             Color(s.scratch);
             Mask(s.scratch);
             Copy(s.back, 5, 7, s.scratch, 0, 0);
             look();
             Copy(s.scratch, 0, 0, s.back, 1, 1);
             Mask(s.scratch);
             Color(s.scratch);
             // At (2, 1) the mask reaches column 13 and row 6 of the scratch, past the 12 x 6 area
             // the copy filled.
             Mask(s.scratch, 2, 1);
             Copy(s.back, 1, 1, s.scratch, 0, 0, kW - 3, kH);
         }},
        {"steps with no copy before them, covered and not",
         [&](const Surfaces& s, auto& look) {
             Mask(s.scratch);
             Color(s.scratch);
             // This copy covers the whole area of the two steps above, so their result is
             // overwritten before anything reads it.
             Copy(s.scratch, 0, 0, s.back, 3, 3);
             Copy(s.back, 20, 5, s.scratch, 0, 0);
             look();
             Mask(s.scratch, 2, 2);
             // Here the 4 x 4 copy overlaps the mask, which starts at (2, 2), in just four pixels.
             // The rest of the mask's effect must survive into the copy below.
             Copy(s.scratch, 0, 0, s.back, 1, 1, 4, 4);
             Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
         }},
        {"the scratch partly refilled, then drawn on",
         [&](const Surfaces& s, auto& look) {
             Row(s, 5, 7, look);
             // Only columns 2 to 5 and rows 2 to 5 are replaced. Around them the scratch still
             // holds the finished row, and the next steps build on both.
             Copy(s.scratch, 2, 2, s.back, 20, 20, 4, 4);
             look();
             Color(s.scratch, 1, 1);
             Copy(s.back, 10, 10, s.scratch, 0, 0, 16, 16);
         }},
        {"a row off the edge, then copies over all, part and none of what the scratch is owed",
         [&](const Surfaces& s, auto& look) {
             Row(s, -4, -3, look);
             Row(s, 6, 4, look);
             Row(s, -5, 2, look);
             Row(s, 31, 27, look);
             Row(s, -3, -2, look);
             // The last row, at (-3, -2), is visible in scratch columns 3 to 11 and rows 2 to 5.
             // This copy spans columns 2 to 12 and rows 1 to 6, so it covers that part completely.
             Copy(s.scratch, 2, 1, s.back, 20, 20, 11, 6);
             look();
             Mask(s.scratch, 1, 0);
             Row(s, -6, 26, look);
             // Starting at (13, 13), this lies outside the 12 x 6 area that the rows use.
             Copy(s.scratch, 13, 13, s.back, 0, 0, 3, 3);
         }},
        {"a row off the edge, then a copy over just what it copied back",
         [&](const Surfaces& s, auto& look) {
             Row(s, -4, -3, look);
             // At (-4, -3) the visible part of the row is scratch columns 4 to 11 and rows 3 to 5,
             // which is exactly this 8 x 3 rectangle.
             Copy(s.scratch, 4, 3, s.back, 20, 20, 8, 3);
         }},
        {"frames of rows on and off the edges, overlapping",
         [&](const Surfaces& s, auto& look) {
             const std::vector<POINT> rows = {{5, 7}, {-4, 20}, {8, 9}, {33, 27}, {31, 2}, {-6, 26}, {14, 13}};
             for (int f = 0; f < 4; ++f) {
                 std::vector<POINT> moved;
                 // Each frame moves the rows 3 right and 1 up. The row at (-4, 20) is fully inside
                 // by the last frame, at (5, 17), while the one at (33, 27) has left the surface,
                 // at (42, 24).
                 for (const POINT& p : rows) moved.push_back({static_cast<int16_t>(p.x + 3 * f), static_cast<int16_t>(p.y - f)});
                 Frame(s, RGB(0, 0, 128), moved, look);
             }
         }},
        {"frames in another colour, then a frame copied twice and drawn on after",
         [&](const Surfaces& s, auto& look) {
             Frame(s, RGB(0, 0, 128), {{5, 7}, {-3, 1}}, look);
             Frame(s, RGB(0, 128, 0), {{6, 7}, {-2, 1}, {30, 25}}, look);
             Frame(s, RGB(0, 128, 0), {{-1, -1}}, look);
             // The frame ends on two rows off the edge; the first row's copy back is still
             // owed where the second did not copy, from pixels the second drew over.
             Frame(s, RGB(0, 128, 0), {{6, 7}, {-4, 24}, {-8, 25}}, look);
             Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
             // Nothing has changed the back buffer since the frame's own copy, so this second one
             // must leave the window as it was.
             Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
             Row(s, 10, 10, look);
             // The copied square spans columns and rows 2 to 21, so it just contains the row at
             // (10, 10), whose last column is 21.
             Copy(s.window, 2, 2, s.back, 2, 2, 20, 20);
         }},
        {"the back buffer, the scratch and the window read and drawn in the middle of frames",
         [&](const Surfaces& s, auto& look) {
             Frame(s, RGB(0, 0, 128), {{5, 7}, {-4, 2}}, look);
             WholeFill(s.back, RGB(0, 0, 128));
             Row(s, 6, 8, look);
             Row(s, -3, 3, look);
             Copy(s.other, 1, 1, s.back, 0, 0, 30, 20);  // the back buffer read by a copy
             Row(s, 20, 20, look);
             Fill(s.window, 0, 0, 7, 7, RGB(255, 255, 0));  // the window drawn on its own
             Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
             WholeFill(s.back, RGB(0, 0, 128));
             Row(s, -2, 4, look);
             Copy(s.other, 20, 10, s.scratch, 0, 0, 16, 16);  // the scratch read with a debt owed
             Row(s, 7, 9, look);
             Fill(s.back, 3, 3, 9, 9, RGB(255, 0, 255));  // drawn on with draws held
             Row(s, 5, 5, look);
             Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         }},
        {"rows off the edge one after another, more than are owed at once, then the scratch read",
         [&](const Surfaces& s, auto& look) {
             WholeFill(s.back, RGB(0, 0, 128));
             // The left edge cuts off one more column each time, until at k = 11 a single column
             // is left. That row starts at 25, so it also loses its last line at the bottom.
             for (int k = 1; k <= 11; ++k) Row(s, -k, (k * 7) % 26, look);
             Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
             Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         }},
        {"more rows than are held at once, never looked at until the end",
         [&](const Surfaces& s, auto& look) {
             WholeFill(s.back, RGB(0, 0, 128));
             // Positions run from -4 to 31 across and from -3 to 28 down, so rows are cut at all
             // four edges. The eager run still looks after each step; only the other run goes
             // through to the end unobserved.
             for (int k = 0; k < 1100; ++k) Row(s, (k * 13) % 36 - 4, (k * 7) % 32 - 3, look);
             Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         }},
        {"a whole fill between a row's steps, and a row whose copy back is the whole back buffer",
         [&](const Surfaces& s, auto& look) {
             Frame(s, RGB(0, 0, 128), {{5, 7}}, look);
             Copy(s.scratch, 0, 0, s.back, 4, 6);
             Mask(s.scratch);
             // The scratch holds pixels from before this fill, including part of the row the frame
             // drew at (5, 7). Reading the background again after the fill would lose them.
             WholeFill(s.back, RGB(0, 0, 128));
             Color(s.scratch);
             Copy(s.back, 4, 6, s.scratch, 0, 0);
             Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
             WholeFill(s.back, RGB(0, 0, 128));
             Row(s, -3, -2, look);
             Row(s, 0, 0, look);
             Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         }},
    };
    for (const Scenario& sc : scenarios) {
        std::vector<COLORREF> result[2];
        // Pass 0 leaves look idle and pass 1 makes it read, so result[0] comes from the held-back
        // drawing and result[1] is the reference.
        for (int eager = 0; eager < 2; ++eager) {
            // Both passes must start from the same state, so the masked-draw state is reset before
            // the surfaces are made.
            plat::gdi::masked::Reset();
            Surfaces s = Make();
            std::function<void()> look = [&] {
                if (!eager) return;
                for (HDC dc : {s.back, s.scratch, s.other, s.window}) Px(dc, 0, 0);
            };
            sc.run(s, look);
            // This order fixes what a reported index means: other is 0 to 1199, scratch 1200 to
            // 1455, window 1456 to 2655 and back 2656 to 3855.
            for (HDC dc : {s.other, s.scratch, s.window, s.back}) {
                std::vector<COLORREF> p = Pixels(dc, dc == s.scratch ? 16 : 40, dc == s.scratch ? 16 : 30);
                result[eager].insert(result[eager].end(), p.begin(), p.end());
            }
            // Comparing the name pointers is enough, because sc refers to an element of this same
            // vector. Equal pixels alone would not show that the in-place path ran, so the
            // compiled masks are counted too.
            if (!eager && sc.name == scenarios.front().name) {
                EXPECT_EQ(plat::gdi::masked::CompiledMasks(), 1u) << "the row was not drawn in place";
            }
        }
        // The search below bounds its index by result[0] alone, so the sizes must match first.
        ASSERT_EQ(result[0].size(), result[1].size());
        size_t first = 0;
        while (first < result[0].size() && result[0][first] == result[1][first]) ++first;
        EXPECT_EQ(first, result[0].size()) << sc.name << ": pixel " << first << " differs";
    }
}

TEST_F(MaskedDraw, MaskRowsCompileToRunsOfTheirKind) {
    const uint32_t W = 0x00FFFFFF, G = 0x00808080;
    const uint32_t m[] = {W, W, 0, 0, G, G, W, 0, W, W};
    // Pixels 0, 1, 8 and 9 pair white with black and yield no run. Pixels 2, 3 and 7 have a black
    // mask, so the colour replaces the destination. Pixels 4 to 6 need the destination and form
    // one run, though their masks differ.
    const uint32_t c[] = {0, 0, 5, 6, 0, 7, 3, 1, 0, 0};
    // A run covers at least one pixel, so ten entries are enough for ten pixels however they are
    // divided.
    plat::gdi::masked::MaskRun runs[10];
    ASSERT_EQ(plat::gdi::masked::CompileMaskRow(m, c, 10, runs), 3);
    struct Expected {
        int start, length;
        bool opaque;
    };
    // A white mask over a non-black colour still changes the pixel: a mixed run.
    const Expected want[] = {{2, 2, true}, {4, 3, false}, {7, 1, true}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i].start, want[i].start) << i;
        EXPECT_EQ(runs[i].length, want[i].length) << i;
        EXPECT_EQ(runs[i].opaque, want[i].opaque) << i;
    }
}

}  // namespace
