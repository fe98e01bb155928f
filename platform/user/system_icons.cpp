// The system's own icons and cursors, drawn in the classic style: flat colours of the
// 16-colour set, one-pixel black outlines and a hard transparent mask around the shape.
#include <cmath>
#include <cstring>

#include "platform/user/icon_images.h"

namespace plat::user {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kNavy = 0x000080;
constexpr uint32_t kGrey = 0x808080;

// Glyphs for the icons' signs, '#' marking the pixels. Drawn by hand at this size: the
// shapes must read at 32 pixels, where a scaled font would blur into the mask.
constexpr const char* kExclamationGlyph[] = {
    " ## ",
    "####",
    "####",
    "####",
    "####",
    "####",
    " ## ",
    " ## ",
    " ## ",
    " ## ",
    "    ",
    " ## ",
    "####",
    "####",
    " ## ",
};

constexpr const char* kInfoGlyph[] = {
    "  ###  ",
    "  ###  ",
    "  ###  ",
    "       ",
    "       ",
    "#####  ",
    "  ###  ",
    "  ###  ",
    "  ###  ",
    "  ###  ",
    "  ###  ",
    "  ###  ",
    "  ###  ",
    "#######",
};

constexpr const char* kQuestionGlyph[] = {
    "  ######  ",
    " ######## ",
    "###    ###",
    "###    ###",
    "       ###",
    "      ### ",
    "     ###  ",
    "    ###   ",
    "    ###   ",
    "    ###   ",
    "          ",
    "          ",
    "    ###   ",
    "    ###   ",
    "    ###   ",
};

// 'X' is the outline, '.' the white inside; the hot spot is the top-left pixel.
constexpr const char* kArrowShape[] = {
    "X           ",
    "XX          ",
    "X.X         ",
    "X..X        ",
    "X...X       ",
    "X....X      ",
    "X.....X     ",
    "X......X    ",
    "X.......X   ",
    "X........X  ",
    "X.....XXXXX ",
    "X..X..X     ",
    "X.X X..X    ",
    "XX  X..X    ",
    "X    X..X   ",
    "     X..X   ",
    "      X..X  ",
    "      X..X  ",
    "       XX   ",
};

constexpr const char* kIBeamShape[] = {
    "XXX XXX",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "   X   ",
    "XXX XXX",
};

class Canvas {
public:
    Canvas() {
        image_.width = image_.height = kSystemImageSize;
        image_.color.assign(kSystemImageSize * kSystemImageSize, kBlack);
        image_.mask.assign(kSystemImageSize * kSystemImageSize, 1);
    }

    void Set(int x, int y, uint32_t color) {
        if (x < 0 || y < 0 || x >= kSystemImageSize || y >= kSystemImageSize) return;
        image_.color[y * kSystemImageSize + x] = color;
        image_.mask[y * kSystemImageSize + x] = 0;
    }

    // Every pixel whose centre lies within `radius` of (cx, cy).
    void Disc(double cx, double cy, double radius, uint32_t color) {
        ForEachPixel([&](double px, double py) { return std::hypot(px - cx, py - cy) <= radius; }, color);
    }

    // A triangle whose edges are pulled inwards by `inset` pixels, so an outline is the
    // same triangle drawn twice.
    void Triangle(const double (&v)[3][2], double inset, uint32_t color) {
        ForEachPixel(
            [&](double px, double py) {
                for (int i = 0; i < 3; ++i) {
                    const double* a = v[i];
                    const double* b = v[(i + 1) % 3];
                    double ex = b[0] - a[0], ey = b[1] - a[1];
                    // Signed distance to the edge, positive inside for clockwise vertices.
                    double d = ((px - a[0]) * ey - (py - a[1]) * ex) / -std::hypot(ex, ey);
                    if (d < inset) return false;
                }
                return true;
            },
            color);
    }

    // A stroke of half-width `half` from (x0, y0) to (x1, y1).
    void Stroke(double x0, double y0, double x1, double y1, double half, uint32_t color) {
        ForEachPixel(
            [&](double px, double py) {
                double dx = x1 - x0, dy = y1 - y0;
                double t = ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy);
                t = t < 0 ? 0 : (t > 1 ? 1 : t);
                return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= half;
            },
            color);
    }

    void Rect(int left, int top, int right, int bottom, uint32_t color) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) Set(x, y, color);
    }

    template <size_t Rows>
    void Glyph(const char* const (&rows)[Rows], int x, int y, uint32_t color) {
        for (size_t r = 0; r < Rows; ++r)
            for (size_t c = 0; rows[r][c]; ++c)
                if (rows[r][c] == '#') Set(x + static_cast<int>(c), y + static_cast<int>(r), color);
    }

    // Centres a glyph horizontally on the image.
    template <size_t Rows>
    void CentredGlyph(const char* const (&rows)[Rows], int y, uint32_t color) {
        int width = static_cast<int>(std::strlen(rows[0]));
        Glyph(rows, (kSystemImageSize - width) / 2, y, color);
    }

    template <size_t Rows>
    void Shape(const char* const (&rows)[Rows], int x, int y) {
        for (size_t r = 0; r < Rows; ++r)
            for (size_t c = 0; rows[r][c]; ++c) {
                char ch = rows[r][c];
                if (ch == 'X') Set(x + static_cast<int>(c), y + static_cast<int>(r), kBlack);
                if (ch == '.') Set(x + static_cast<int>(c), y + static_cast<int>(r), kWhite);
            }
    }

    gdi::IconImage Take() { return std::move(image_); }

private:
    template <typename Inside>
    void ForEachPixel(Inside inside, uint32_t color) {
        for (int y = 0; y < kSystemImageSize; ++y)
            for (int x = 0; x < kSystemImageSize; ++x)
                if (inside(x + 0.5, y + 0.5)) Set(x, y, color);
    }

    gdi::IconImage image_;
};

// A filled circle with a black rim, the base of the hand, asterisk and question icons.
void Badge(Canvas& c, uint32_t fill) {
    c.Disc(16, 16, 15.2, kBlack);
    c.Disc(16, 16, 14.0, fill);
}

}  // namespace

gdi::IconImage DrawSystemImage(SystemImage kind) {
    Canvas c;
    switch (kind) {
        case SystemImage::Application:
            // A window: black frame, navy caption bar, white client area.
            c.Rect(1, 3, 31, 29, kBlack);
            c.Rect(2, 4, 30, 9, kNavy);
            c.Rect(2, 10, 30, 28, kWhite);
            c.Rect(3, 5, 7, 8, kGrey);
            break;
        case SystemImage::Hand:
            Badge(c, kRed);
            c.Stroke(10, 10, 22, 22, 2.2, kWhite);
            c.Stroke(22, 10, 10, 22, 2.2, kWhite);
            break;
        case SystemImage::Question:
            Badge(c, kWhite);
            c.CentredGlyph(kQuestionGlyph, 8, kBlue);
            break;
        case SystemImage::Exclamation: {
            const double outer[3][2] = {{16, 0.5}, {31.5, 29.5}, {0.5, 29.5}};
            c.Triangle(outer, 0.0, kBlack);
            c.Triangle(outer, 1.4, kYellow);
            c.CentredGlyph(kExclamationGlyph, 10, kBlack);
            break;
        }
        case SystemImage::Asterisk:
            Badge(c, kBlue);
            c.CentredGlyph(kInfoGlyph, 8, kWhite);
            break;
        case SystemImage::ArrowCursor:
            c.Shape(kArrowShape, 0, 0);
            break;
        case SystemImage::IBeamCursor:
            c.Shape(kIBeamShape, (kSystemImageSize - 7) / 2, (kSystemImageSize - 17) / 2);
            break;
    }
    return c.Take();
}

}  // namespace plat::user
