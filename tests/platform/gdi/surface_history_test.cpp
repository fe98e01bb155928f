// Whole-bitmap fills, and whole copies to a window, that touch only what changed: whatever
// was drawn in between, and by whichever call, a whole fill leaves one colour and a whole
// copy an equal picture.

#include <functional>
#include <vector>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using namespace gdi_test;

class SurfaceHistory : public WindowTest {
protected:
    static std::vector<uint32_t> Pixels(const plat::Surface* s) {
        std::vector<uint32_t> v;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 70; ++x) v.push_back(s->At(x, y));
        return v;
    }
};

TEST_F(SurfaceHistory, WholeFillsAndCopiesAgreeWithThePicture) {
    HDC back = MemoryDC(70, 40), copy = WholeWindowDC(70, 40), other = MemoryDC(70, 40, RGB(9, 9, 9));
    const RECT all{0, 0, 70, 40};
    HBRUSH bg = Brush(RGB(0, 0, 128));
    // Drawing by every kind of call between the whole fills and copies.
    const std::vector<std::function<void()>> draws = {
        [&] { Fill(back, 3, 5, 9, 7, RGB(255, 0, 0)); },
        [&] { Fill(copy, 10, 20, 15, 25, RGB(0, 255, 0)); },  // the copy changes on its own
        [&] { BitBlt(back, 40, 30, 20, 20, other, 0, 0, SRCCOPY); },
        [&] { PatBlt(back, 60, 1, 5, 5, DSTINVERT); },
        [&] { BitBlt(back, 33, 0, 40, 2, other, 0, 0, SRCCOPY); },
        [] {},
    };
    for (int frame = 0; frame < 3; ++frame)
        for (const auto& draw : draws) {
            FillRect(back, &all, bg);
            EXPECT_EQ(Pixels(plat::gdi::SurfaceOfDC(back)), std::vector<uint32_t>(70 * 40, 0x000080u)) << frame;
            draw();
            BitBlt(copy, 0, 0, 70, 40, back, 0, 0, SRCCOPY);
            EXPECT_EQ(Pixels(&surface_), Pixels(plat::gdi::SurfaceOfDC(back))) << frame;
        }
    // A fill of another colour is a fill of everything.
    HBRUSH red = Brush(RGB(200, 0, 0));
    FillRect(back, &all, red);
    BitBlt(copy, 0, 0, 70, 40, back, 0, 0, SRCCOPY);
    EXPECT_EQ(Pixels(&surface_), std::vector<uint32_t>(70 * 40, 0xC80000u));
}

}  // namespace
