// Fills, frames, pixels, lines, polygons, rectangles and icons, pixel by pixel, in MM_TEXT
// and through an anisotropic mapping like the spin arrows' 15 x 15 drawing space.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;
using Rows = std::vector<std::string>;

// The three colours must stay distinct, since Pic tells background, outline and fill apart by
// colour alone.
constexpr COLORREF kBg = RGB(0, 0, 128), kInk = RGB(255, 255, 0), kFill = RGB(255, 0, 0);

class GdiShapesTest : public GdiTest {
protected:
    // Returns a background-filled surface with a one-pixel pen and a fill brush in contrasting
    // colours. Tests that want no outline select the null pen over it afterwards.
    HDC Canvas(int w, int h) {
        HDC dc = MemoryDC(w, h, kBg);
        HPEN pen = CreatePen(PS_SOLID, 1, kInk);
        objects_.push_back(pen);
        SelectObject(dc, pen);
        SelectObject(dc, Brush(kFill));
        return dc;
    }
    // The size is that of the area to read, not of the bitmap, so a test can look at just the top
    // left corner.
    static Rows Pic(HDC dc, int w, int h) {
        return Picture(dc, w, h, {{kBg, '.'}, {kInk, '#'}, {kFill, 'o'}});
    }
};

TEST_F(GdiShapesTest, FillRectLeavesTheRightAndBottomEdgesOut) {
    HDC dc = Canvas(5, 4);
    RECT r{1, 1, 4, 3};
    EXPECT_EQ(FillRect(dc, &r, Brush(kInk)), 1);
    EXPECT_EQ(Pic(dc, 5, 4), (Rows{".....", ".###.", ".###.", "....."}));
    // Left 3 is beyond right 1 and top 3 beyond bottom 1. The call still reports success, and its
    // different colour would show in the picture below if anything were drawn.
    RECT empty{3, 3, 1, 1};
    EXPECT_EQ(FillRect(dc, &empty, Brush(kFill)), 1);  // an inside-out rectangle fills nothing
    // The null brush also counts as success and leaves the earlier fill in place.
    EXPECT_EQ(FillRect(dc, &r, GetStockObject(NULL_BRUSH)), 1);
    EXPECT_EQ(Pic(dc, 5, 4), (Rows{".....", ".###.", ".###.", "....."}));
}

TEST_F(GdiShapesTest, FrameRectDrawsOnePixelInsideTheRectangle) {
    HDC dc = Canvas(6, 5);
    // With right and bottom exclusive, the frame runs over columns 0 to 4 and rows 1 to 4. It is
    // drawn with the brush passed in, not with the selected pen.
    RECT r{0, 1, 5, 5};
    FrameRect(dc, &r, Brush(kInk));
    EXPECT_EQ(Pic(dc, 6, 5), (Rows{"......", "#####.", "#...#.", "#...#.", "#####."}));
}

TEST_F(GdiShapesTest, PixelsOutsideTheBitmapAreRefused) {
    HDC dc = Canvas(3, 3);
    EXPECT_EQ(SetPixel(dc, 2, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(1, 2, 3));
    // Column 3 is the first one outside a width of 3. The returned value has its top byte set, so
    // it cannot be mistaken for an RGB colour.
    EXPECT_EQ(SetPixel(dc, 3, 0, RGB(1, 2, 3)), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, -1, 0, RGB(1, 2, 3)), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 0, 3), 0xFFFFFFFFu);
}

TEST_F(GdiShapesTest, LinesLeaveOutTheirLastPixel) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        Rows expect;
    };
    // The omitted pixel is the end of the line, not its right or lower side: "left" leaves out
    // column 0, where it stops. In "shallow" y is x / 3 rounded to nearest, so x = 2 gives 0.67
    // and already falls on row 1.
    const Case cases[] = {
        {"right", 0, 1, 4, 1, {".....", "####.", ".....", "....."}},
        {"left", 4, 1, 0, 1, {".....", ".####", ".....", "....."}},
        {"down", 2, 0, 2, 3, {"..#..", "..#..", "..#..", "....."}},
        {"diagonal", 0, 0, 3, 3, {"#....", ".#...", "..#..", "....."}},
        {"up and left", 4, 3, 1, 0, {".....", "..#..", "...#.", "....#"}},
        {"shallow", 0, 0, 6, 2, {"##.....", "..###..", ".....#.", "......."}},
        {"a single point draws nothing", 2, 2, 2, 2, {".....", ".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas width follows the expected picture, because the shallow case needs seven
        // columns where the others use five.
        const int w = static_cast<int>(c.expect[0].size());
        HDC dc = Canvas(w, 4);
        MoveTo(dc, c.x0, c.y0);
        EXPECT_TRUE(LineTo(dc, c.x1, c.y1));
        EXPECT_EQ(Pic(dc, w, 4), c.expect);
        // The pen stops where the line ended.
        EXPECT_EQ(MoveTo(dc, 0, 0), static_cast<DWORD>(MAKELONG(c.x1, c.y1)));
    }
}

TEST_F(GdiShapesTest, TheNullPenMovesWithoutDrawingAndADottedPenSkipsEveryOtherPixel) {
    HDC dc = Canvas(8, 2);
    SelectObject(dc, GetStockObject(NULL_PEN));
    MoveTo(dc, 0, 0);
    // The end at x = 8 is outside the canvas, but as the last pixel is left out, a visible pen
    // would cover exactly columns 0 to 7.
    LineTo(dc, 8, 0);
    HPEN dot = CreatePen(PS_DOT, 1, kInk);
    objects_.push_back(dot);
    SelectObject(dc, dot);
    MoveTo(dc, 0, 1);
    LineTo(dc, 8, 1);
    EXPECT_EQ(Pic(dc, 8, 2), (Rows{"........", "#.#.#.#."}));
}

TEST_F(GdiShapesTest, WithoutAPenPolygonsFillThePixelsWhoseCentresAreInside) {
    struct Case {
        const char* name;
        std::vector<POINT> points;
        Rows expect;
    };
    // In the corner triangle a pixel is inside when (x + 0.5) + (y + 0.5) < 4, that is x + y < 3.
    // Row 0 therefore gets three pixels, row 1 two and row 2 one.
    const Case cases[] = {
        {"corner triangle", {{0, 0}, {4, 0}, {0, 4}}, {"ooo...", "oo....", "o.....", "......", "......"}},
        // The alternate rule leaves the crossing's two halves filled, nothing else.
        {"bow tie", {{0, 0}, {6, 4}, {6, 0}, {0, 4}}, {"o....o.", "oo..oo.", "oo..oo.", "o....o.", "......."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = static_cast<int>(c.expect[0].size()), h = static_cast<int>(c.expect.size());
        HDC dc = Canvas(w, h);
        SelectObject(dc, GetStockObject(NULL_PEN));
        // The point lists do not repeat their first point; Polygon closes the shape itself.
        EXPECT_TRUE(Polygon(dc, c.points.data(), static_cast<int16_t>(c.points.size())));
        EXPECT_EQ(Pic(dc, w, h), c.expect);
    }
    HDC dc = Canvas(2, 2);
    const POINT triangle[] = {{0, 0}, {4, 0}, {0, 4}};
    // One point encloses no area and is refused, as is a null point list even with a valid count.
    EXPECT_FALSE(Polygon(dc, triangle, 1));
    EXPECT_FALSE(Polygon(dc, nullptr, 3));
}

// The fill reaches every outline pixel from inside and never passes one, whatever the
// slopes: steep and shallow edges, pointed and flat ends, concave and crossing outlines.
TEST_F(GdiShapesTest, WithAPenTheFillMeetsTheOutlineExactly) {
    struct Case {
        const char* name;
        std::vector<POINT> points;
        Rows expect;
    };
    // Unlike a single line, the closed outline includes its corners, since the pixel one edge
    // leaves out is where the next begins. The corner triangle's top row is thus five pixels wide
    // here, against three without a pen.
    const Case cases[] = {
        {"corner triangle", {{0, 0}, {4, 0}, {0, 4}}, {"#####.", "#oo#..", "#o#...", "##....", "#....."}},
        {"up arrow",
         {{7, 1}, {3, 5}, {11, 5}},
         {".............", ".......#.....", "......#o#....", ".....#ooo#...", "....#ooooo#..", "...#########.",
          "............."}},
        {"down arrow",
         {{7, 5}, {3, 1}, {11, 1}},
         {".............", "...#########.", "....#ooooo#..", ".....#ooo#...", "......#o#....", ".......#.....",
          "............."}},
        {"shallow",
         {{0, 0}, {11, 2}, {0, 5}},
         {"###.........", "#oo######...", "#oooooooo###", "#ooooo####..", "#o####......", "##.........."}},
        {"steep",
         {{2, 0}, {4, 9}, {0, 9}},
         {"..#..", "..#..", "..#..", ".#o#.", ".#o#.", ".#o#.", ".#o#.", "#ooo#", "#ooo#", "#####"}},
        {"concave arrow head",
         {{0, 0}, {9, 4}, {0, 8}, {4, 4}},
         {"##........", ".###......", "..#o##....", "...#oo##..", "....#ooo##", "...#oo##..", "..#o##....",
          ".###......", "##........"}},
        {"notched top",
         {{0, 0}, {4, 4}, {8, 0}, {8, 6}, {0, 6}},
         {"#.......#", "##.....##", "#o#...#o#", "#oo#.#oo#", "#ooo#ooo#", "#ooooooo#", "#########"}},
        {"bow tie",
         {{0, 0}, {8, 6}, {8, 0}, {0, 6}},
         {"#.......#", "##.....##", "#o##.##o#", "#ooo#ooo#", "#oo#.#oo#", "###...###", "#.......#"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = static_cast<int>(c.expect[0].size()), h = static_cast<int>(c.expect.size());
        HDC dc = Canvas(w, h);
        EXPECT_TRUE(Polygon(dc, c.points.data(), static_cast<int16_t>(c.points.size())));
        EXPECT_EQ(Pic(dc, w, h), c.expect);
    }
}

TEST_F(GdiShapesTest, RectangleOutlinesInsideItsBoundsAndShrinksWithoutAPen) {
    HDC dc = Canvas(6, 5);
    // The bounds exclude column 5 and row 4, so the outline lies on columns 0 and 4 and rows 0 and
    // 3, with the fill between.
    EXPECT_TRUE(Rectangle(dc, 0, 0, 5, 4));
    EXPECT_EQ(Pic(dc, 6, 5), (Rows{"#####.", "#ooo#.", "#ooo#.", "#####.", "......"}));
    HDC bare = Canvas(6, 5);
    SelectObject(bare, GetStockObject(NULL_PEN));
    // Without a pen the same bounds give a 4 x 3 fill: the last column and row, where the outline
    // would have been, stay empty.
    EXPECT_TRUE(Rectangle(bare, 0, 0, 5, 4));
    EXPECT_EQ(Pic(bare, 6, 5), (Rows{"oooo..", "oooo..", "oooo..", "......", "......"}));
}

TEST_F(GdiShapesTest, AnisotropicMappingScalesAndRoundsToTheNearestPixel) {
    // The spin arrows' drawing space: logical 15 x 15 onto a 15 x 23 client area at (2, 1).
    HDC dc = Canvas(20, 26);
    // The mode is set before the extents, because they have no effect in MM_TEXT. The call returns
    // the previous mode.
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    SetViewportOrg(dc, 2, 1);
    // With the window extent of 15 x 15 below, device x is 2 + x and device y is 1 + y * 23 / 15,
    // rounded.
    SetViewportExt(dc, 15, 23);
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, 15, 15);
    MoveTo(dc, 0, 7);
    LineTo(dc, 15, 7);
    // y 7 -> 7 * 23 / 15 = 10.7, drawn on device row 1 + 11.
    for (int x = 2; x < 17; ++x) EXPECT_EQ(Px(dc, x, 12), kInk) << x;
    EXPECT_EQ(Px(dc, 17, 12), kBg);
    // Row 11 is where the line would land if 10.7 were cut down to 10, so this tells rounding from
    // truncation.
    EXPECT_EQ(Px(dc, 2, 11), kBg);

    const POINT up[] = {{7, 1}, {3, 5}, {11, 5}};
    Polygon(dc, up, 3);
    // Corners at device (9, 3), (5, 9) and (13, 9): outline at the apex and along the base,
    // fill inside, nothing beside.
    EXPECT_EQ(Px(dc, 9, 3), kInk);
    EXPECT_EQ(Px(dc, 5, 9), kInk);
    EXPECT_EQ(Px(dc, 12, 9), kInk);
    EXPECT_EQ(Px(dc, 9, 7), kFill);
    EXPECT_EQ(Px(dc, 5, 4), kBg);
    EXPECT_EQ(Px(dc, 9, 10), kBg);

    // FillRect goes through the same mapping.
    RECT r{0, 0, 15, 15};
    // The corners map to device (2, 1) and (17, 24). Since the far edges are exclusive, the last
    // filled pixel is (16, 23), and the checks below sit on either side of that limit.
    FillRect(dc, &r, Brush(kFill));
    EXPECT_EQ(Px(dc, 2, 1), kFill);
    EXPECT_EQ(Px(dc, 16, 23), kFill);
    EXPECT_EQ(Px(dc, 17, 23), kBg);
    EXPECT_EQ(Px(dc, 16, 24), kBg);
}

TEST_F(GdiShapesTest, ExtentsOnlyCountInTheAnisotropicMode) {
    HDC dc = Canvas(8, 8);
    SetWindowExt(dc, 1, 1);
    SetViewportExt(dc, 4, 4);  // ignored in MM_TEXT
    // The origin still applies in MM_TEXT. The 2 x 1 rectangle moves to (1, 1) but keeps its size;
    // scaled by the extents it would be 8 x 4.
    SetViewportOrg(dc, 1, 1);
    RECT r{0, 0, 2, 1};
    FillRect(dc, &r, Brush(kInk));
    EXPECT_EQ(Pic(dc, 4, 3), (Rows{"....", ".##.", "...."}));
    EXPECT_EQ(SetWindowExt(dc, 0, 5), 0u);  // a zero extent is refused
}

TEST_F(GdiShapesTest, DrawIconAppliesTheMaskThenTheColour) {
    // Mask 1 keeps the screen; colour 0 there leaves it alone, colour white inverts it.
    const uint32_t white = 0xFFFFFF, red = 0xFF0000;
    // The arguments are width, height, six colours and six mask bits, both row by row. Each pixel
    // becomes (screen AND mask) XOR colour, so red with mask 0 gives plain red and black with mask
    // 1 changes nothing.
    HICON icon = plat::gdi::CreateIconObject({3, 2, {red, 0, white, 0, red, 0}, {0, 1, 1, 1, 0, 1}});
    ASSERT_NE(icon, 0);
    HDC dc = Canvas(5, 3);
    EXPECT_TRUE(DrawIcon(dc, 1, 1, icon));
    EXPECT_EQ(Px(dc, 1, 1), kFill);
    EXPECT_EQ(Px(dc, 2, 1), kBg);
    // Navy (0, 0, 128) XOR white is (255, 255, 127).
    EXPECT_EQ(Px(dc, 3, 1), RGB(255, 255, 127));  // inverted navy
    EXPECT_EQ(Px(dc, 2, 2), kFill);
    EXPECT_EQ(Px(dc, 0, 1), kBg);
    // With the left column cut off, icon pixel (1, 1), which is red with mask 0, lands on (0, 2).
    EXPECT_TRUE(DrawIcon(dc, -1, 1, icon));  // clipped, not refused
    EXPECT_EQ(Px(dc, 0, 2), kFill);
    plat::gdi::DestroyIconObject(icon);
    // The handle is no longer valid once the icon is destroyed, so drawing with it must fail.
    EXPECT_FALSE(DrawIcon(dc, 0, 0, icon));
}

}  // namespace
