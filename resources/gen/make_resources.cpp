// Build-time generator of the module's bitmap and icon resources: draws the four dancer poses
// with simple vector shapes, lays them out as the sprite sheets B0..B3 and DEFAULT, draws icon
// 100, and writes all of them as byte arrays into one C++ source (usage: make_resources OUT.cpp).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/win16.h"

namespace {

// ---------------------------------------------------------------------------------------
// Vector shapes, tested at pixel centres. `grow` widens a shape by that many pixels, which
// is how the outline of a part is made from the part itself.
// ---------------------------------------------------------------------------------------

struct Point {
    double x, y;
};

double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

class Shape {
public:
    static Shape Ellipse(Point c, double rx, double ry) { return Shape(Kind::Ellipse, {c}, rx, ry); }
    // A thick line with round ends: a limb.
    static Shape Limb(Point a, Point b, double radius) { return Shape(Kind::Limb, {a, b}, radius, 0); }
    static Shape Polygon(std::initializer_list<Point> points) { return Shape(Kind::Polygon, points, 0, 0); }

    bool Contains(Point p, double grow) const {
        switch (kind_) {
        case Kind::Ellipse: {
            const double ex = (p.x - pts_[0].x) / (a_ + grow), ey = (p.y - pts_[0].y) / (b_ + grow);
            return ex * ex + ey * ey <= 1.0;
        }
        case Kind::Limb:
            return DistanceToSegment(p, pts_[0], pts_[1]) <= a_ + grow;
        case Kind::Polygon:
            return InsidePolygon(p) || (grow > 0 && DistanceToEdge(p) <= grow);
        }
        return false;
    }

    Shape Scaled(double s, Point offset, double minRadius) const {
        Shape r = *this;
        for (Point& q : r.pts_) q = {q.x * s + offset.x, q.y * s + offset.y};
        r.a_ = std::max(a_ * s, kind_ == Kind::Polygon ? 0.0 : minRadius);
        r.b_ = std::max(b_ * s, kind_ == Kind::Ellipse ? minRadius : 0.0);
        return r;
    }

private:
    enum class Kind { Ellipse, Limb, Polygon };
    Shape(Kind kind, std::initializer_list<Point> pts, double a, double b) : kind_(kind), pts_(pts), a_(a), b_(b) {}

    bool InsidePolygon(Point p) const {
        bool inside = false;
        for (size_t i = 0, j = pts_.size() - 1; i < pts_.size(); j = i++) {
            const Point& u = pts_[i];
            const Point& v = pts_[j];
            if ((u.y > p.y) != (v.y > p.y) && p.x < (v.x - u.x) * (p.y - u.y) / (v.y - u.y) + u.x) inside = !inside;
        }
        return inside;
    }
    double DistanceToEdge(Point p) const {
        double best = 1e9;
        for (size_t i = 0, j = pts_.size() - 1; i < pts_.size(); j = i++)
            best = std::min(best, DistanceToSegment(p, pts_[i], pts_[j]));
        return best;
    }

    Kind kind_;
    std::vector<Point> pts_;
    double a_, b_;
};

// ---------------------------------------------------------------------------------------
// A drawing is a grid of inks; colours are chosen only when a drawing is placed in a cell,
// so that one drawing serves all four figures and their silhouettes are the same.
// ---------------------------------------------------------------------------------------

enum class Ink : uint8_t { Empty, Outline, Main, Accent, Grey };

class Drawing {
public:
    // Large drawings outline every part; small ones outline only the whole figure, since
    // one-pixel lines between parts would swallow parts only a few pixels wide.
    enum class Outlines { EachPart, Silhouette };

    Drawing(int width, int height, Outlines outlines = Outlines::EachPart)
        : width_(width), height_(height), outlines_(outlines), ink_(size_t(width * height), Ink::Empty) {}

    Ink At(int x, int y) const { return ink_[size_t(y * width_ + x)]; }
    void Set(int x, int y, Ink ink) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) ink_[size_t(y * width_ + x)] = ink;
    }

    // Paints a group of shapes as one part: the outlines of all first, then the fills, so the
    // shapes of one part merge while a later part gets a black line where it overlaps. A part
    // that must stand out even in a small drawing (the head) asks for its outline always.
    enum class Edge { AsDrawing, Always };
    void Part(std::initializer_list<Shape> shapes, Ink fill, Edge edge = Edge::AsDrawing) {
        Part(std::vector<Shape>(shapes), fill, edge);
    }
    void Part(const std::vector<Shape>& shapes, Ink fill, Edge edge = Edge::AsDrawing) {
        if (outlines_ == Outlines::EachPart || edge == Edge::Always) Fill(shapes, 1.0, Ink::Outline);
        Fill(shapes, 0.0, fill);
    }
    // Outlines the figure as a whole: every empty pixel next to a painted one.
    void TraceSilhouette() {
        const std::vector<Ink> before = ink_;
        auto painted = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width_ && y < height_ && before[size_t(y * width_ + x)] != Ink::Empty;
        };
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (!painted(x, y) && (painted(x - 1, y) || painted(x + 1, y) || painted(x, y - 1) || painted(x, y + 1)))
                    Set(x, y, Ink::Outline);
    }
private:
    void Fill(const std::vector<Shape>& shapes, double grow, Ink ink) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                for (const Shape& s : shapes)
                    if (s.Contains({x + 0.5, y + 0.5}, grow)) {
                        Set(x, y, ink);
                        break;
                    }
    }

    int width_, height_;
    Outlines outlines_;
    std::vector<Ink> ink_;
};

// The joints of one pose, in the 70 x 75 cell, top row first. "L" is the side that is on the
// left of the picture.
struct Pose {
    Point head;
    double headTilt;  // horizontal shift of the eyes toward the way the head turns
    Point neck;
    Point shoulderL, elbowL, handL;
    Point shoulderR, elbowR, handR;
    Point waistL, waistR;
    Point hipL, kneeL, footL;
    Point hipR, kneeR, footR;
    double footDirL, footDirR;  // -1 toes to the left, +1 to the right
};

struct Build {
    double scale;
    Point offset;
    double minRadius;  // keeps limbs solid when drawn small
    double headScale;  // a small figure needs a larger head to be read as one
};

constexpr double kArm = 2.2;
constexpr double kLeg = 2.7;

void DrawDancer(Drawing& d, const Pose& p, const Build& b) {
    auto S = [&](const Shape& s) { return s.Scaled(b.scale, b.offset, b.minRadius); };
    auto mid = [](Point u, Point v) { return Point{(u.x + v.x) / 2, (u.y + v.y) / 2}; };

    // Trousers: pelvis and both legs in one part; shoes at the feet.
    const Point pelvis = mid(p.hipL, p.hipR);
    d.Part({S(Shape::Polygon({p.waistL, p.waistR, {p.hipR.x + 2.5, p.hipR.y + 1}, {pelvis.x, pelvis.y + 3},
                              {p.hipL.x - 2.5, p.hipL.y + 1}})),
            S(Shape::Limb(p.hipL, p.kneeL, kLeg)), S(Shape::Limb(p.kneeL, p.footL, kLeg - 0.3)),
            S(Shape::Limb(p.hipR, p.kneeR, kLeg)), S(Shape::Limb(p.kneeR, p.footR, kLeg - 0.3))},
           Ink::Accent);
    d.Part({S(Shape::Ellipse({p.footL.x + 2.2 * p.footDirL, p.footL.y + 1}, 3.6, 2.2)),
            S(Shape::Ellipse({p.footR.x + 2.2 * p.footDirR, p.footR.y + 1}, 3.6, 2.2))},
           Ink::Main);

    // Shirt: torso and neck, tapering from the shoulders to the waist.
    d.Part({S(Shape::Polygon({{p.shoulderL.x - 1, p.shoulderL.y - 1}, {p.shoulderR.x + 1, p.shoulderR.y - 1},
                              p.waistR, p.waistL})),
            S(Shape::Limb(p.neck, mid(p.shoulderL, p.shoulderR), 2.0))},
           Ink::Main);

    // Head, with two grey eyes at full size (a smaller head has no room for them).
    d.Part({S(Shape::Ellipse(p.head, 5.2 * b.headScale, 6.0 * b.headScale))}, Ink::Main, Drawing::Edge::Always);
    if (b.scale >= 1.0) {
        const int ey = int(std::floor(p.head.y + 0.5));
        d.Set(int(std::floor(p.head.x - 2.2 + p.headTilt)), ey, Ink::Grey);
        d.Set(int(std::floor(p.head.x + 1.6 + p.headTilt)), ey, Ink::Grey);
    }

    // Arms last, so they read in front of the body; the hands are in the accent colour.
    for (const auto& arm : {std::array{p.shoulderL, p.elbowL, p.handL}, std::array{p.shoulderR, p.elbowR, p.handR}})
        d.Part({S(Shape::Limb(arm[0], arm[1], kArm + 0.2)), S(Shape::Limb(arm[1], arm[2], kArm))}, Ink::Main);
    d.Part({S(Shape::Ellipse(p.handL, 2.4, 2.4)), S(Shape::Ellipse(p.handR, 2.4, 2.4))}, Ink::Accent);
}

// The four drawings d0..d3 of the dance.
const std::array<Pose, 4> kPoses = {{
    // d0: both arms thrown up, feet apart.
    {{35, 11}, 0, {35, 17},
     {28, 22}, {22, 14}, {18, 5},
     {42, 22}, {48, 14}, {52, 5},
     {30, 40}, {40, 40},
     {31, 43}, {26, 56}, {23, 69},
     {39, 43}, {44, 56}, {47, 69},
     -1, 1},
    // d1: arms stretched out to the sides, right leg kicked out.
    {{32, 12}, -1, {32, 18},
     {25, 23}, {15, 22}, {5, 19},
     {39, 23}, {50, 22}, {61, 18},
     {28, 41}, {37, 41},
     {29, 44}, {28, 57}, {27, 69},
     {36, 44}, {49, 48}, {60, 54},
     -1, 1},
    // d2: crouched low, fists raised beside the head.
    {{35, 24}, 0, {35, 30},
     {28, 34}, {18, 38}, {19, 27},
     {42, 34}, {52, 38}, {51, 27},
     {30, 50}, {40, 50},
     {31, 53}, {20, 58}, {23, 69},
     {39, 53}, {50, 58}, {47, 69},
     -1, 1},
    // d3: right hand pointing at the sky, left hand on the hip, left knee raised.
    {{37, 12}, 1, {37, 18},
     {30, 23}, {22, 31}, {30, 39},
     {44, 23}, {52, 15}, {59, 6},
     {32, 41}, {41, 41},
     {33, 44}, {22, 51}, {25, 62},
     {40, 44}, {42, 57}, {43, 69},
     -1, 1},
}};

constexpr int kCellWidth = 70;
constexpr int kCellHeight = 75;
constexpr int kSheetWidth = 4 * kCellWidth;
constexpr int kSheetHeight = 2 * kCellHeight;
constexpr uint8_t kBlack = 0;
constexpr uint8_t kOutlineBlack = 255;
constexpr uint8_t kWhite = 215;
constexpr uint8_t kGrey = 43;

// Main and accent colour indexes of the four figures, left to right.
struct FigureColours {
    uint8_t main, accent;
};
constexpr std::array<FigureColours, 4> kFigureColours = {{{30, 11}, {108, 204}, {11, 30}, {204, 108}}};

// Outlines take black 255 rather than 0, so that the colour half is nonzero exactly inside the
// silhouette and a stray mask pixel can be told from an outline.
uint8_t IndexOf(Ink ink, FigureColours c) {
    switch (ink) {
    case Ink::Empty: return kBlack;
    case Ink::Outline: return kOutlineBlack;
    case Ink::Main: return c.main;
    case Ink::Accent: return c.accent;
    case Ink::Grey: return kGrey;
    }
    return kBlack;
}

// ---------------------------------------------------------------------------------------
// Byte layout: little-endian fields of the bitmap information header, then the colour
// table, then bottom-up pixel rows.
// ---------------------------------------------------------------------------------------

class ByteWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void InfoHeader(const BITMAPINFOHEADER& h) {
        U32(h.biSize);
        U32(uint32_t(h.biWidth));
        U32(uint32_t(h.biHeight));
        U16(h.biPlanes);
        U16(h.biBitCount);
        U32(h.biCompression);
        U32(h.biSizeImage);
        U32(uint32_t(h.biXPelsPerMeter));
        U32(uint32_t(h.biYPelsPerMeter));
        U32(h.biClrUsed);
        U32(h.biClrImportant);
    }
    void Rgb(uint8_t r, uint8_t g, uint8_t b) {
        U8(b);
        U8(g);
        U8(r);
        U8(0);
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Sheet s shows in cell k the drawing d((k + s) mod 4), in the colours of figure k.
std::vector<uint8_t> BuildSheet(int s, const std::array<Drawing, 4>& drawings) {
    std::vector<uint8_t> display(size_t(kSheetWidth * kSheetHeight));  // top row first
    for (int k = 0; k < 4; ++k) {
        const Drawing& d = drawings[size_t((k + s) % 4)];
        for (int y = 0; y < kCellHeight; ++y)
            for (int x = 0; x < kCellWidth; ++x) {
                const Ink ink = d.At(x, y);
                const int px = k * kCellWidth + x;
                display[size_t(y * kSheetWidth + px)] = ink == Ink::Empty ? kWhite : kBlack;
                display[size_t((y + kCellHeight) * kSheetWidth + px)] = IndexOf(ink, kFigureColours[size_t(k)]);
            }
    }

    ByteWriter w;
    w.InfoHeader({40, kSheetWidth, kSheetHeight, 1, 8, 0, kSheetWidth * kSheetHeight, 0, 0, 256, 256});
    for (int i = 0; i < 256; ++i) {
        if (i < 216)
            w.Rgb(uint8_t(51 * ((i / 6) % 6)), uint8_t(51 * (i / 36)), uint8_t(51 * (i % 6)));
        else
            w.Rgb(0, 0, 0);
    }
    for (int y = kSheetHeight - 1; y >= 0; --y)
        for (int x = 0; x < kSheetWidth; ++x) w.U8(display[size_t(y * kSheetWidth + x)]);
    return w.Take();
}

// ---------------------------------------------------------------------------------------
// Icon 100: a dancer under a stage spotlight, 32 x 32 in the 16 standard colours.
// ---------------------------------------------------------------------------------------

enum Vga : uint8_t {
    kVgaBlack, kVgaMaroon, kVgaGreen, kVgaOlive, kVgaNavy, kVgaPurple, kVgaTeal, kVgaSilver,
    kVgaGrey, kVgaRed, kVgaLime, kVgaYellow, kVgaBlue, kVgaFuchsia, kVgaAqua, kVgaWhite,
};
constexpr uint8_t kVgaPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
constexpr int kIconSize = 32;

std::vector<uint8_t> BuildIcon() {
    constexpr int n = kIconSize;
    // -1 is transparent; anything else a colour index.
    std::vector<int> px(size_t(n * n), -1);
    auto paint = [&](const Shape& s, double grow, int colour) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (s.Contains({x + 0.5, y + 0.5}, grow)) px[size_t(y * n + x)] = colour;
    };

    // The lamp at the top, its beam widening onto a round patch of lit stage.
    const Shape beam = Shape::Polygon({{13.5, 3}, {18.5, 3}, {30, 27}, {2, 27}});
    const Shape floor = Shape::Ellipse({16, 27.5}, 14, 3.5);
    paint(floor, 0.6, kVgaBlack);
    paint(beam, 0, kVgaYellow);
    paint(floor, 0, kVgaOlive);
    paint(Shape::Ellipse({16, 27}, 11, 2.3), 0, kVgaYellow);
    paint(Shape::Polygon({{11, 0}, {21, 0}, {19.5, 4}, {12.5, 4}}), 0.7, kVgaBlack);
    paint(Shape::Polygon({{11, 0}, {21, 0}, {19.5, 4}, {12.5, 4}}), 0, kVgaGrey);
    paint(Shape::Polygon({{13, 3}, {19, 3}, {19, 4}, {13, 4}}), 0, kVgaWhite);

    // The dancer of the second pose, shrunk to stand in the light, with the head raised on a
    // longer neck so that it stays apart from the arms.
    Pose pose = kPoses[1];
    pose.head.y -= 5;
    pose.neck.y -= 4;
    Drawing dancer(n, n, Drawing::Outlines::Silhouette);
    DrawDancer(dancer, pose, {0.32, {5.0, 6.2}, 0.75, 1.3});
    dancer.TraceSilhouette();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const Ink ink = dancer.At(x, y);
            if (ink == Ink::Outline) px[size_t(y * n + x)] = kVgaBlack;
            if (ink == Ink::Main) px[size_t(y * n + x)] = kVgaRed;
            if (ink == Ink::Accent) px[size_t(y * n + x)] = kVgaBlue;
        }

    ByteWriter w;
    const uint32_t xorBytes = n * n / 2, andBytes = n * n / 8;
    w.InfoHeader({40, n, 2 * n, 1, 4, 0, xorBytes + andBytes, 0, 0, 0, 0});
    for (const auto& c : kVgaPalette) w.Rgb(c[0], c[1], c[2]);
    // Colour bits: two pixels a byte, high nibble first; black where transparent, so the
    // AND/XOR pair leaves the screen untouched there.
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; x += 2) {
            const int a = std::max(px[size_t(y * n + x)], 0), b = std::max(px[size_t(y * n + x + 1)], 0);
            w.U8(uint8_t(a << 4 | b));
        }
    // Mask bits: eight pixels a byte, most significant first, 1 = transparent.
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; x += 8) {
            uint8_t bits = 0;
            for (int i = 0; i < 8; ++i)
                if (px[size_t(y * n + x + i)] < 0) bits = uint8_t(bits | (0x80 >> i));
            w.U8(bits);
        }
    return w.Take();
}

// ---------------------------------------------------------------------------------------
// Output.
// ---------------------------------------------------------------------------------------

void WriteArray(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes) {
    out << "alignas(8) const unsigned char " << name << "[" << bytes.size() << "] = {\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
        out << unsigned(bytes[i]) << ',';
        if (i % 32 == 31 || i + 1 == bytes.size()) out << '\n';
    }
    out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.cpp\n", argv[0]);
        return 2;
    }

    std::array<Drawing, 4> drawings{Drawing(kCellWidth, kCellHeight), Drawing(kCellWidth, kCellHeight),
                                    Drawing(kCellWidth, kCellHeight), Drawing(kCellWidth, kCellHeight)};
    for (size_t i = 0; i < 4; ++i) DrawDancer(drawings[i], kPoses[i], {1.0, {0, 0}, 0, 1.0});

    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << "// Generated by resources/gen/make_resources.cpp; do not edit.\n"
               "#include \"resources/resource_bytes.h\"\n\n"
               "namespace marivelle_res {\n\n";
        const char* names[4] = {"kSheetB0", "kSheetB1", "kSheetB2", "kSheetB3"};
        for (int s = 0; s < 4; ++s) WriteArray(out, names[s], BuildSheet(s, drawings));
        WriteArray(out, "kSheetDefault", BuildSheet(0, drawings));
        WriteArray(out, "kIcon100", BuildIcon());
        out << "const unsigned int kIcon100Size = sizeof(kIcon100);\n\n"
               "static_assert(sizeof(kIcon100) == kIcon100Bytes);\n\n"
               "}  // namespace marivelle_res\n";
        out.flush();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], tmp.c_str());
            return 1;
        }
    }
    // Replace the output only once it is complete, so a failed run never leaves half a file.
    if (std::rename(tmp.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
