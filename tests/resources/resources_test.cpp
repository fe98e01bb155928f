// Checks of the module's resources: the generated sprite sheets and icon against the format
// the animation and the icon loader read, and the strings and dialog templates the saver uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/kernel/module.h"
#include "resources/resource_bytes.h"
#include "resources/resources.h"

namespace {

namespace res = marivelle_res;

// Reads little-endian bytes one at a time, so neither alignment nor the byte order of the host
// matters. Each byte is widened to unsigned before the shift, as a top byte of 128 or more shifted
// by 24 would overflow an int.
uint32_t U32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// A sheet and the name the module record lists it under. There is no length, because every sheet
// is kSheetBytes long.
struct NamedSheet {
    const char* name;
    const unsigned char* bytes;
};
const NamedSheet kSheets[] = {{"B0", res::kSheetB0}, {"B1", res::kSheetB1}, {"B2", res::kSheetB2},
                              {"B3", res::kSheetB3}, {"DEFAULT", res::kSheetDefault}};
// The position in this array is the sheet number that the cycle test computes with, so the order
// matters and DEFAULT is left out.
const unsigned char* const kPoseSheets[4] = {res::kSheetB0, res::kSheetB1, res::kSheetB2, res::kSheetB3};

// A sheet is four cells of 70 side by side, 280 pixels, and two halves of 75 rows, 150 in all. At
// one byte per pixel, 280 is a multiple of 4, so the rows of the DIB carry no padding.
constexpr int kWidth = 280, kHalf = 75, kCell = 70;

// Pixel access in displayed order: the mask is rows 0..74, the colour half rows 75..149.
uint8_t Pixel(const unsigned char* sheet, int x, int displayedRow) {
    // The pixels start after a 40-byte header and 256 colour entries of 4 bytes, 40 + 1024 = 1064.
    // Rows are stored bottom up: displayed row 0 is stored row 149, at offset 1064 + 149 * 280 =
    // 42784, and displayed row 149 is at 1064.
    return sheet[1064 + (149 - displayedRow) * kWidth + x];
}
uint8_t Mask(const unsigned char* sheet, int x, int y) { return Pixel(sheet, x, y); }
// Adding kHalf lets the same x and y, with y from 0 to 74, name the same point of the figure in
// both halves.
uint8_t Colour(const unsigned char* sheet, int x, int y) { return Pixel(sheet, x, kHalf + y); }

// The silhouette of one cell, as a bitmap of 70 x 75 flags.
std::vector<bool> Silhouette(const unsigned char* sheet, int cell) {
    // Laid out row by row, so x 3, y 2 is flag 2 * 70 + 3 = 143. A flag is true where the mask is
    // 0, which is where the figure covers the background.
    std::vector<bool> s(size_t(kCell * kHalf));
    for (int y = 0; y < kHalf; ++y)
        for (int x = 0; x < kCell; ++x) s[size_t(y * kCell + x)] = Mask(sheet, cell * kCell + x, y) == 0;
    return s;
}

// Counts the positions where two silhouettes disagree. The length is taken from the first, so both
// must be the same size, as any two results of Silhouette are.
int Difference(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST(SpriteSheets, HeaderFieldsOfEverySheet) {
    for (const NamedSheet& s : kSheets) {
        SCOPED_TRACE(s.name);
        const unsigned char* h = s.bytes;
        EXPECT_EQ(U32(h + 0), 40u);
        EXPECT_EQ(U32(h + 4), 280u);
        // A positive height means the rows are stored bottom up, which Pixel depends on.
        EXPECT_EQ(U32(h + 8), 150u);
        EXPECT_EQ(U16(h + 12), 1);
        EXPECT_EQ(U16(h + 14), 8);
        EXPECT_EQ(U32(h + 16), 0u);
        // One byte for each of 280 * 150 pixels.
        EXPECT_EQ(U32(h + 20), 42000u);
        EXPECT_EQ(U32(h + 24), 0u);
        EXPECT_EQ(U32(h + 28), 0u);
        EXPECT_EQ(U32(h + 32), 256u);
        EXPECT_EQ(U32(h + 36), 256u);
    }
    // 1064 bytes before the pixels and 42000 of pixels. The comparison of DEFAULT with B0 takes
    // its length from this constant.
    EXPECT_EQ(res::kSheetBytes, 43064u);
}

TEST(SpriteSheets, ColourTableFollowsTheCubeFormulaInEverySheet) {
    for (const NamedSheet& s : kSheets) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < 256; ++i) {
            const unsigned char* e = s.bytes + 40 + 4 * i;
            // Entries 0 to 215 are a cube of six levels, 51 apart: green changes slowest, then
            // red, and blue fastest. Entry 43 is 36 + 6 + 1, one step of each, so a dark grey of
            // 51, 51, 51. From 216 on every entry is black.
            const int red = i < 216 ? 51 * ((i / 6) % 6) : 0;
            const int green = i < 216 ? 51 * (i / 36) : 0;
            const int blue = i < 216 ? 51 * (i % 6) : 0;
            // The file stores blue, green, red and a zero byte, hence the order of the expected
            // values. The assertion leaves the test at the first wrong entry, since one slip in
            // the formula would otherwise report up to 256 failures.
            ASSERT_EQ((std::array<int, 4>{e[0], e[1], e[2], e[3]}), (std::array<int, 4>{blue, green, red, 0}))
                << "entry " << i;
        }
    }
    // The indexes the art relies on.
    const unsigned char* t = res::kSheetB0 + 40;
    // Read back as red, green, blue. 215 is 5 * 36 + 5 * 6 + 5, so white; 30 is 5 * 6, pure red;
    // 108 is 3 * 36, green at 153; 11 is 6 + 5, red 51 with full blue; 204 is 5 * 36 + 4 * 6, full
    // green with red 204.
    EXPECT_EQ((std::array<int, 3>{t[4 * 215 + 2], t[4 * 215 + 1], t[4 * 215]}), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ((std::array<int, 3>{t[4 * 30 + 2], t[4 * 30 + 1], t[4 * 30]}), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ((std::array<int, 3>{t[4 * 108 + 2], t[4 * 108 + 1], t[4 * 108]}), (std::array<int, 3>{0, 153, 0}));
    EXPECT_EQ((std::array<int, 3>{t[4 * 11 + 2], t[4 * 11 + 1], t[4 * 11]}), (std::array<int, 3>{51, 0, 255}));
    EXPECT_EQ((std::array<int, 3>{t[4 * 204 + 2], t[4 * 204 + 1], t[4 * 204]}), (std::array<int, 3>{204, 255, 0}));
}

TEST(SpriteSheets, DefaultIsACopyOfB0) {
    EXPECT_EQ(std::memcmp(res::kSheetDefault, res::kSheetB0, res::kSheetBytes), 0);
}

// Compositing ANDs the mask and ORs the colour half over the background, so a colour pixel
// outside the silhouette would tint the background, and a silhouette pixel with no colour
// would punch a black hole into it.
TEST(SpriteSheets, MaskAndColourHalvesAgree) {
    // 0 and 255 both look black in the colour table, but 0 stands for no colour and 255 for a
    // drawn black pixel. Outlines must use 255, or they could not be told from holes.
    const std::set<int> allowed = {0, 255, 30, 108, 11, 204, 43};
    for (const NamedSheet& s : kSheets) {
        SCOPED_TRACE(s.name);
        int bad = 0;
        for (int y = 0; y < kHalf; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int m = Mask(s.bytes, x, y), c = Colour(s.bytes, x, y);
                // Mask index 215 is white, which leaves the background alone under AND, and colour
                // 0 leaves it alone under OR. Mask 0 clears the background and needs a colour to
                // put there.
                const bool ok = (m == 215 && c == 0) || (m == 0 && c != 0 && allowed.count(c));
                // The count rises for every bad pixel, but only the first five in a sheet are
                // reported in detail; the check after the loops gives the total.
                if (!ok && bad++ < 5) ADD_FAILURE() << "x " << x << " y " << y << ": mask " << m << ", colour " << c;
            }
        EXPECT_EQ(bad, 0);
    }
}

TEST(SpriteSheets, EachCellKeepsItsFigureColoursInEverySheet) {
    struct Figure {
        int main, accent;
    };
    // Indexed by cell, not by drawing: the poses move from cell to cell between sheets while the
    // colours stay. Cells 0 and 2 share one pair of colours with the roles swapped, and so do
    // cells 1 and 3.
    const Figure figures[4] = {{30, 11}, {108, 204}, {11, 30}, {204, 108}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE("sheet B" + std::to_string(s) + " cell " + std::to_string(k));
            // Tallies the colour half of one cell, 70 * 75 = 5250 pixels, by colour index.
            std::array<int, 256> count{};
            for (int y = 0; y < kHalf; ++y)
                for (int x = 0; x < kCell; ++x) ++count[Colour(kPoseSheets[s], k * kCell + x, y)];
            EXPECT_GT(count[size_t(figures[k].main)], 150);
            EXPECT_GT(count[size_t(figures[k].accent)], 30);
            EXPECT_GT(count[255], 100) << "outlines";
            EXPECT_GE(count[43], 1);
            EXPECT_LE(count[43], 8) << "grey is for single details";
            // Leaves out 0, the empty ground, and 255, the outlines. Any other index must belong
            // to this cell: a single pixel of 108 in cell 0, whose colours are 30 and 11, fails.
            for (int i = 1; i < 255; ++i) {
                const bool expected = i == figures[k].main || i == figures[k].accent || i == 43;
                EXPECT_TRUE(expected || count[size_t(i)] == 0) << "index " << i << " in " << count[size_t(i)] << " pixels";
            }
        }
}

TEST(SpriteSheets, FiguresStayInsideTheirCellsWithAMargin) {
    for (const NamedSheet& s : kSheets) {
        SCOPED_TRACE(s.name);
        for (int k = 0; k < 4; ++k) {
            for (int y = 0; y < kHalf; ++y) {
                // Cell k covers columns 70k to 70k + 69, so for cell 1 these are columns 70 and
                // 139. With both edges empty, neighbouring figures are at least two columns apart
                // and copying one cell cannot pick up a piece of the next.
                EXPECT_EQ(Mask(s.bytes, k * kCell, y), 215) << "cell " << k << " left edge, y " << y;
                EXPECT_EQ(Mask(s.bytes, k * kCell + kCell - 1, y), 215) << "cell " << k << " right edge, y " << y;
            }
            for (int x = 0; x < kCell; ++x) {
                EXPECT_EQ(Mask(s.bytes, k * kCell + x, 0), 215) << "cell " << k << " top, x " << x;
                // Row 74 is the last row of the mask half; the colour half starts directly below
                // it.
                EXPECT_EQ(Mask(s.bytes, k * kCell + x, kHalf - 1), 215) << "cell " << k << " bottom, x " << x;
            }
        }
    }
}

// Sheet s shows in cell k the drawing that B0 shows in cell (k + s) mod 4, so the next sheet
// moves every figure on by one drawing.
TEST(SpriteSheets, CellsCycleThroughTheFourDrawings) {
    std::vector<bool> drawing[4];
    // B0 is the reference. For example, cell 3 of sheet B2 must match drawing (3 + 2) % 4 = 1.
    // Silhouettes are compared and not colour pixels, because the colours belong to the cell and
    // would differ.
    for (int d = 0; d < 4; ++d) drawing[d] = Silhouette(res::kSheetB0, d);
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Difference(Silhouette(kPoseSheets[s], k), drawing[(k + s) % 4]), 0)
                << "sheet B" << s << " cell " << k;
}

// Four figures of a person's size in clearly different poses, not four copies of one shape.
TEST(SpriteSheets, TheFourDrawingsAreDistinctFullSizeFigures) {
    std::vector<bool> drawing[4];
    for (int d = 0; d < 4; ++d) {
        drawing[d] = Silhouette(res::kSheetB0, d);
        // The bounds start inside out, so the first pixel found sets all four. A drawing with no
        // pixels keeps them and gives -1 - 75 = -76 for the height, which fails the size check
        // below.
        int top = kHalf, bottom = -1, left = kCell, right = -1;
        for (int y = 0; y < kHalf; ++y)
            for (int x = 0; x < kCell; ++x)
                if (drawing[d][size_t(y * kCell + x)]) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        // The difference of two inclusive bounds is one less than the extent: 45 means at least 46
        // rows, and 25 below means at least 26 columns.
        EXPECT_GE(bottom - top, 45) << "drawing " << d;
        EXPECT_GE(right - left, 25) << "drawing " << d;
    }
    // Takes each of the six pairs once. The threshold is 300 differing pixels out of the 5250 in a
    // cell.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_GT(Difference(drawing[a], drawing[b]), 300) << a << " vs " << b;
}

// ---------------------------------------------------------------------------------------
// Icon 100
// ---------------------------------------------------------------------------------------

TEST(Icon100, HeaderAndStandardColours) {
    const unsigned char* h = res::kIcon100;
    ASSERT_EQ(res::kIcon100Size, res::kIcon100Bytes);
    // 40 bytes of header, 16 * 4 = 64 of colours, 32 * 16 = 512 of 4-bit pixels and 32 * 4 = 128
    // of mask make 744.
    ASSERT_EQ(res::kIcon100Size, 744u);
    EXPECT_EQ(U32(h + 0), 40u);
    EXPECT_EQ(U32(h + 4), 32u);
    // An icon's header gives twice its real height, because the colour rows and the mask rows are
    // counted together.
    EXPECT_EQ(U32(h + 8), 64u);
    EXPECT_EQ(U16(h + 12), 1);
    EXPECT_EQ(U16(h + 14), 4);
    EXPECT_EQ(U32(h + 16), 0u);
    const uint32_t used = U32(h + 32);
    // Zero also means the full table, which is 16 entries at 4 bits per pixel.
    EXPECT_TRUE(used == 0 || used == 16) << used;

    const int standard[16][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},     {128, 0, 128},   {0, 128, 128}, {192, 192, 192},
                                 {128, 128, 128}, {255, 0, 0},     {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) {
        const unsigned char* e = h + 40 + 4 * i;
        // The table above is written red, green, blue while the file stores blue first, so the
        // bytes are swapped round here.
        EXPECT_EQ((std::array<int, 4>{e[2], e[1], e[0], e[3]}),
                  (std::array<int, 4>{standard[i][0], standard[i][1], standard[i][2], 0}))
            << "entry " << i;
    }
}

// Where the mask is transparent the colour bits must be 0, or drawing the icon would invert
// the screen there instead of leaving it alone.
TEST(Icon100, TransparentPixelsCarryNoColour) {
    const unsigned char* colour = res::kIcon100 + 40 + 64;
    // 32 colour rows of 16 bytes each come first, which puts the mask at offset 616. Both parts
    // store their rows in the same order, so one row number serves for both without turning the
    // picture over.
    const unsigned char* mask = colour + 32 * 16;
    int transparent = 0;
    std::set<int> shown;
    for (int row = 0; row < 32; ++row)
        for (int x = 0; x < 32; ++x) {
            // The leftmost pixel is the high bit of its byte: x 10 is byte 1, shifted right by 5.
            const bool clear = (mask[row * 4 + x / 8] >> (7 - x % 8)) & 1;
            // Two pixels share a byte, the even x in the high half: x 5 is the low half of byte 2.
            const int index = (colour[row * 16 + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
            if (clear) {
                ++transparent;
                EXPECT_EQ(index, 0) << "x " << x << " row " << row;
            } else {
                shown.insert(index);
            }
        }
    EXPECT_GT(transparent, 50);
    // At least 301 of the 1024 pixels must be drawn, so that the icon is neither a solid square
    // nor nearly empty.
    EXPECT_LT(transparent, 32 * 32 - 300);
    EXPECT_GE(shown.size(), 4u) << "a picture, not a flat shape";
}

// ---------------------------------------------------------------------------------------
// The module record
// ---------------------------------------------------------------------------------------

const plat::ResourceData* FindModuleResource(LPCSTR type, LPCSTR name) {
    const plat::ModuleResources& m = SaverResources;
    for (size_t i = 0; i < m.resourceCount; ++i) {
        const plat::ResourceData& r = m.resources[i];
        // Resource types such as RT_BITMAP are small integers cast to pointers, so comparing the
        // pointers compares the numbers.
        if (r.type != type) continue;
        // A numbered name is matched by value, a text name without regard to case. The test on
        // r.name comes before strcasecmp because a numbered entry holds no address, and reading
        // text through it would crash.
        const bool match = IS_INTRESOURCE(name) ? r.name == name : !IS_INTRESOURCE(r.name) && strcasecmp(r.name, name) == 0;
        if (match) return &r;
    }
    return nullptr;
}

TEST(ModuleResources, DescriptionAndBinaryResources) {
    EXPECT_STREQ(SaverResources.description, "SCRNSAVE :Marivelle");
    for (const NamedSheet& s : kSheets) {
        const plat::ResourceData* r = FindModuleResource(RT_BITMAP, s.name);
        ASSERT_NE(r, nullptr) << s.name;
        // Compares addresses, not contents: the record has to point at the very array the sheet
        // tests examine, so what they establish holds for the resource too.
        EXPECT_EQ(r->data, s.bytes) << s.name;
        EXPECT_EQ(r->size, 43064u) << s.name;
    }
    const plat::ResourceData* icon = FindModuleResource(RT_ICON, MAKEINTRESOURCE(100));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->data, res::kIcon100);
    EXPECT_EQ(icon->size, res::kIcon100Size);
    // Five sheets and one icon, all looked up above, so there is no room for an entry the test
    // does not know about.
    EXPECT_EQ(SaverResources.resourceCount, 6u);
}

// Each text must fit the buffer the saver loads it into, or it would be cut.
TEST(ModuleResources, StringTable) {
    struct Case {
        uint16_t id;
        const char* text;
        size_t buffer;
    };
    const Case cases[] = {
        {1000, "PWProtected", 22},
        {1001, "control.ini", 13},
        {1002, "ScreenSaver", 22},
        {1003, "Password", 16},
        {1004, "The values for New Password and Retype New Password do not match.\n\nTry again.", 255},
        {1005, "Change Password", 30},
        {1006, "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again.", 255},
        {1007, "ScreenSaver.Marivelle", 40},
        {1008,
         "Not enough memory to start Help.\n\nQuit one or more applications to increase available memory, and then "
         "try again.",
         255},
        {1009, "control.hlp", 13},
        {1010,
         "The new password has characters that cannot be stored, so it was not changed.\n\nType it again using only "
         "letters, digits and symbols of Western European languages.",
         255},
    };
    const plat::ModuleResources& m = SaverResources;
    // With the count equal and each listed id found exactly once below, the table can hold no
    // string beyond these.
    ASSERT_EQ(m.stringCount, std::size(cases));
    for (const Case& c : cases) {
        const plat::StringEntry* found = nullptr;
        for (size_t i = 0; i < m.stringCount; ++i)
            if (m.strings[i].id == c.id) {
                EXPECT_EQ(found, nullptr) << "duplicate id " << c.id;
                // The search goes on after a match, so that a second entry with the same id is
                // noticed by the check above.
                found = &m.strings[i];
            }
        ASSERT_NE(found, nullptr) << c.id;
        EXPECT_STREQ(found->text, c.text) << c.id;
        // Strictly less, to leave room for the terminating zero: "control.ini" is 11 characters
        // and needs 12 of its 13 bytes.
        EXPECT_LT(std::strlen(found->text), c.buffer) << c.id;
    }
}

// ---------------------------------------------------------------------------------------
// Dialog templates
// ---------------------------------------------------------------------------------------

const plat::DialogTemplate* FindDialog(uint16_t id) {
    const plat::ModuleResources& m = SaverResources;
    for (size_t i = 0; i < m.dialogCount; ++i)
        if (m.dialogs[i].id == id) return &m.dialogs[i];
    return nullptr;
}

// Collects the ids in template order, which is also the order of tabbing. Items that share the id
// -1 are all kept, so the position of each counts in the comparison.
std::vector<int> ItemIds(const plat::DialogTemplate& t) {
    std::vector<int> ids;
    for (uint16_t i = 0; i < t.itemCount; ++i) ids.push_back(t.items[i].id);
    return ids;
}

// WS_VISIBLE is absent here; of the four dialogs, 2003 alone adds it.
constexpr uint32_t kPasswordDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

TEST(DialogTemplates, FramesAndItemOrder) {
    struct Case {
        uint16_t id;
        uint32_t style;
        int x, y, cx, cy;
        const char* caption;
        int pointSize;
        const char* face;
        std::vector<int> leadingIds;  // the items the saver addresses or tabs through, in order
    };
    const Case cases[] = {
        {2000, kPasswordDialogStyle, 8, 16, 174, 79, "Change Password", 8, "MS Sans Serif",
         {100, 104, 101, 105, 102, 106, 1, 109, 2}},
        {2001, kPasswordDialogStyle, 250, 175, 170, 96, "<name of screensaver>", 8, "MS Sans Serif",
         {-1, 103, 107, 1, 2, 108}},
        {2002, kPasswordDialogStyle, 8, 16, 174, 79, "<name of screen saver>", 8, "MS Sans Serif", {108, -1, 1}},
        {2003, kPasswordDialogStyle | WS_VISIBLE, 34, 32, 439, 170, "Marivelle", 8, "Helv",
         {101, 300, 303, 108, 109, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, 302, -1}},
    };
    ASSERT_EQ(SaverResources.dialogCount, std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const plat::DialogTemplate* t = FindDialog(c.id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->style, c.style);
        EXPECT_EQ((std::array<int, 4>{t->x, t->y, t->cx, t->cy}), (std::array<int, 4>{c.x, c.y, c.cx, c.cy}));
        EXPECT_STREQ(t->caption, c.caption);
        EXPECT_EQ(t->pointSize, c.pointSize);
        EXPECT_STREQ(t->faceName, c.face);
        std::vector<int> ids = ItemIds(*t);
        // The configuration dialog has further items after the 18 listed, which
        // ConfigurationLayout checks. Taking the smaller size keeps a template that is too short
        // from being padded with zeros, and it then fails on its length.
        if (c.id == 2003) ids.resize(std::min(ids.size(), c.leadingIds.size()));
        EXPECT_EQ(ids, c.leadingIds);
        // Comparing with both bits matters, since a plain test of the masked value would accept an
        // item that had just one of them.
        for (uint16_t i = 0; i < t->itemCount; ++i)
            EXPECT_EQ(t->items[i].style & (WS_CHILD | WS_VISIBLE), uint32_t(WS_CHILD | WS_VISIBLE)) << "item " << i;
    }
}

// The password dialogs' controls: labels, password fields and buttons as the dialog manager
// needs them for focus, tabbing and Enter.
TEST(DialogTemplates, PasswordDialogControls) {
    for (uint16_t id : {2000, 2001, 2002}) {
        SCOPED_TRACE(id);
        const plat::DialogTemplate* t = FindDialog(id);
        ASSERT_NE(t, nullptr);
        int defaults = 0;
        for (uint16_t i = 0; i < t->itemCount; ++i) {
            const plat::DialogItem& item = t->items[i];
            // Held as a string so that the comparisons below look at the text and not at pointers.
            const std::string cls = item.className;
            const uint32_t kind = item.style & 0xFF;
            SCOPED_TRACE(item.text);
            // Icons are tested before the other statics because the rules for labels, left aligned
            // and starting a group, do not apply to them.
            if (cls == "static" && kind == SS_ICON) {
                EXPECT_EQ(item.id, 108);
            } else if (cls == "static") {
                EXPECT_EQ(kind, uint32_t(SS_LEFT));
                EXPECT_TRUE(item.style & WS_GROUP);
            } else if (cls == "edit") {
                EXPECT_EQ(item.style & (ES_PASSWORD | WS_BORDER | WS_TABSTOP), uint32_t(ES_PASSWORD | WS_BORDER | WS_TABSTOP));
                EXPECT_STREQ(item.text, "");
            } else {
                // Whatever is neither a static nor an edit has to be a button, so a new class in
                // these dialogs stops the test here.
                ASSERT_EQ(cls, "button");
                EXPECT_TRUE(item.style & WS_TABSTOP);
                if (kind == BS_DEFPUSHBUTTON) {
                    ++defaults;
                    EXPECT_EQ(item.id, 1);
                } else {
                    EXPECT_EQ(kind, uint32_t(BS_PUSHBUTTON));
                }
            }
        }
        // Enter presses the default button, so there must be exactly one, and the check on its id
        // makes it OK.
        EXPECT_EQ(defaults, 1);
    }
    // Two blanks after the first full stop.
    EXPECT_STREQ(FindDialog(2001)->items[0].text,
                 "The screen saver you are using is password protected.  You must type in the screen saver password "
                 "to turn off the screen saver.");
    EXPECT_STREQ(FindDialog(2002)->items[1].text, "Incorrect password;\n\nCheck your screen saver password and try again.");
    // Item 0 is the icon. Its size of zero is left to the picture, as Windows does for SS_ICON.
    EXPECT_EQ(FindDialog(2002)->items[0].cx, 0);
    EXPECT_EQ(FindDialog(2002)->items[0].cy, 0);
}

TEST(DialogTemplates, ConfigurationLayout) {
    const plat::DialogTemplate* t = FindDialog(2003);
    ASSERT_NE(t, nullptr);
    std::vector<int> tabStops;
    bool programIcon = false;
    for (uint16_t i = 0; i < t->itemCount; ++i) {
        const plat::DialogItem& item = t->items[i];
        SCOPED_TRACE(item.text);
        EXPECT_NE(item.id, 110);
        EXPECT_STRCASENE(item.className, "cpArrow");
        // Tab visits the controls in template order, so this list is the tab sequence that is
        // compared after the loop.
        if (item.style & WS_TABSTOP) tabStops.push_back(item.id);
        // The first 18 items are the settings, the same ones whose ids FramesAndItemOrder lists.
        // Inserting a control among them means changing this number, that list and the fixed
        // positions used below.
        if (i < 18) {
            EXPECT_GE(item.x, 230) << "settings controls sit right of the program's part";
        } else {
            // Looks at the right edge, where the settings are judged by their left edge. An item
            // may end at 230 and another start there without the two overlapping.
            EXPECT_LE(item.x + item.cx, 230) << "the program's part stays left of x = 230";
            EXPECT_EQ(item.id, -1);
            if ((item.style & 0xFF) == SS_ICON) {
                programIcon = true;
                // The text of an SS_ICON item names its icon, and "#100" is the text form of
                // resource number 100, the icon tested above.
                EXPECT_STREQ(item.text, "#100");
                EXPECT_EQ((std::array<int, 4>{item.x, item.y, item.cx, item.cy}), (std::array<int, 4>{14, 8, 18, 20}));
            } else {
                EXPECT_EQ(item.style & 0xFF, uint32_t(SS_CENTER));
                EXPECT_GT(std::strlen(item.text), 0u);
            }
        }
    }
    // Checked after the loop, because the branch for the icon would simply not run if the icon
    // were absent.
    EXPECT_TRUE(programIcon);
    EXPECT_EQ(tabStops, (std::vector<int>{101, 300, 303, 108, 109, 1, 2}));

    // From here on items are picked by position, relying on the order that FramesAndItemOrder
    // fixes: 0 is id 101, 1 is 300, 3 is 108, 5 is the OK button and 16 is 302.
    const plat::DialogItem& refresh = t->items[0];
    EXPECT_STREQ(refresh.className, "edit");
    EXPECT_FALSE(refresh.style & ES_AUTOHSCROLL) << "the refresh text must not grow wider than its field";
    EXPECT_EQ(t->items[1].style & 0xFF, uint32_t(SBS_HORZ));
    EXPECT_STREQ(t->items[1].className, "scrollbar");
    EXPECT_EQ(t->items[3].style & 0xFF, uint32_t(BS_AUTOCHECKBOX));
    // The mask keeps the group bit with the button kind, so this also requires OK to start a new
    // group, apart from the settings before it.
    EXPECT_EQ(t->items[5].style & (0xFF | WS_GROUP), uint32_t(BS_DEFPUSHBUTTON | WS_GROUP));
    EXPECT_EQ(t->items[16].style & 0xFF, uint32_t(BS_OWNERDRAW));
    EXPECT_EQ(t->items[15].style & 0xFF, uint32_t(SS_BLACKFRAME));
}

}  // namespace
