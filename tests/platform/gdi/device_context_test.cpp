// Device contexts and the object table: saved states, selection, deletion rules, stale
// handles, stock objects, fault injection and live counts.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;

// Checks the drawing layer through its return values: selecting an object or setting an origin
// hands back what was there before, so the tests use the same calls both to change a context and
// to read its state. Most checks turn on who still holds a handle, since an object selected in a
// context, or kept in one of its saved states, refuses deletion. Live counts then show whether
// refused or finished work left anything behind.
class GdiDcTest : public GdiTest {};

TEST_F(GdiDcTest, RestoreDCBringsBackEveryPartOfTheState) {
    HDC dc = MemoryDC(20, 20, RGB(0, 0, 0));
    HBRUSH red = Brush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    objects_.push_back(pen);
    HBITMAP other = CreateCompatibleBitmap(dc, 3, 3);
    objects_.push_back(other);
    // SelectObject returns the bitmap it replaces, so selecting the other one and going straight
    // back is how the test learns the handle of the context's own bitmap. The context is on that
    // bitmap again before the state is saved.
    const HGDIOBJ firstBitmap = SelectObject(dc, other);
    SelectObject(dc, firstBitmap);

    // The state saved here is the untouched default one. Everything changed from here to the
    // restore must be undone by it.
    ASSERT_EQ(SaveDC(dc), 1);
    SelectObject(dc, red);
    SelectObject(dc, pen);
    SelectObject(dc, other);
    plat::gdi::TextState* changed = plat::gdi::GetTextState(dc);
    changed->textColor = RGB(1, 2, 3);
    changed->bkColor = RGB(4, 5, 6);
    changed->bkMode = TRANSPARENT;
    // The mapping mode comes before the extents because GDI ignores extents set under a fixed mode
    // such as MM_TEXT.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 10, 10);
    SetViewportExt(dc, 20, 20);
    SetViewportOrg(dc, 3, 4);
    MoveTo(dc, 7, 8);

    // A negative level counts back from the newest save, so -1 is the state saved last, here level
    // 1.
    ASSERT_TRUE(RestoreDC(dc, -1));
    // The bitmap, brush and pen are back: drawing lands in the first bitmap, white, black.
    EXPECT_EQ(SelectObject(dc, firstBitmap), firstBitmap);
    // Selecting the expected object and getting the same handle back proves it was already
    // current, and changes nothing.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    const plat::gdi::TextState* text = plat::gdi::GetTextState(dc);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textColor, RGB(0, 0, 0));
    EXPECT_EQ(text->bkColor, RGB(255, 255, 255));
    EXPECT_EQ(text->bkMode, OPAQUE);
    // These setters return the previous value. Positions come back packed with x in the low word,
    // so a leftover viewport origin of (3, 4) would show as 0x00040003 instead of 0.
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetViewportOrg(dc, 0, 0), 0u);
    EXPECT_EQ(MoveTo(dc, 0, 0), 0u);
    // The objects are no longer selected anywhere, so they can go.
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiDcTest, SavedLevelsNestAndAPositiveLevelDropsTheOnesAfterIt) {
    HDC dc = MemoryDC(4, 4);
    EXPECT_EQ(SaveDC(dc), 1);
    plat::gdi::GetTextState(dc)->textColor = RGB(1, 0, 0);
    EXPECT_EQ(SaveDC(dc), 2);
    // Each save captures the colour set before it: level 1 holds black, level 2 holds red 1 and
    // level 3 holds red 2. Red 3 is set after the last save, so no level holds it.
    plat::gdi::GetTextState(dc)->textColor = RGB(2, 0, 0);
    EXPECT_EQ(SaveDC(dc), 3);
    plat::gdi::GetTextState(dc)->textColor = RGB(3, 0, 0);

    // Restoring level 2 brings back red 1, the colour when that level was saved, and discards
    // levels 2 and 3 together. Only level 1 is left for the -1 below.
    EXPECT_TRUE(RestoreDC(dc, 2));
    EXPECT_EQ(plat::gdi::GetTextState(dc)->textColor, RGB(1, 0, 0));
    EXPECT_FALSE(RestoreDC(dc, 2));  // level 2 itself is gone now
    // Levels are numbered from 1, so 0 names none.
    EXPECT_FALSE(RestoreDC(dc, 0));
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(plat::gdi::GetTextState(dc)->textColor, RGB(0, 0, 0));
    EXPECT_FALSE(RestoreDC(dc, -1));
    // With the stack empty, numbering starts at 1 again.
    EXPECT_EQ(SaveDC(dc), 1);
}

TEST_F(GdiDcTest, SelectObjectReturnsThePreviousObjectOfItsKind) {
    HDC dc = CreateCompatibleDC(0);
    dcs_.push_back(dc);
    HBRUSH brush = Brush(RGB(9, 9, 9));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);

    // A fresh memory DC holds a shared 1x1 stock bitmap.
    HBITMAP bmp = CreateCompatibleBitmap(dc, 5, 2);
    objects_.push_back(bmp);
    const HGDIOBJ initial = SelectObject(dc, bmp);
    ASSERT_NE(initial, 0);
    EXPECT_TRUE(DeleteObject(initial));  // stock: a no-op
    EXPECT_EQ(SelectObject(dc, initial), bmp);
    // A width of 1 rather than 5 shows that the stock bitmap is really back in place, and still
    // usable after the delete call that reported success.
    EXPECT_EQ(plat::gdi::SurfaceOfDC(dc)->Width(), 1);

    HPALETTE def = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectObject(dc, def), 0);  // palettes go through SelectPalette
    // The default palette was already current in the fresh context, so it comes back as the
    // previous one.
    EXPECT_EQ(SelectPalette(dc, def, FALSE), def);
    EXPECT_EQ(SelectObject(dc, 0x1234), 0);
    EXPECT_EQ(SelectObject(dc, dc), 0);  // a DC handle is not an object
}

TEST_F(GdiDcTest, ABitmapLivesInOneMemoryDCAndCannotBeDeletedThere) {
    HDC a = CreateCompatibleDC(0);
    HDC b = CreateCompatibleDC(0);
    dcs_.push_back(a);
    dcs_.push_back(b);
    HBITMAP bmp = CreateCompatibleBitmap(a, 4, 4);
    const HGDIOBJ initial = SelectObject(a, bmp);
    // The refusal returns 0 and leaves the bitmap with the first context, which is why the
    // deletion below fails too.
    EXPECT_EQ(SelectObject(b, bmp), 0);
    EXPECT_FALSE(DeleteObject(bmp));
    SelectObject(a, initial);
    // A nonzero result is the bitmap the second context held before, so the selection worked once
    // the first context let go.
    EXPECT_NE(SelectObject(b, bmp), 0);
    // Deleting the DC releases what it held.
    DeleteDC(b);
    // The deleted context was pushed last, so this takes exactly its dead handle off the list and
    // leaves the first context's there.
    dcs_.pop_back();
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_FALSE(DeleteObject(bmp));
}

TEST_F(GdiDcTest, AnObjectHeldOnlyByASavedStateStaysUntilRestored) {
    HDC dc = MemoryDC(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    HGDIOBJ old = SelectObject(dc, brush);
    SaveDC(dc);
    // From here the brush is held by the saved state alone, not by the current one.
    SelectObject(dc, old);
    EXPECT_FALSE(DeleteObject(brush));
    RestoreDC(dc, -1);
    // The restore made the brush current again, so it has to be swapped out once more before it
    // can be deleted.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiDcTest, StaleAndForeignHandlesAreRefused) {
    HDC dc = MemoryDC(4, 4, RGB(0, 0, 0));
    HDC gone = CreateCompatibleDC(0);
    ASSERT_TRUE(DeleteDC(gone));
    // Red on a black surface, so that a fill wrongly accepting this handle would show in the pixel
    // read at the end.
    HBRUSH deadBrush = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_TRUE(DeleteObject(deadBrush));
    RECT r{0, 0, 4, 4};

    EXPECT_FALSE(DeleteDC(gone));
    EXPECT_EQ(SaveDC(gone), 0);
    EXPECT_EQ(FillRect(gone, &r, GetStockObject(WHITE_BRUSH)), 0);
    EXPECT_FALSE(PatBlt(gone, 0, 0, 1, 1, WHITENESS));
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, gone, 0, 0, SRCCOPY));
    // GDI's invalid colour value, which no RGB colour equals because its top byte is set.
    EXPECT_EQ(GetPixel(gone, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SelectObject(gone, GetStockObject(BLACK_BRUSH)), 0);
    EXPECT_EQ(CreateCompatibleDC(gone), 0);
    EXPECT_EQ(CreateCompatibleBitmap(gone, 2, 2), 0);
    EXPECT_EQ(plat::gdi::GetTextState(gone), nullptr);

    EXPECT_FALSE(DeleteObject(deadBrush));
    EXPECT_EQ(FillRect(dc, &r, deadBrush), 0);
    EXPECT_EQ(SelectObject(dc, deadBrush), 0);
    EXPECT_EQ(FillRect(dc, &r, dc), 0);  // a DC is no brush
    EXPECT_EQ(Px(dc, 0, 0), RGB(0, 0, 0));
}

TEST_F(GdiDcTest, StockObjectsAreSharedNeverCountedAndNeverDeleted) {
    const size_t before = plat::gdi::LiveObjectCount();
    for (int16_t i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                      BLACK_PEN, NULL_PEN, DEFAULT_PALETTE}) {
        HGDIOBJ o = GetStockObject(i);
        ASSERT_NE(o, 0) << i;
        EXPECT_EQ(GetStockObject(i), o);
        // Deletion reports success without doing anything; the next check gets the same handle
        // again.
        EXPECT_TRUE(DeleteObject(o));
        EXPECT_EQ(GetStockObject(i), o);
    }
    // The stock numbering has a gap at 9, between the pens and the fonts.
    EXPECT_EQ(GetStockObject(9), 0);
    // Brushes made to live as long as the process behave the same, and outlive a reset.
    HBRUSH system = plat::gdi::CreateStockBrush(RGB(192, 192, 192));
    EXPECT_TRUE(DeleteObject(system));
    plat::gdi::ResetForTests();
    // The count matches the one taken at the start, so neither the stock objects nor the brush
    // made above was ever added to it.
    EXPECT_EQ(plat::gdi::LiveObjectCount(), before);
    HDC grey = MemoryDC(1, 1);
    RECT one{0, 0, 1, 1};
    EXPECT_EQ(FillRect(grey, &one, system), 1);
    EXPECT_EQ(Px(grey, 0, 0), RGB(192, 192, 192));
    HDC dc = MemoryDC(2, 1);
    RECT r{0, 0, 2, 1};
    FillRect(dc, &r, GetStockObject(GRAY_BRUSH));
    EXPECT_EQ(Px(dc, 1, 0), RGB(128, 128, 128));
}

TEST_F(GdiDcTest, LiveCountsReturnToZeroAfterTeardown) {
    EXPECT_EQ(plat::gdi::LiveObjectCount(), 0u);
    EXPECT_EQ(plat::gdi::LiveDCCount(), 0u);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 8, 8);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
    PALETTEENTRY e{1, 2, 3, 0};
    LOGPALETTE lp{0x300, 1, {e}};
    HPALETTE pal = CreatePalette(&lp);
    HICON icon = plat::gdi::CreateIconObject({1, 1, {0}, {1}});
    HDC window = plat::gdi::CreateWindowDC(0x55, true);
    HGDIOBJ oldBitmap = SelectObject(dc, bmp);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HPALETTE oldPal = SelectPalette(dc, pal, FALSE);
    // The four are the bitmap, brush, pen and palette. Contexts and icons have counts of their
    // own, and the window context counts beside the memory one.
    EXPECT_EQ(plat::gdi::LiveObjectCount(), 4u);
    EXPECT_EQ(plat::gdi::LiveDCCount(), 2u);
    EXPECT_EQ(plat::gdi::LiveIconCount(), 1u);

    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectPalette(dc, oldPal, FALSE);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteDC(window));
    for (HGDIOBJ o : {HGDIOBJ(bmp), HGDIOBJ(brush), HGDIOBJ(pen), HGDIOBJ(pal)}) EXPECT_TRUE(DeleteObject(o));
    plat::gdi::DestroyIconObject(icon);
    EXPECT_EQ(plat::gdi::GetIconImage(icon), nullptr);
    EXPECT_EQ(plat::gdi::LiveObjectCount(), 0u);
    EXPECT_EQ(plat::gdi::LiveDCCount(), 0u);
    EXPECT_EQ(plat::gdi::LiveIconCount(), 0u);
}

TEST_F(GdiDcTest, InjectedFaultsFailTheirCreationCalls) {
    PALETTEENTRY e{1, 2, 3, 0};
    LOGPALETTE lp{0x300, 1, {e}};
    struct Case {
        plat::Fault fault;
        std::function<HANDLE()> make;
    };
    // HANDLE is the common return type that lets one loop run creators of different kinds. The
    // palette case captures its description by reference, so that must outlive this table.
    const Case cases[] = {
        {plat::Fault::CreateBrush, [] { return CreateSolidBrush(RGB(1, 1, 1)); }},
        {plat::Fault::CreateBitmap, [] { return CreateCompatibleBitmap(0, 4, 4); }},
        {plat::Fault::CreateDC, [] { return CreateCompatibleDC(0); }},
        {plat::Fault::CreatePalette, [&lp] { return CreatePalette(&lp); }},
    };
    for (const Case& c : cases) {
        plat::InjectFault(c.fault, 1, 1);  // the second call fails, the rest succeed
        // Declarators in one declaration are evaluated from left to right, so `second` is certain
        // to be the call that meets the fault.
        HANDLE first = c.make(), second = c.make(), third = c.make();
        EXPECT_NE(first, 0);
        EXPECT_EQ(second, 0);
        EXPECT_NE(third, 0);
        for (HANDLE h : {first, third}) {
            // DeleteDC returns false for a handle that is not a context, so the same loop cleans
            // up contexts and objects alike.
            if (!DeleteDC(h)) DeleteObject(h);
        }
    }
    EXPECT_EQ(plat::gdi::LiveObjectCount(), 0u);
    EXPECT_EQ(plat::gdi::LiveDCCount(), 0u);
}

TEST_F(GdiDcTest, CreationRejectsWhatItCannotMake) {
    // The palette version must be 0x300, and the next one has the right version but no entries.
    LOGPALETTE wrongVersion{0x200, 1, {{0, 0, 0, 0}}};
    LOGPALETTE empty{0x300, 0, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&wrongVersion), 0);
    EXPECT_EQ(CreatePalette(&empty), 0);
    EXPECT_EQ(CreatePalette(nullptr), 0);
    EXPECT_EQ(CreatePen(4, 1, 0), 0);  // a dash style this layer does not draw
    EXPECT_EQ(CreateCompatibleBitmap(0, -1, 4), 0);
    // 32767 x 32767 x 4 is 4,294,705,156 bytes, just under 2^32, so the size would still fit an
    // unsigned 32-bit count; it has to be refused for being too large, not for wrapping round.
    EXPECT_EQ(CreateCompatibleBitmap(0, 32767, 32767), 0);  // four gigabytes
    // Zero by zero is accepted, unlike a negative size, and yields a real handle that must be
    // deleted.
    HBITMAP tiny = CreateCompatibleBitmap(0, 0, 0);
    ASSERT_NE(tiny, 0);
    objects_.push_back(tiny);
    // A 2 x 2 icon needs four entries in each list, and the first has only three.
    EXPECT_EQ(plat::gdi::CreateIconObject({2, 2, {0, 0, 0}, {0, 0, 0, 0}}), 0);
    // The one live object is the empty bitmap, so no refused call left a partly made object
    // behind.
    EXPECT_EQ(plat::gdi::LiveObjectCount(), 1u);
}

TEST_F(GdiDcTest, TextDrawingTargetFoldsTheOriginsIn) {
    HDC dc = MemoryDC(10, 10);
    SetWindowOrg(dc, 2, 0);
    SetViewportOrg(dc, 5, 3);
    plat::gdi::DrawTarget t;
    ASSERT_TRUE(plat::gdi::BeginDraw(dc, t));
    EXPECT_EQ(t.surface, plat::gdi::SurfaceOfDC(dc));
    // The origin is the viewport origin minus the window origin: 5 - 2 = 3 across and 3 - 0 = 3
    // down. Logical x 2 therefore lands on surface column 5.
    EXPECT_EQ(t.originX, 3);
    EXPECT_EQ(t.originY, 3);
    // The clip is in surface pixels and covers the whole bitmap; the origins do not shift it.
    EXPECT_EQ(t.clip, (plat::IRect{0, 0, 10, 10}));
    plat::gdi::EndDraw(dc, {0, 0, 1, 1});
}

}  // namespace
