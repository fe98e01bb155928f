// Shared pieces of the GDI tests: a fixture that starts and ends every test with an empty
// GDI, memory DCs over real bitmaps, and pixel reads in COLORREF terms.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/faults.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/win16.h"

namespace gdi_test {

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gdi::ResetForTests();
        plat::ClearFaults();
    }
    void TearDown() override {
        for (auto it = dcs_.rbegin(); it != dcs_.rend(); ++it) DeleteDC(*it);
        for (HGDIOBJ o : objects_) DeleteObject(o);
        plat::ClearFaults();
        plat::gdi::ResetForTests();
    }

    // A memory DC holding a new w x h bitmap filled with `color`; both freed at TearDown.
    HDC MemoryDC(int w, int h, COLORREF color = RGB(0, 0, 0)) {
        HDC dc = CreateCompatibleDC(0);
        HBITMAP bmp = CreateCompatibleBitmap(dc, static_cast<int16_t>(w), static_cast<int16_t>(h));
        SelectObject(dc, bmp);
        dcs_.push_back(dc);
        objects_.push_back(bmp);
        Fill(dc, 0, 0, w, h, color);
        return dc;
    }

    HBRUSH Brush(COLORREF color) {
        HBRUSH b = CreateSolidBrush(color);
        objects_.push_back(b);
        return b;
    }

    static void Fill(HDC dc, int l, int t, int r, int b, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT rc{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                static_cast<int16_t>(b)};
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    }

    // The device pixel as a COLORREF, or 0xFFFFFFFF outside the DC.
    static COLORREF Px(HDC dc, int x, int y) {
        uint32_t xrgb;
        if (!plat::gdi::ReadPixel(dc, x, y, xrgb)) return 0xFFFFFFFF;
        return plat::PixelToColor(xrgb);
    }

    // The rows of a DC as text, one character per pixel from `legend` (others '?').
    static std::vector<std::string> Picture(HDC dc, int w, int h,
                                            const std::vector<std::pair<COLORREF, char>>& legend) {
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                char ch = '?';
                for (const auto& [color, c] : legend)
                    if (Px(dc, x, y) == color) ch = c;
                row += ch;
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<HDC> dcs_;
    std::vector<HGDIOBJ> objects_;
};

}  // namespace gdi_test
