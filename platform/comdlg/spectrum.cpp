// The spectrum box (hue across, saturation up, at the middle luminosity) with its cross-hair,
// and the luminosity bar of the current hue and saturation with its arrow. A click or a drag
// moves the point, and the dialog hears of every move.
#include <algorithm>
#include <vector>

#include "platform/comdlg/color_controls.h"
#include "platform/user/controls/control_base.h"
#include "platform/user/user.h"

namespace plat::comdlg {

namespace {

using plat::user::controls::DispatchToControl;

constexpr int kArrowRoom = 10;  // right of the luminosity bar, where its arrow points from
constexpr int kArrowDepth = 5;
constexpr int kCrossGap = 3;   // the cross-hair leaves its centre open to show the colour
constexpr int kCrossArm = 10;
constexpr int kCrossThick = 3;

RECT Rect(int l, int t, int r, int b) {
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

void FillClipped(HDC hdc, RECT r, const RECT& clip, HBRUSH brush) {
    if (IntersectRect(&r, &r, &clip)) FillRect(hdc, &r, brush);
}

// A 32-bit top-down DIB of XRGB pixels, drawn 1:1 or stretched into the DC.
class PixelImage {
public:
    void Resize(int w, int h) {
        w_ = w;
        h_ = h;
        pixels_.assign(static_cast<size_t>(std::max(0, w * h)), 0);
    }
    int Width() const { return w_; }
    int Height() const { return h_; }
    void Set(int x, int y, COLORREF c) {
        pixels_[static_cast<size_t>(y * w_ + x)] =
            (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    }
    void Draw(HDC hdc, const RECT& to) const {
        if (w_ <= 0 || h_ <= 0) return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w_;
        info.bmiHeader.biHeight = -h_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        StretchDIBits(hdc, to.left, to.top, static_cast<int16_t>(plat::comdlg::Width(to)),
                      static_cast<int16_t>(plat::comdlg::Height(to)), 0, 0, static_cast<int16_t>(w_),
                      static_cast<int16_t>(h_), pixels_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }

private:
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> pixels_;
};

class Spectrum {
public:
    explicit Spectrum(HWND hwnd) : hwnd_(hwnd) {}
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    bool IsBar() const { return (GetWindowLong(hwnd_, GWL_STYLE) & kLuminosityBar) != 0; }
    RECT Client() const { return user::controls::ClientRect(hwnd_); }
    void Track(int x, int y);
    void Paint();
    void PaintSpectrum(HDC hdc, const RECT& client);
    void PaintBar(HDC hdc, const RECT& client);

    HWND hwnd_;
    Hls color_{.hue = 0, .lum = kHlsMax / 2, .sat = 0};
    bool tracking_ = false;
    PixelImage image_;  // the spectrum, made again only when the box changes size
};

LRESULT Spectrum::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DispatchToControl(hwnd, msg, wParam, lParam, &Spectrum::OnMessage);
}

LRESULT Spectrum::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd_);
        tracking_ = true;
        Track(user::controls::LoSigned(lParam), user::controls::HiSigned(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (tracking_ && (wParam & MK_LBUTTON)) Track(user::controls::LoSigned(lParam), user::controls::HiSigned(lParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        if (tracking_ && GetCapture() == hwnd_) ReleaseCapture();
        tracking_ = false;
        return 0;
    case SM_SETHLS: {
        Hls next = UnpackHls(lParam);
        // The spectrum shows no luminosity, and the bar only the luminosity's arrow and the
        // colours of the hue and saturation: skip repaints that would change nothing.
        bool changed = IsBar() ? next != color_ : (next.hue != color_.hue || next.sat != color_.sat);
        color_ = next;
        if (changed) InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    }
    case SM_GETHLS: return PackHls(color_);
    default: return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
}

void Spectrum::Track(int x, int y) {
    RECT client = Client();
    Hls next = color_;
    if (IsBar()) {
        RECT box = LuminosityBox(client);
        int span = std::max(1, Height(box) - 1);
        int row = std::clamp(y - box.top, 0, span);
        next.lum = ((span - row) * kHlsMax + span / 2) / span;
    } else {
        RECT box = SpectrumBox(client);
        int w = std::max(1, Width(box)), span = std::max(1, Height(box) - 1);
        next.hue = std::clamp((x - box.left) * kHueCount / w, 0, kHueCount - 1);
        next.sat = ((span - std::clamp(y - box.top, 0, span)) * kHlsMax + span / 2) / span;
    }
    if (next == color_) return;
    color_ = next;
    InvalidateRect(hwnd_, nullptr, FALSE);
    user::controls::Notify(hwnd_, SN_CHANGED);
}

void Spectrum::Paint() {
    user::controls::PaintScope paint(hwnd_);
    RECT client = Client();
    if (IsBar())
        PaintBar(paint.dc(), client);
    else
        PaintSpectrum(paint.dc(), client);
}

void Spectrum::PaintSpectrum(HDC hdc, const RECT& client) {
    RECT box = SpectrumBox(client);
    const int w = Width(box), h = Height(box);
    if (image_.Width() != w || image_.Height() != h) {
        image_.Resize(w, h);
        for (int y = 0; y < h; ++y) {
            int sat = h > 1 ? ((h - 1 - y) * kHlsMax + (h - 1) / 2) / (h - 1) : kHlsMax;
            for (int x = 0; x < w; ++x) image_.Set(x, y, HlsToRgb({.hue = x * kHueCount / w, .lum = kHlsMax / 2, .sat = sat}));
        }
    }
    HBRUSH ink = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(hdc, &client, ink);
    image_.Draw(hdc, box);
    POINT p = SpectrumPoint(client, color_.hue, color_.sat);
    const int half = kCrossThick / 2;
    const RECT arms[] = {
        Rect(p.x - kCrossArm, p.y - half, p.x - kCrossGap, p.y + half + 1),
        Rect(p.x + kCrossGap + 1, p.y - half, p.x + kCrossArm + 1, p.y + half + 1),
        Rect(p.x - half, p.y - kCrossArm, p.x + half + 1, p.y - kCrossGap),
        Rect(p.x - half, p.y + kCrossGap + 1, p.x + half + 1, p.y + kCrossArm + 1),
    };
    for (const RECT& arm : arms) FillClipped(hdc, arm, box, ink);
}

void Spectrum::PaintBar(HDC hdc, const RECT& client) {
    FillRect(hdc, &client, user::controls::AskParentColors(hwnd_, hdc, CTLCOLOR_STATIC));
    RECT box = LuminosityBox(client);
    HBRUSH ink = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT frame = Rect(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
    FrameRect(hdc, &frame, ink);
    // One column of every luminosity, stretched across the bar.
    PixelImage column;
    const int h = Height(box);
    column.Resize(1, std::max(0, h));
    for (int y = 0; y < h; ++y) {
        int lum = h > 1 ? ((h - 1 - y) * kHlsMax + (h - 1) / 2) / (h - 1) : kHlsMax;
        column.Set(0, y, HlsToRgb({.hue = color_.hue, .lum = lum, .sat = color_.sat}));
    }
    column.Draw(hdc, box);
    // The arrow points at the current luminosity from the right.
    int tip = box.right + 2, row = LuminosityRow(client, color_.lum);
    for (int i = 0; i < kArrowDepth; ++i) {
        RECT span = Rect(tip + i, row - i, tip + i + 1, row + i + 1);
        FillRect(hdc, &span, ink);
    }
}

}  // namespace

RECT SpectrumBox(const RECT& client) { return Rect(client.left + 1, client.top + 1, client.right - 1, client.bottom - 1); }

POINT SpectrumPoint(const RECT& client, int hue, int sat) {
    RECT box = SpectrumBox(client);
    int w = Width(box), span = std::max(0, Height(box) - 1);
    // The middle of the hue's column, the row of the saturation.
    int x = box.left + (std::clamp(hue, 0, kHueCount - 1) * w + w / 2) / kHueCount;
    int y = box.top + span - (std::clamp(sat, 0, kHlsMax) * span + kHlsMax / 2) / kHlsMax;
    return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

RECT LuminosityBox(const RECT& client) {
    // The bar's frame sits on the client's edges; the arrow needs its tail half out of the bar.
    int arrowSpace = std::min(kArrowRoom, Width(client) / 2);
    return Rect(client.left + 1, client.top + kArrowDepth, client.right - arrowSpace - 1, client.bottom - kArrowDepth);
}

int LuminosityRow(const RECT& client, int lum) {
    RECT box = LuminosityBox(client);
    int span = std::max(0, Height(box) - 1);
    return box.top + span - (std::clamp(lum, 0, kHlsMax) * span + kHlsMax / 2) / kHlsMax;
}

void RegisterSpectrumClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Spectrum::WndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kSpectrumClass;
    plat::user::RegisterSystemClass(wc);
}

}  // namespace plat::comdlg
