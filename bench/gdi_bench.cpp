// Benchmarks of the GDI paths the saver leans on each frame: full-screen copies, and the
// 280 x 75 mask-and-colour sheet draws through a palette, cached and uncached.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/mask_runs.h"
#include "platform/gdi/pixel_gate.h"
#include "platform/win16.h"

namespace {

constexpr int kSheetW = 280, kSheetH = 75;

struct MemoryDC {
    MemoryDC(int w, int h) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateCompatibleBitmap(dc, static_cast<int16_t>(w), static_cast<int16_t>(h));
        old = SelectObject(dc, bitmap);
    }
    ~MemoryDC() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A sheet shaped like the saver's: 8-bit, 280 x 150 bottom-up, a mask over a colour half,
// drawn through a header whose colour table holds palette indexes.
struct Sheet {
    Sheet() {
        header.bmiHeader = {40, kSheetW, 2 * kSheetH, 1, 8, 0, kSheetW * 2 * kSheetH, 0, 0, 256, 256};
        for (int i = 0; i < 256; ++i) header.index[i] = static_cast<WORD>(i);
        bits.resize(static_cast<size_t>(kSheetW) * 2 * kSheetH);
        for (int row = 0; row < 2 * kSheetH; ++row)
            for (int x = 0; x < kSheetW; ++x) {
                const bool figure = (x % 70 > 20 && x % 70 < 50) && (row % kSheetH > 10);
                // Stored rows 0..74 are the colour half, 75..149 the mask.
                bits[static_cast<size_t>(row) * kSheetW + x] =
                    row < kSheetH ? (figure ? 30 : 0) : (figure ? 0 : 215);
            }
        std::vector<uint8_t> block(4 + 256 * 4);
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (int i = 0; i < 256; ++i)
            lp->palPalEntry[i] =
                i < 216 ? PALETTEENTRY{BYTE(51 * (i / 6 % 6)), BYTE(51 * (i / 36)), BYTE(51 * (i % 6)), 0}
                        : PALETTEENTRY{0, 0, 0, 0};
        palette = CreatePalette(lp);
    }
    ~Sheet() { DeleteObject(palette); }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
    void Draw(HDC dc) const {
        StretchDIBits(dc, 0, 0, kSheetW, kSheetH, 0, kSheetH, kSheetW, kSheetH, bits.data(), Info(),
                      DIB_PAL_COLORS, SRCAND);
        StretchDIBits(dc, 0, 0, kSheetW, kSheetH, 0, 0, kSheetW, kSheetH, bits.data(), Info(), DIB_PAL_COLORS,
                      SRCPAINT);
    }

    struct {
        BITMAPINFOHEADER bmiHeader;
        WORD index[256];
    } header{};
    std::vector<uint8_t> bits;
    HPALETTE palette = 0;
};

void BM_BitBltCopy1080p(benchmark::State& state) {
    const int shift = static_cast<int>(state.range(0));
    MemoryDC src(1920, 1080), dst(1920, 1080);
    for (auto _ : state) {
        BitBlt(dst.dc, static_cast<int16_t>(shift), 0, 1920, 1080, src.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{1920 - shift} * 1080 * 4);
}
// Shift 0 copies between equally placed rows; 1 puts each destination row 4 bytes after its
// source modulo 4096, the placement glibc's copy is slow for.
BENCHMARK(BM_BitBltCopy1080p)->Arg(0)->Arg(1);

void BM_StretchDIBitsMaskAndColour(benchmark::State& state) {
    Sheet sheet;
    MemoryDC scratch(512, 512);
    HPALETTE old = SelectPalette(scratch.dc, sheet.palette, FALSE);
    for (auto _ : state) {
        sheet.Draw(scratch.dc);
        benchmark::ClobberMemory();
    }
    SelectPalette(scratch.dc, old, FALSE);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_StretchDIBitsMaskAndColour);

void BM_StretchDIBitsUncached(benchmark::State& state) {
    Sheet sheet;
    MemoryDC scratch(512, 512);
    HPALETTE old = SelectPalette(scratch.dc, sheet.palette, FALSE);
    for (auto _ : state) {
        plat::gdi::ResetDibCache();
        sheet.Draw(scratch.dc);
        benchmark::ClobberMemory();
    }
    SelectPalette(scratch.dc, old, FALSE);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_StretchDIBitsUncached);

// One row drawn as the saver draws it, through the scratch surface: deferred and drawn in
// place on the back buffer. `range(0)` 1 runs the pixel gate eager, so that each step runs
// as it was asked for: the plain raster loops, for comparison. Items are sheet pixels.
void BM_MaskedRow(benchmark::State& state) {
    Sheet sheet;
    MemoryDC back(1920, 1080), scratch(512, 512);
    HPALETTE old = SelectPalette(scratch.dc, sheet.palette, FALSE);
    plat::gdi::PixelGate::SetEager(state.range(0) != 0);
    uint32_t px;
    for (auto _ : state) {
        BitBlt(scratch.dc, 0, 0, kSheetW, kSheetH, back.dc, 300, 200, SRCCOPY);
        StretchDIBits(scratch.dc, 0, 0, kSheetW, kSheetH, 0, kSheetH, kSheetW, kSheetH, sheet.bits.data(),
                      sheet.Info(), DIB_PAL_COLORS, SRCAND);
        StretchDIBits(scratch.dc, 0, 0, kSheetW, kSheetH, 0, 0, kSheetW, kSheetH, sheet.bits.data(), sheet.Info(),
                      DIB_PAL_COLORS, SRCPAINT);
        BitBlt(back.dc, 300, 200, kSheetW, kSheetH, scratch.dc, 0, 0, SRCCOPY);
        plat::gdi::ReadPixel(back.dc, 0, 0, px);  // the draw is deferred until the back buffer is read
        benchmark::ClobberMemory();
    }
    plat::gdi::PixelGate::SetEager(false);
    SelectPalette(scratch.dc, old, FALSE);
    state.SetItemsProcessed(state.iterations() * kSheetW * kSheetH);
}
BENCHMARK(BM_MaskedRow)->Arg(0)->Arg(1);

// The row kernel alone over the compiled runs of the benchmark sheet. Items are pixels.
void BM_DrawMaskedRowKernel(benchmark::State& state) {
    std::vector<uint32_t> mask(kSheetW), color(kSheetW), dst(kSheetW, 0x123456);
    for (int x = 0; x < kSheetW; ++x) {
        const bool figure = x % 70 > 20 && x % 70 < 50;
        mask[static_cast<size_t>(x)] = figure ? 0 : 0x00FFFFFF;
        color[static_cast<size_t>(x)] = figure ? 0x00FF0000 : 0;
    }
    std::vector<plat::gdi::MaskRun> runs(kSheetW);
    const int n = plat::gdi::CompileMaskRow(mask.data(), color.data(), kSheetW, runs.data());
    for (auto _ : state) {
        plat::gdi::DrawMaskedRow(dst.data(), mask.data(), color.data(), runs.data(), n, 0, kSheetW);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSheetW);
}
BENCHMARK(BM_DrawMaskedRowKernel);

// One frame of 100 rows composed as the saver does: background to scratch, mask, colour,
// scratch back to the back buffer.
void BM_ComposeHundredRows(benchmark::State& state) {
    Sheet sheet;
    MemoryDC back(1920, 1080), scratch(512, 512);
    HPALETTE old = SelectPalette(scratch.dc, sheet.palette, FALSE);
    for (auto _ : state) {
        for (int row = 0; row < 100; ++row) {
            const int16_t x = static_cast<int16_t>((row * 173) % (1920 - kSheetW));
            const int16_t y = static_cast<int16_t>((row * 97) % (1080 - kSheetH));
            BitBlt(scratch.dc, 0, 0, kSheetW, kSheetH, back.dc, x, y, SRCCOPY);
            sheet.Draw(scratch.dc);
            BitBlt(back.dc, x, y, kSheetW, kSheetH, scratch.dc, 0, 0, SRCCOPY);
        }
        uint32_t px;
        plat::gdi::ReadPixel(back.dc, 0, 0, px);  // the draws are deferred until the back buffer is read
        benchmark::ClobberMemory();
    }
    SelectPalette(scratch.dc, old, FALSE);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ComposeHundredRows);

}  // namespace

BENCHMARK_MAIN();
