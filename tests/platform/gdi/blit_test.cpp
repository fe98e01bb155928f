// BitBlt geometry: clipping to the source and the destination (negative positions,
// partial overlap), copies within one surface in every direction, and window DCs.
#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;

// Checks where BitBlt puts pixels, on small memory surfaces and through window DCs. Most memory
// tests use a source whose pixels all differ, work out for each destination pixel which source
// pixel belongs there, and compare the whole surface. The window tests draw through a DC whose
// target is a fake window lying somewhere within a shared surface, then look at that surface and
// at the damage reported to the window.
constexpr int kSize = 8;
// Differs from every Tag colour, whose blue part is 99, so an unwritten pixel cannot pass for a
// copied one.
constexpr COLORREF kBlank = RGB(0, 0, 0);

// A distinct colour for every pixel of a source, so that any misplaced pixel shows.
COLORREF Tag(int x, int y) { return RGB(16 + x * 20, 16 + y * 20, 99); }

class GdiBlitTest : public GdiTest {
protected:
    HDC Tagged() {
        HDC dc = MemoryDC(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                SetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), Tag(x, y));
        return dc;
    }
};

// x, y, w and h are the destination rectangle; sx and sy are the source position that lands on its
// top left corner.
struct ClipCase {
    const char* name;
    int x, y, w, h, sx, sy;
};

TEST_F(GdiBlitTest, PixelsOutsideEitherSideAreDropped) {
    const ClipCase cases[] = {
        {"inside", 2, 1, 4, 3, 1, 2},
        {"destination off the top left", -3, -2, 6, 6, 0, 0},
        {"destination off the bottom right", 5, 6, 6, 6, 0, 0},
        {"source off the top left", 0, 0, 5, 5, -2, -3},
        {"source off the bottom right", 1, 1, 6, 6, 4, 5},
        {"both off", -2, 3, 12, 12, -1, -4},
        {"larger than both", -20, -20, 100, 100, -20, -20},
        {"entirely outside the source", 0, 0, 4, 4, 8, 0},
        {"entirely outside the destination", -4, 0, 4, 4, 0, 0},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        HDC src = Tagged();
        HDC dst = MemoryDC(kSize, kSize, kBlank);
        // The call must succeed even when clipping leaves nothing to copy, as in the two cases
        // that lie entirely outside.
        ASSERT_TRUE(BitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, SRCCOPY));
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // The source pixel for this destination pixel. With destination (0, 0) and source
                // (-2, -3), pixel (2, 3) takes source (0, 0), while (1, 3) would need column -1
                // and stays blank.
                const int fx = x - c.x + c.sx, fy = y - c.y + c.sy;
                const bool inBlit = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const bool inSource = fx >= 0 && fx < kSize && fy >= 0 && fy < kSize;
                EXPECT_EQ(Px(dst, x, y), inBlit && inSource ? Tag(fx, fy) : kBlank) << x << "," << y;
            }
        }
    }
}

// A new bitmap is black, and a copy onto it skips the source's black rows; it must still
// end holding the source exactly, and once drawn on, black rows are copied like any other.
TEST_F(GdiBlitTest, ACopyOntoANewBitmapHoldsTheSourceAndLaterCopiesDoToo) {
    HDC src = MemoryDC(kSize, kSize, kBlank);
    // Sets one pixel in rows 0, 3 and 6. The rows between stay black, and row 7 is filled
    // completely below, so the source mixes empty, sparse and full rows.
    for (int y = 0; y < kSize; y += 3) SetPixel(src, static_cast<int16_t>(y), static_cast<int16_t>(y), Tag(y, y));
    Fill(src, 0, 7, kSize, 8, Tag(0, 7));
    // Built by hand and not filled, because the bitmap must be one that nothing has drawn on yet.
    // The handles go into the fixture's lists next to those of its own.
    HDC dst = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(dst, kSize, kSize);
    dcs_.push_back(dst);
    objects_.push_back(bitmap);
    SelectObject(dst, bitmap);
    // Shifted right by one: column 0 of the destination gets nothing and stays black, and the last
    // source column falls off.
    ASSERT_TRUE(BitBlt(dst, 1, 0, kSize, kSize, src, 0, 0, SRCCOPY));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) EXPECT_EQ(Px(dst, x, y), x ? Px(src, x - 1, y) : kBlank) << x << "," << y;

    // The bitmap now holds drawing, so this black source must overwrite it; skipping black rows
    // here would leave the old pixels.
    HDC black = MemoryDC(kSize, kSize, kBlank);
    ASSERT_TRUE(BitBlt(dst, 0, 0, kSize, kSize, black, 0, 0, SRCCOPY));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) EXPECT_EQ(Px(dst, x, y), kBlank) << x << "," << y;
}

// Source and destination overlap on one surface. With a shift of one to the right, copying left to
// right pixel by pixel would read column 3 after it had been overwritten, so the source must be
// read as it was before the call.
TEST_F(GdiBlitTest, CopiesWithinOneSurfaceReadBeforeWriting) {
    struct Shift {
        int dx, dy;
    };
    for (DWORD rop : {SRCCOPY, SRCINVERT}) {
        for (Shift s : {Shift{1, 0}, Shift{-1, 0}, Shift{0, 1}, Shift{0, -1}, Shift{2, 3}, Shift{-3, -2}}) {
            SCOPED_TRACE(testing::Message()
                         << "rop " << std::hex << rop << std::dec << " shift " << s.dx << "," << s.dy);
            HDC dc = Tagged();
            // Move the middle 4x4 block by the shift, overlapping itself.
            ASSERT_TRUE(BitBlt(dc, 2 + s.dx, 2 + s.dy, 4, 4, dc, 2, 2, rop));
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    // Traces the pixel back by the shift. Large shifts also push part of the block
                    // off the surface: by (2, 3) its last row would be row 8, which does not
                    // exist.
                    const int fx = x - s.dx, fy = y - s.dy;
                    const bool moved = fx >= 2 && fx < 6 && fy >= 2 && fy < 6;
                    COLORREF expect = Tag(x, y);
                    if (moved) expect = rop == SRCCOPY ? Tag(fx, fy) : (Tag(fx, fy) ^ Tag(x, y));
                    EXPECT_EQ(Px(dc, x, y), expect) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(GdiBlitTest, OriginsMoveBothSidesOfACopy) {
    HDC src = Tagged();
    HDC dst = MemoryDC(kSize, kSize, kBlank);
    SetWindowOrg(src, 2, 1);    // logical (0, 0) of the source is its device (-2, -1)
    SetViewportOrg(dst, 3, 3);  // logical (0, 0) of the destination is its device (3, 3)
    // Source (4, 4) less the window origin (2, 1) is device (2, 3), and destination (0, 0) becomes
    // (3, 3), hence the expected Tag(2, 3) there.
    ASSERT_TRUE(BitBlt(dst, 0, 0, 2, 2, src, 4, 4, SRCCOPY));
    EXPECT_EQ(Px(dst, 3, 3), Tag(2, 3));
    EXPECT_EQ(Px(dst, 4, 4), Tag(3, 4));
    EXPECT_EQ(Px(dst, 5, 5), kBlank);
}

TEST_F(GdiBlitTest, AScalingMappingOnOneSideIsRefused) {
    HDC src = Tagged();
    HDC dst = MemoryDC(kSize, kSize, kBlank);
    // The mode comes first because the fixed mapping modes ignore the extents. The extents then
    // make one logical unit two pixels, on the destination only.
    SetMapMode(dst, MM_ANISOTROPIC);
    SetWindowExt(dst, 1, 1);
    SetViewportExt(dst, 2, 2);
    EXPECT_FALSE(BitBlt(dst, 0, 0, 2, 2, src, 0, 0, SRCCOPY));
    EXPECT_EQ(Px(dst, 0, 0), kBlank);
}

TEST_F(GdiBlitTest, AnOperationWithSourceNeedsALiveSourceDC) {
    HDC dst = MemoryDC(2, 2, kBlank);
    // A handle that was valid once and is deleted now, as opposed to the plain 0 tried first. Both
    // must make an operation that reads a source fail.
    HDC gone = CreateCompatibleDC(0);
    DeleteDC(gone);
    EXPECT_FALSE(BitBlt(dst, 0, 0, 2, 2, 0, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dst, 0, 0, 2, 2, gone, 0, 0, SRCAND));
    // Without a source the destination-only operations still work.
    EXPECT_TRUE(BitBlt(dst, 0, 0, 2, 2, 0, 0, 0, WHITENESS));
    EXPECT_EQ(Px(dst, 1, 1), RGB(255, 255, 255));
}

using gdi_test::FakeWindow;
using GdiWindowDcTest = gdi_test::WindowTest;

// The fake window's visible part is 10 by 6 pixels with its corner at (5, 4) on the surface. A
// fill far larger than that must stop at its edges: (14, 9) is the last pixel inside and (15, 9)
// the first outside.
TEST_F(GdiWindowDcTest, DrawingLandsInTheVisiblePartAndIsReportedAsDamage) {
    HDC dc = plat::gdi::CreateWindowDC(FakeWindow::kHwnd, true);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(plat::gdi::WindowOfDC(dc), FakeWindow::kHwnd);
    RECT all{-50, -50, 100, 100};
    EXPECT_EQ(FillRect(dc, &all, Brush(RGB(255, 0, 0))), 1);
    EXPECT_EQ(surface_.At(5, 4), 0xFF0000u);
    EXPECT_EQ(surface_.At(14, 9), 0xFF0000u);
    EXPECT_EQ(surface_.At(15, 9), 0u);
    EXPECT_EQ(surface_.At(4, 4), 0u);
    ASSERT_EQ(FakeWindow::damage.size(), 1u);
    // The damage is the clipped area in surface coordinates, not the rectangle that was asked for.
    EXPECT_EQ(FakeWindow::damage[0], (plat::IRect{5, 4, 15, 10}));

    // A copy from a memory DC goes through the same resolution.
    HDC mem = MemoryDC(2, 2, RGB(0, 0, 255));
    EXPECT_TRUE(BitBlt(dc, 1, 1, 2, 2, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(surface_.At(6, 5), 0x0000FFu);
    EXPECT_EQ(FakeWindow::damage.back(), (plat::IRect{6, 5, 8, 7}));
    DeleteDC(dc);
}

// A window DC must not remember where its window was. After the origin moves to 10 the same
// logical point lands at (10, 4), and once the window is gone drawing fails without touching the
// surface.
TEST_F(GdiWindowDcTest, TheTargetIsLookedUpAfreshForEveryCall) {
    HDC dc = plat::gdi::CreateWindowDC(FakeWindow::kHwnd, true);
    SetPixel(dc, 0, 0, RGB(255, 255, 255));
    FakeWindow::originX = 10;  // the window moved within its surface
    SetPixel(dc, 0, 0, RGB(0, 255, 0));
    EXPECT_EQ(surface_.At(5, 4), 0xFFFFFFu);
    EXPECT_EQ(surface_.At(10, 4), 0x00FF00u);
    FakeWindow::alive = false;  // the window is gone
    EXPECT_EQ(SetPixel(dc, 1, 1, RGB(1, 2, 3)), 0xFFFFFFFFu);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 4, 4, WHITENESS));
    EXPECT_EQ(surface_.At(11, 5), 0u);
    DeleteDC(dc);
}

TEST_F(GdiWindowDcTest, AnExtraClipLimitsDrawingAndIsSavedWithTheState) {
    HDC dc = plat::gdi::CreateWindowDC(FakeWindow::kHwnd, true);
    // Saved before the clip is set, so that restoring this level takes the clip away again.
    int level = SaveDC(dc);
    plat::gdi::SetWindowDCClip(dc, {2, 2, 4, 3});
    EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, WHITENESS));
    EXPECT_EQ(surface_.At(7, 6), 0xFFFFFFu);
    EXPECT_EQ(surface_.At(9, 6), 0u);
    // The clip is in window coordinates: (2, 2, 4, 3) moved by the origin (5, 4) is (7, 6, 9, 7)
    // on the surface, which leaves (9, 6) just outside.
    EXPECT_EQ(FakeWindow::damage.back(), (plat::IRect{7, 6, 9, 7}));
    RestoreDC(dc, static_cast<int16_t>(level));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, WHITENESS));
    EXPECT_EQ(surface_.At(9, 6), 0xFFFFFFu);
    DeleteDC(dc);
}

}  // namespace
