// The masked draw deferred and drawn in place: whatever sequence of copies and DIB steps
// runs, the back buffer, the scratch surface and any other surface end exactly as they do
// when the pixel gate is eager and every step is drawn the plain way at once. Each
// scenario is a test of its own.

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/mask_runs.h"
#include "platform/gdi/pixel_gate.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using namespace gdi_test;

constexpr int kW = 12, kH = 6;  // the sheet: a kW x kH mask over a kW x kH colour half

struct Surfaces {
    HDC back, scratch, other, window;  // the window covers all of its 40 x 30 surface
};

class DeferredDraw;

struct Scenario {
    const char* name;
    std::function<void(DeferredDraw&, const Surfaces&)> run;
};

class DeferredDraw : public WindowTest {
public:
    using WindowTest::Fill;

    void SetUp() override {
        WindowTest::SetUp();
        header_ = IndexHeader(kW, 2 * kH);
        // Mask: white, black and a grey that is neither; colour: black and colours, some of
        // them under white mask pixels, so all three kinds of run occur.
        bits_.resize(static_cast<size_t>(kW) * 2 * kH);
        uint32_t seed = 12345;
        for (int row = 0; row < 2 * kH; ++row)
            for (int x = 0; x < kW; ++x) {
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
        for (int i = 0; i < 8; ++i)
            Fill(s.back, i * 5, 0, i * 5 + 5, 30, RGB(30 * i, 255 - 20 * i, (i * 77) & 255));
        Fill(s.back, 0, 12, 40, 15, RGB(200, 10, 90));
        SelectPalette(s.scratch, palette_, FALSE);
        return s;
    }

    void Mask(HDC dc, int x = 0, int y = 0) { Draw(dc, x, y, kH, SRCAND); }
    void Color(HDC dc, int x = 0, int y = 0) { Draw(dc, x, y, 0, SRCPAINT); }
    void Draw(HDC dc, int x, int y, int srcY, DWORD rop) {
        StretchDIBits(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), kW, kH, 0, static_cast<int16_t>(srcY), kW,
                      kH, bits_.data(), header_.Info(), DIB_PAL_COLORS, rop);
    }
    static void Copy(HDC to, int x, int y, HDC from, int fx, int fy, int w = kW, int h = kH) {
        BitBlt(to, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h),
               from, static_cast<int16_t>(fx), static_cast<int16_t>(fy), SRCCOPY);
    }
    // The whole row drawn as the saver draws it.
    void Row(const Surfaces& s, int x, int y) {
        Copy(s.scratch, 0, 0, s.back, x, y);
        Mask(s.scratch);
        Color(s.scratch);
        Copy(s.back, x, y, s.scratch, 0, 0);
    }

    // A row in a second pose: the halves swapped, so its mask compiles to other runs.
    void OtherRow(const Surfaces& s, int x, int y) {
        Copy(s.scratch, 0, 0, s.back, x, y);
        Draw(s.scratch, 0, 0, 0, SRCAND);
        Draw(s.scratch, 0, 0, kH, SRCPAINT);
        Copy(s.back, x, y, s.scratch, 0, 0);
    }

    // A frame as the saver composes one above 50 rows: the whole back buffer filled, the
    // rows drawn, the whole back buffer copied to the window.
    void Frame(const Surfaces& s, COLORREF background, const std::vector<POINT>& rows) {
        WholeFill(s.back, background);
        for (const POINT& p : rows) Row(s, p.x, p.y);
        Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
    }
    static void WholeFill(HDC dc, COLORREF color) { Fill(dc, 0, 0, 40, 30, color); }
    // A frame as the saver composes one with 50 rows or fewer: each row's old place
    // erased, the rows drawn at their new places, and each old and new place copied to the
    // window.
    void SmallFrame(const Surfaces& s, COLORREF background, const std::vector<POINT>& from,
                    const std::vector<POINT>& to) {
        for (const POINT& p : from) Fill(s.back, p.x, p.y, p.x + kW, p.y + kH, background);
        for (const POINT& p : to) Row(s, p.x, p.y);
        for (const std::vector<POINT>* places : {&from, &to})
            for (const POINT& p : *places) Copy(s.window, p.x, p.y, s.back, p.x, p.y);
    }

    static std::vector<COLORREF> Pixels(HDC dc, int w, int h) {
        std::vector<COLORREF> v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) v.push_back(Px(dc, x, y));
        return v;
    }

    // Every surface's pixels after the scenario, drawn deferred or eager.
    std::vector<COLORREF> Run(const Scenario& sc, bool eager) {
        plat::gdi::PixelGate::Reset();
        plat::gdi::PixelGate::SetEager(eager);
        Surfaces s = Make();
        sc.run(*this, s);
        std::vector<COLORREF> result;
        for (HDC dc : {s.other, s.scratch, s.window, s.back}) {
            std::vector<COLORREF> p = Pixels(dc, dc == s.scratch ? 16 : 40, dc == s.scratch ? 16 : 30);
            result.insert(result.end(), p.begin(), p.end());
        }
        plat::gdi::PixelGate::SetEager(false);
        return result;
    }

protected:
    PalHeader header_;
    std::vector<uint8_t> bits_;
    HPALETTE palette_ = 0;
};

const Scenario kScenarios[] = {
    {"one row", [](DeferredDraw& t, const Surfaces& s) { t.Row(s, 5, 7); }},
    {"off the top left", [](DeferredDraw& t, const Surfaces& s) { t.Row(s, -4, -3); }},
    {"off the bottom right", [](DeferredDraw& t, const Surfaces& s) { t.Row(s, 33, 27); }},
    {"rows overlapping, then a copy out and a fill",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Row(s, 5, 7);
         t.Row(s, 8, 9);
         t.Row(s, 8, 9);
         t.Copy(s.other, 0, 0, s.back, 0, 0, 40, 30);
         t.Fill(s.back, 0, 0, 40, 30, RGB(0, 0, 90));
     }},
    {"the back buffer changes in the middle",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Copy(s.scratch, 0, 0, s.back, 5, 7);
         t.Mask(s.scratch);
         t.Fill(s.back, 6, 8, 9, 20, RGB(0, 255, 0));
         t.Color(s.scratch);
         t.Copy(s.back, 5, 7, s.scratch, 0, 0);
     }},
    {"copied back elsewhere, and to another surface",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Copy(s.scratch, 0, 0, s.back, 5, 7);
         t.Mask(s.scratch);
         t.Color(s.scratch);
         t.Copy(s.back, 9, 2, s.scratch, 0, 0);
         t.Copy(s.other, 3, 3, s.scratch, 0, 0);
     }},
    {"colour before mask, a third step, a narrower copy back",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Copy(s.scratch, 0, 0, s.back, 5, 7);
         t.Color(s.scratch);
         t.Mask(s.scratch);
         t.Copy(s.back, 5, 7, s.scratch, 0, 0);
         t.Copy(s.scratch, 0, 0, s.back, 1, 1);
         t.Mask(s.scratch);
         t.Color(s.scratch);
         t.Mask(s.scratch, 2, 1);
         t.Copy(s.back, 1, 1, s.scratch, 0, 0, kW - 3, kH);
     }},
    {"steps with no copy before them, covered and not",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Mask(s.scratch);
         t.Color(s.scratch);
         t.Copy(s.scratch, 0, 0, s.back, 3, 3);
         t.Copy(s.back, 20, 5, s.scratch, 0, 0);
         t.Mask(s.scratch, 2, 2);
         t.Copy(s.scratch, 0, 0, s.back, 1, 1, 4, 4);
         t.Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
     }},
    {"the scratch partly refilled, then drawn on",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Row(s, 5, 7);
         t.Copy(s.scratch, 2, 2, s.back, 20, 20, 4, 4);
         t.Color(s.scratch, 1, 1);
         t.Copy(s.back, 10, 10, s.scratch, 0, 0, 16, 16);
     }},
    {"a row off the edge, then copies over all, part and none of the scratch surface\'s write-back",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Row(s, -4, -3);
         t.Row(s, 6, 4);
         t.Row(s, -5, 2);
         t.Row(s, 31, 27);
         t.Row(s, -3, -2);
         t.Copy(s.scratch, 2, 1, s.back, 20, 20, 11, 6);
         t.Mask(s.scratch, 1, 0);
         t.Row(s, -6, 26);
         t.Copy(s.scratch, 13, 13, s.back, 0, 0, 3, 3);
     }},
    {"a row off the edge, then a copy over just what it copied back",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Row(s, -4, -3);
         t.Copy(s.scratch, 4, 3, s.back, 20, 20, 8, 3);
     }},
    {"frames of rows on and off the edges, overlapping",
     [](DeferredDraw& t, const Surfaces& s) {
         const std::vector<POINT> rows = {{5, 7}, {-4, 20}, {8, 9}, {33, 27}, {31, 2}, {-6, 26}, {14, 13}};
         for (int f = 0; f < 4; ++f) {
             std::vector<POINT> moved;
             for (const POINT& p : rows) moved.push_back({static_cast<int16_t>(p.x + 3 * f), static_cast<int16_t>(p.y - f)});
             t.Frame(s, RGB(0, 0, 128), moved);
         }
     }},
    // The whole copy's rectangles built each in pixels of its own: tile runs of different
    // widths in one band, a row across tile rows whose runs differ, a row in a run of its own.
    {"frames whose changed tiles make runs of several widths, rows across them",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Frame(s, RGB(0, 0, 128), {{2, 1}, {29, 5}, {14, 20}});
         t.Frame(s, RGB(0, 0, 128), {{3, 2}, {30, 6}});
         t.Frame(s, RGB(0, 0, 128), {{20, 4}, {1, 9}, {28, 22}, {33, 14}});
     }},
    {"frames in another colour, then a frame copied twice and drawn on after",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Frame(s, RGB(0, 0, 128), {{5, 7}, {-3, 1}});
         t.Frame(s, RGB(0, 128, 0), {{6, 7}, {-2, 1}, {30, 25}});
         t.Frame(s, RGB(0, 128, 0), {{-1, -1}});
         // The frame ends on two rows off the edge; the first row's write-back is still
         // pending where the second did not copy, from pixels the second drew over.
         t.Frame(s, RGB(0, 128, 0), {{6, 7}, {-4, 24}, {-8, 25}});
         t.Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         t.Row(s, 10, 10);
         t.Copy(s.window, 2, 2, s.back, 2, 2, 20, 20);
     }},
    {"the back buffer, the scratch and the window read and drawn in the middle of frames",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Frame(s, RGB(0, 0, 128), {{5, 7}, {-4, 2}});
         t.WholeFill(s.back, RGB(0, 0, 128));
         t.Row(s, 6, 8);
         t.Row(s, -3, 3);
         t.Copy(s.other, 1, 1, s.back, 0, 0, 30, 20);  // the back buffer read by a copy
         t.Row(s, 20, 20);
         t.Fill(s.window, 0, 0, 7, 7, RGB(255, 255, 0));  // the window drawn on its own
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         t.WholeFill(s.back, RGB(0, 0, 128));
         t.Row(s, -2, 4);
         t.Copy(s.other, 20, 10, s.scratch, 0, 0, 16, 16);  // the scratch read with a write-back pending
         t.Row(s, 7, 9);
         t.Fill(s.back, 3, 3, 9, 9, RGB(255, 0, 255));  // drawn on with draws deferred
         t.Row(s, 5, 5);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
     }},
    {"rows off the edge one after another, more write-backs than are kept, then the scratch read",
     [](DeferredDraw& t, const Surfaces& s) {
         t.WholeFill(s.back, RGB(0, 0, 128));
         for (int k = 1; k <= 40; ++k) t.Row(s, -1 - k % 11, (k * 7) % 26 - k % 3);
         t.Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
     }},
    {"rows cut off at either side in turn, each copy over part of the last write-back, the scratch read",
     [](DeferredDraw& t, const Surfaces& s) {
         t.WholeFill(s.back, RGB(0, 0, 128));
         for (int k = 0; k < 40; ++k) {
             const int x = k % 2 ? -1 - k % 9 : 40 - kW + 1 + k % 7, y = (k * 5) % 32 - 3;
             t.Row(s, x, y);
             if (k == 17) t.Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
         }
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         t.Copy(s.other, 20, 10, s.scratch, 0, 0, 16, 16);
         t.Frame(s, RGB(0, 0, 128), {{-3, 4}, {31, 5}, {-2, -2}});
         t.Copy(s.other, 0, 14, s.scratch, 0, 0, 16, 16);
     }},
    {"rows along the edges in two poses in turn, the scratch read on the way and at the end",
     [](DeferredDraw& t, const Surfaces& s) {
         t.WholeFill(s.back, RGB(0, 0, 128));
         int oldX = 0, oldY = 0;
         for (int k = 0; k < 48; ++k) {
             // Three rows at a time in one pose: along the top, down the left side, into a corner.
             const int x = k < 20 ? 2 + k : k < 36 ? -5 : -5 + (k - 36) % 4;
             const int y = k < 20 ? -3 : k < 36 ? k - 20 : -2 - k % 3;
             t.Fill(s.back, oldX, oldY, oldX + kW, oldY + kH, RGB(0, 0, 128));
             if ((k / 3) % 2)
                 t.OtherRow(s, x, y);
             else
                 t.Row(s, x, y);
             t.Copy(s.window, oldX, oldY, s.back, oldX, oldY);
             t.Copy(s.window, x, y, s.back, x, y);
             oldX = x;
             oldY = y;
             if (k == 22) t.Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
         }
         t.Copy(s.other, 20, 10, s.scratch, 0, 0, 16, 16);
     }},
    {"rows wholly off the back buffer one after another, then rows on it, the scratch read",
     [](DeferredDraw& t, const Surfaces& s) {
         t.WholeFill(s.back, RGB(0, 0, 128));
         t.Row(s, -20, 3);
         t.Row(s, 45, 40);
         t.Row(s, 5, -10);
         t.Row(s, 5, 7);
         t.Row(s, -20, 3);
         t.Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
         t.Row(s, 50, 3);
         t.Row(s, -3, 25);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         t.Copy(s.other, 20, 0, s.scratch, 0, 0, 16, 16);
     }},
    {"more rows than are deferred at once, never read until the end",
     [](DeferredDraw& t, const Surfaces& s) {
         t.WholeFill(s.back, RGB(0, 0, 128));
         for (int k = 0; k < 1100; ++k) t.Row(s, (k * 13) % 36 - 4, (k * 7) % 32 - 3);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
     }},
    {"a whole fill between a row's steps, and a row whose copy back is the whole back buffer",
     [](DeferredDraw& t, const Surfaces& s) {
         t.Frame(s, RGB(0, 0, 128), {{5, 7}});
         t.Copy(s.scratch, 0, 0, s.back, 4, 6);
         t.Mask(s.scratch);
         t.WholeFill(s.back, RGB(0, 0, 128));
         t.Color(s.scratch);
         t.Copy(s.back, 4, 6, s.scratch, 0, 0);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         t.WholeFill(s.back, RGB(0, 0, 128));
         t.Row(s, -3, -2);
         t.Row(s, 0, 0);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
     }},
    {"frames of 50 rows and fewer, on and off the edges and overlapping, after one whole fill",
     [](DeferredDraw& t, const Surfaces& s) {
         std::vector<POINT> rows = {{5, 7}, {-4, 20}, {8, 9}, {33, 27}, {31, -2}};
         t.WholeFill(s.back, RGB(0, 0, 128));
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         for (int f = 0; f < 5; ++f) {
             std::vector<POINT> moved;
             for (const POINT& p : rows) moved.push_back({static_cast<int16_t>(p.x + 2), static_cast<int16_t>(p.y + f % 3 - 1)});
             t.SmallFrame(s, RGB(0, 0, 128), rows, moved);
             rows = moved;
         }
         t.Copy(s.other, 0, 0, s.back, 0, 0, 40, 30);
     }},
    {"erased in another colour, in part, and twice over the same draw",
     [](DeferredDraw& t, const Surfaces& s) {
         t.WholeFill(s.back, RGB(0, 0, 128));
         t.Row(s, 5, 7);
         t.Row(s, 9, 9);
         t.Fill(s.back, 7, 8, 12, 30, RGB(0, 0, 128));   // over both draws in part
         t.Fill(s.back, 0, 0, 6, 6, RGB(200, 0, 0));     // another colour
         t.Copy(s.window, 3, 3, s.back, 3, 3, 30, 20);
         t.Fill(s.back, 5, 7, 5 + kW, 7 + kH, RGB(0, 0, 128));  // all of the first draw
         t.Fill(s.back, 5, 7, 5 + kW, 7 + kH, RGB(0, 0, 128));
         t.Row(s, 2, 3);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         t.Copy(s.window, 10, 10, s.back, 0, 0, 20, 15);  // copied to another place
         t.Copy(s.other, 0, 0, s.back, 0, 0, 40, 30);
     }},
    {"the back buffer erased under a pending write-back over two draws, then the scratch read in part and whole",
     [](DeferredDraw& t, const Surfaces& s) {
         t.WholeFill(s.back, RGB(0, 0, 128));
         t.Row(s, 5, 7);
         t.Row(s, 9, 9);  // its write-back reads the first draw too
         t.Copy(s.window, 5, 7, s.back, 5, 7, kW + 4, kH + 2);
         t.Fill(s.back, 9, 9, 9 + kW, 9 + kH, RGB(0, 0, 128));  // the source changes
         t.Fill(s.back, 0, 0, 40, 30, RGB(0, 200, 0));
         t.Copy(s.scratch, 0, 0, s.back, 20, 20, 5, 3);  // over part of the write-back
         t.Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
         t.Row(s, 3, 4);
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         t.Fill(s.back, 3, 4, 3 + kW, 4 + kH, RGB(0, 200, 0));
         t.Row(s, 30, 26);  // cut off by the edge: the next copy covers only part
         t.Copy(s.window, 0, 0, s.back, 0, 0, 40, 30);
         t.Fill(s.back, 30, 26, 40, 30, RGB(9, 9, 9));
         t.Copy(s.other, 20, 10, s.scratch, 0, 0, 16, 16);
     }},
};

void PrintTo(const Scenario& sc, std::ostream* os) { *os << '"' << sc.name << '"'; }

std::string TestName(const testing::TestParamInfo<Scenario>& info) {
    std::string name;
    bool upper = true;
    for (const char* p = info.param.name; *p; ++p) {
        if (!std::isalnum(static_cast<unsigned char>(*p))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
        upper = false;
    }
    return name;
}

class DeferredDrawScenario : public DeferredDraw, public testing::WithParamInterface<Scenario> {};

TEST_P(DeferredDrawScenario, EverySurfaceEndsAsTheEagerStepsLeaveIt) {
    const std::vector<COLORREF> deferred = Run(GetParam(), false), eager = Run(GetParam(), true);
    ASSERT_EQ(deferred.size(), eager.size());
    size_t first = 0;
    while (first < deferred.size() && deferred[first] == eager[first]) ++first;
    EXPECT_EQ(first, deferred.size()) << "pixel " << first << " differs";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DeferredDrawScenario, testing::ValuesIn(kScenarios), TestName);

TEST_F(DeferredDraw, ARowIsDrawnInPlaceFromItsCompiledRuns) {
    Run(kScenarios[0], false);
    EXPECT_EQ(plat::gdi::CompiledMaskCount(), 1u) << "the row was not drawn in place";
    Run(kScenarios[0], true);
    EXPECT_EQ(plat::gdi::CompiledMaskCount(), 0u) << "the eager gate deferred the row";
}

// The saver's sheets are drawn through their compiled runs: a row drawn, settled in part
// and off the edges, and frames of rows read no sheet pixel from an XRGB image of it, so
// none is made (a 280 x 150 sheet would take 164 KB as one). Drawn the plain way, the sheet
// is made whole once and kept.
TEST_F(DeferredDraw, TheSheetIsNotMadeWholeForRowsDrawnFromTheirRuns) {
    const std::vector<POINT> rows = {{5, 7}, {-4, -3}, {33, 27}, {-20, 3}, {45, 40}, {20, 24}};
    const Scenario frames{"frames", [&](DeferredDraw& t, const Surfaces& s) {
                              for (int f = 0; f < 3; ++f) {
                                  t.Frame(s, RGB(0, 0, 128), rows);
                                  t.SmallFrame(s, RGB(0, 0, 128), rows, {{7, 8}, {-2, 26}});
                                  t.Copy(s.other, 0, 0, s.scratch, 0, 0, 16, 16);
                              }
                          }};
    plat::gdi::ResetDibCache();
    Run(frames, false);
    EXPECT_EQ(plat::gdi::WholeDibImages(), 0u);
    plat::gdi::ResetDibCache();
    Run(frames, true);
    EXPECT_EQ(plat::gdi::WholeDibImages(), 1u);
}

TEST(MaskRuns, MaskRowsCompileToRunsOfTheirKind) {
    const uint32_t W = 0x00FFFFFF, G = 0x00808080;
    constexpr int kWidth = 40;
    // Runs eight or more transparent pixels apart stay apart; closer ones join as one mixed
    // run, which leaves the transparent pixels between them as they were.
    uint32_t m[kWidth], c[kWidth];
    for (int x = 0; x < kWidth; ++x) m[x] = W, c[x] = 0;
    m[2] = m[3] = 0, c[2] = 5, c[3] = 6;  // opaque
    m[12] = m[13] = G, c[13] = 7;         // mixed, 8 transparent pixels after the first
    m[14] = 0, c[14] = 1;                 // opaque, right after it: joined
    c[17] = 3;                            // a white mask over a colour still changes the pixel
    m[30] = 0;                            // opaque black, 12 pixels on
    plat::gdi::MaskRun runs[kWidth];
    ASSERT_EQ(plat::gdi::CompileMaskRow(m, c, kWidth, runs), 3);
    struct Expected {
        int start, length;
        bool opaque;
    };
    const Expected want[] = {{2, 2, true}, {12, 6, false}, {30, 1, true}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i].start, want[i].start) << i;
        EXPECT_EQ(runs[i].length, want[i].length) << i;
        EXPECT_EQ(runs[i].opaque, want[i].opaque) << i;
    }
    // Drawn over the runs, the row is what the mask and colour give pixel by pixel.
    uint32_t d[kWidth], expected[kWidth];
    for (int x = 0; x < kWidth; ++x) d[x] = 0x00102030u + static_cast<uint32_t>(x), expected[x] = (d[x] & m[x]) | c[x];
    plat::gdi::DrawMaskedRow(d, m, c, runs, 3, 0, kWidth);
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(d[x], expected[x]) << "pixel " << x;
}

// `pixels` as a 32-bit DIB's image.
std::shared_ptr<const plat::gdi::DibImage> TrueColorDib(const plat::Surface& pixels) {
    const int w = pixels.Width(), h = pixels.Height();
    BITMAPINFO info{};
    info.bmiHeader = {40, w, h, 1, 32, 0, static_cast<DWORD>(w * h * 4), 0, 0, 0, 0};
    std::vector<uint32_t> bits(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) std::copy_n(pixels.Row(y), w, bits.begin() + static_cast<ptrdiff_t>(h - 1 - y) * w);
    plat::gdi::DibFormat fmt;
    if (!plat::gdi::ParseDib(&info, DIB_RGB_COLORS, fmt)) return nullptr;
    return plat::gdi::DibImage::Make(&info, fmt, bits.data(), DIB_RGB_COLORS, nullptr);
}

// Every row kernel draws a compiled mask as (d & m) | c pixel by pixel does: masks of
// several widths (narrower than a step, no multiple of one, a sprite's), each drawn whole
// and clipped at either side (at many columns, so that the edges fall before, inside and
// after runs of either kind, cutting fewer or more than eight of their pixels), to a few
// columns, and to some of its rows, over a destination of varied pixels.
TEST(MaskRuns, EveryKernelDrawsACompiledMaskAsItsPixelsGive) {
    const uint32_t kKeep = 0x00FFFFFF;
    constexpr int kRows = 6;
    struct Case {
        int width, lo, hi, top = 0, bottom = kRows;  // some of the rows too, as a band draws them
    };
    const Case cases[] = {{5, 0, 5},        {5, 1, 4},          {13, 0, 13},         {13, 3, 13},
                          {13, 0, 9},       {40, 0, 40},        {40, 7, 33},         {280, 0, 280},
                          {280, 1, 279},    {280, 100, 101},    {280, 0, 280, 2, 5}, {40, 0, 40, 5, 6},
                          {13, 3, 13, 1, 4},  {40, 12, 20},       {40, 3, 9},          {280, 37, 280},
                          {280, 0, 203},      {280, 141, 280, 1, 4}, {280, 0, 66, 3, 6}, {40, 21, 40},
                          {40, 0, 19},        {40, 5, 40},        {40, 0, 30}};
    const plat::gdi::MaskKernel kernels[] = {plat::gdi::MaskKernel::kPlain, plat::gdi::MaskKernel::kAvx2};
    for (const Case& c : cases) {
        plat::Surface maskPixels(c.width, kRows), colorPixels(c.width, kRows);
        // Opaque, mixed and transparent stretches of every length, and lone pixels; no pixel
        // has its top byte set, as none a surface holds does.
        uint32_t seed = 12345u + static_cast<uint32_t>(c.width);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < c.width; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Odd rows change kind every few pixels; even rows hold stretches of up to 23,
                // runs of either kind longer than two vector steps among them.
                const int span = y % 2 ? 1 + static_cast<int>((seed >> 28) % 4) : 9 + 7 * (y % 3);
                const int kind = ((x / span) + y) % 3;
                maskPixels.Row(y)[x] = kind == 0 ? 0u : kind == 1 ? kKeep : (seed >> 8) & 0x00F0F0F0u;
                colorPixels.Row(y)[x] = kind == 1 ? (x % 11 == 0 ? 0x00000042u : 0u) : (seed >> 4) & 0x000F0F0Fu;
            }
        const auto mask = TrueColorDib(maskPixels), color = TrueColorDib(colorPixels);
        ASSERT_TRUE(mask && color);
        std::vector<uint32_t> maskLine(static_cast<size_t>(c.width)), colorLine(maskLine.size());
        plat::gdi::ResetCompiledMasks();
        const auto compiled = plat::gdi::CompileMask(mask, {0, 0, c.width, kRows}, color, 0, 0);
        std::vector<uint32_t> expected(static_cast<size_t>(c.width) * kRows), start(expected.size());
        for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint32_t>(i * 2654435761u) & kKeep;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < c.width; ++x) {
                const size_t i = static_cast<size_t>(y) * c.width + x;
                expected[i] = x >= c.lo && x < c.hi && y >= c.top && y < c.bottom
                                  ? (start[i] & mask->Row(y, maskLine.data())[x]) | color->Row(y, colorLine.data())[x]
                                  : start[i];
            }
        for (const plat::gdi::MaskKernel kernel : kernels) {
            if (!plat::gdi::UseMaskKernel(kernel)) continue;  // this processor cannot run it
            std::vector<uint32_t> d = start;
            plat::gdi::DrawCompiledMask(d.data() + static_cast<ptrdiff_t>(c.top) * c.width + c.lo, c.width, *compiled,
                                        {c.lo, c.top, c.hi, c.bottom}, 0, 0);
            size_t first = 0;
            while (first < d.size() && d[first] == expected[first]) ++first;
            EXPECT_EQ(first, d.size()) << "kernel " << static_cast<int>(kernel) << ", width " << c.width << " ["
                                       << c.lo << ", " << c.hi << ") rows [" << c.top << ", " << c.bottom
                                       << "): pixel " << first << " differs";
        }
        plat::gdi::UseMaskKernel(plat::gdi::MaskKernel::kBest);
    }
    plat::gdi::ResetCompiledMasks();
}

// Rows streamed as one list, whatever was looked up before: every pixel of every row lands
// (rows of a few pixels, rows starting off a cache line, an empty row among them, lists
// shorter and longer than the look-ahead), and nothing beside them is written.
TEST(StreamRows, EveryRowLandsWhateverWasLookedUp) {
    constexpr int kStride = 300, kRows = 9;
    const size_t lookedUps[] = {0, 2, plat::gdi::kStreamAhead, 100};
    const size_t counts[] = {0, 1, 3, kRows};
    std::vector<uint32_t> src(static_cast<size_t>(kStride) * kRows);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    for (const size_t count : counts)
        for (const size_t lookedUp : lookedUps) {
            std::vector<uint32_t> dst(src.size(), 0x00ABCDEF), expected = dst;
            std::vector<plat::gdi::StreamedRow> rows;
            for (int y = 0; y < static_cast<int>(count); ++y) {
                const int left = (y * 7) % 40, n = y == 1 ? 0 : 3 + (y * 61) % 250;
                const size_t at = static_cast<size_t>(y) * kStride + static_cast<size_t>(left);
                rows.push_back({dst.data() + at, src.data() + at, n});
                std::copy_n(src.begin() + static_cast<ptrdiff_t>(at), n, expected.begin() + static_cast<ptrdiff_t>(at));
            }
            plat::gdi::LookUpStreamedRows(rows.data(), std::min(lookedUp, rows.size()));
            plat::gdi::StreamRows(rows.data(), rows.size(), lookedUp);
            plat::gdi::StreamFence();
            EXPECT_EQ(dst, expected) << count << " rows, " << lookedUp << " looked up before";
        }
}

}  // namespace
