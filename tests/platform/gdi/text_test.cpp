// Text through FreeType: the dialog font's metrics, measuring, the DrawText layout (wrap,
// line breaks, alignment, tabs, '&' mnemonics), clipping, Windows-1252 glyphs, and the GDI
// text calls on a memory DC.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_lookup.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/win16.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using plat::IRect;
using plat::Surface;
using namespace plat::text;

// Canvas and the memory DC of TextDcTest both start in this grey, so their pixels can be compared
// directly. InkBounds counts a pixel as ink as soon as it differs from it.
constexpr uint32_t kGrey = 0xC0C0C0;
constexpr uint32_t kInk = 0x000000;

Surface Canvas(int w, int h) {
    Surface s(w, h);
    s.Fill(s.Bounds(), kGrey);
    return s;
}

// Grows a half-open box by one 1 by 1 rectangle per differing pixel, so a lone pixel at (4, 2)
// gives {4, 2, 5, 3}. A surface with no ink gives the default IRect, which the DT_CALCRECT test
// compares against.
IRect InkBounds(const Surface& s, uint32_t background = kGrey) {
    IRect ink;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.At(x, y) != background) ink = ink.Union({x, y, x + 1, y + 1});
    return ink;
}

// True when `b` is `a` moved by (dx, dy), the uncovered parts being background.
bool SameShifted(const Surface& a, const Surface& b, int dx, int dy) {
    // Walking over `b` rather than `a` checks the uncovered strip too: with dx = 3, the pixel at x
    // = 2 maps to sx = -1, outside `a`, and must be grey. Pixels of `a` that would move off `b`
    // are not looked at.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            int sx = x - dx, sy = y - dy;
            uint32_t want = a.Bounds().Contains(sx, sy) ? a.At(sx, sy) : kGrey;
            if (b.At(x, y) != want) return false;
        }
    return true;
}

// The static keeps the handle from the first call for the whole run, so it does not follow a later
// SetFaceFamilies; tests that swap the families call DialogFont() or OpenFont() instead. There is
// no null check, so a face must be installed when this is first called.
const Font& Dialog() {
    static auto font = DialogFont();
    return *font;
}

// Lays out (and draws, when `s` is given) with black ink; returns the text height.
int Block(Surface* s, IRect& rect, const char* text, unsigned format) {
    // The background fields keep their defaults; the clipping test that needs an opaque background
    // builds its own TextPaint.
    TextPaint paint;
    paint.textXrgb = kInk;
    // Without a surface the clip is an empty rectangle, which is enough for the measuring calls
    // that pass DT_CALCRECT. The length -1 stands for text that ends at its null byte.
    return DrawTextBlock(s, s ? s->Bounds() : IRect{}, Dialog(), rect, text, -1, format, paint);
}

int CalcWidth(const char* text, unsigned format = 0) {
    // DT_CALCRECT writes the text's extent back into `r`, so the width returned is that of the
    // widest line and not the 1000 put in.
    IRect r{0, 0, 1000, 100};
    Block(nullptr, r, text, format | DT_CALCRECT);
    return r.Width();
}

// Long enough to need four lines at a width of 210. The two blanks after "protected." fall inside
// a line there, so they must survive wrapping.
const char kPrompt[] =
    "The screen saver you are using is password protected.  You must type in the screen "
    "saver password to turn off the screen saver.";

// ---------------------------------------------------------------------------------------
TEST(FontMetricsTest, DialogFontHasTheClassicBaseUnits) {
    // Must come first and be fatal, because Dialog() below dereferences the font.
    ASSERT_NE(DialogFont(), nullptr) << "the UI face is not installed";
    EXPECT_EQ(PointsToPixels(8), 11);
    const FontMetrics& m = Dialog().Metrics();
    EXPECT_EQ(Dialog().EmPixels(), 11);
    EXPECT_EQ(m.aveCharWidth, 6);
    EXPECT_EQ(m.height, 13);
    EXPECT_EQ(m.ascent + m.descent, m.height);
    // The part of the cell beyond the em: 13 - 11 = 2 pixels.
    EXPECT_EQ(m.internalLeading, m.height - 11);
    EXPECT_GE(m.maxCharWidth, Dialog().CharWidth('W'));
    EXPECT_EQ(DialogBaseUnitX(), 6);
    EXPECT_EQ(DialogBaseUnitY(), 13);

    // The system font shares the 13 pixel cell but is bold, so the same eight characters must come
    // out wider than in the dialog font.
    auto system = SystemFont();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->Bold());
    EXPECT_FALSE(Dialog().Bold());
    EXPECT_EQ(system->Metrics().height, 13);
    EXPECT_GT(system->Measure("Password", 8), Dialog().Measure("Password", 8));
}

TEST(FontMetricsTest, EveryFaceNameGetsTheUiFace) {
    // The cast gives the list one element type; a bare nullptr beside string literals would keep
    // the compiler from deducing it.
    for (const char* face : {"MS Sans Serif", "Helv", "System", "Courier New", "", static_cast<const char*>(nullptr)}) {
        auto font = OpenFont(face, -11, false, false, false);
        ASSERT_NE(font, nullptr) << (face ? face : "(null)");
        EXPECT_EQ(font->FilePath(), Dialog().FilePath());
        // The average width of 6 shows that the size was honoured as well as the face, since the
        // file path alone is the same for every size.
        EXPECT_EQ(font->Metrics().aveCharWidth, 6);
    }
}

TEST(FontMetricsTest, HeightIsEmWhenNegativeAndCellWhenPositive) {
    // A positive 13 asks for a cell of 13, which an em of 11 fills; a height of 0 falls back to
    // the same default size.
    EXPECT_EQ(OpenFont("Helv", 13, false, false, false)->EmPixels(), 11);
    EXPECT_EQ(OpenFont("Helv", 0, false, false, false)->EmPixels(), 11);
    // For each cell height the font must be the largest that fits. Cell 13 gives em 11, so asking
    // for em 12 through the negative form, -(11 + 1), must give a cell taller than 13.
    for (int cell : {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 29, 36, 48, 72}) {
        auto font = OpenFont("Helv", cell, false, false, false);
        EXPECT_LE(font->Metrics().height, cell);
        auto larger = OpenFont("Helv", -(font->EmPixels() + 1), false, false, false);
        EXPECT_GT(larger->Metrics().height, cell) << "a larger em would still fit cell " << cell;
    }
}

class FaceFallbackTest : public ::testing::Test {
protected:
    // The families are global state that outlives a test, and Google Test runs TearDown even after
    // a fatal assertion, so the tests that follow find the default list again.
    void TearDown() override { SetFaceFamilies(DefaultFaceFamilies()); }
};

constexpr char kBothFamilies[] =
    "Liberation Sans and DejaVu Sans, each in four styles, must be installed (scripts/install-deps.sh)";

TEST_F(FaceFallbackTest, FamiliesAreFoundByNameWithEveryStyle) {
    const auto& defaults = DefaultFaceFamilies();
    // Guards the indexing of defaults[0] and defaults[1] below.
    ASSERT_GE(defaults.size(), 2u) << kBothFamilies;
    struct Want {
        const FaceFamily& family;
        const char *regular, *bold, *italic, *boldItalic;
    } wants[] = {
        {defaults[0], "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
         "LiberationSans-BoldItalic.ttf"},
        {defaults[1], "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
    };
    // Compares base names so that the install directory does not matter. With no slash in the path
    // rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
    auto file = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    for (const Want& w : wants) {
        EXPECT_EQ(file(w.family.regular), w.regular);
        EXPECT_EQ(file(w.family.bold), w.bold);
        EXPECT_EQ(file(w.family.italic), w.italic);
        EXPECT_EQ(file(w.family.boldItalic), w.boldItalic);
    }
    // A family the machine lacks is left out rather than replaced by fontconfig's nearest.
    EXPECT_TRUE(FindFaceFamilies({"No Such Family Anywhere"}).empty());
}

TEST_F(FaceFallbackTest, MissingFirstFamilyFallsBackToTheNext) {
    const auto& defaults = DefaultFaceFamilies();
    ASSERT_GE(defaults.size(), 2u) << kBothFamilies;
    // The first family cannot be opened, so the regular, bold and italic requests must all move on
    // to the second entry of the list.
    SetFaceFamilies({{"/nonexistent/a.ttf", "/nonexistent/b.ttf", "", ""}, defaults[1]});
    auto regular = OpenFont("MS Sans Serif", -11, false, false, false);
    auto bold = OpenFont("MS Sans Serif", -11, true, false, false);
    auto italic = OpenFont("MS Sans Serif", -11, false, true, false);
    ASSERT_TRUE(regular && bold && italic);
    // The style has to carry over to the next family: bold must come from its bold file and italic
    // from its italic one, not from the regular face.
    EXPECT_EQ(regular->FilePath(), defaults[1].regular);
    EXPECT_EQ(bold->FilePath(), defaults[1].bold);
    EXPECT_EQ(italic->FilePath(), defaults[1].italic);
}

TEST_F(FaceFallbackTest, NoFaceAtAllFailsCleanly) {
    // A file that exists but is no font must be skipped like a missing one.
    SetFaceFamilies({{"/etc/hostname", "", "", ""}, {"/nonexistent/a.ttf", "", "", ""}});
    // With no usable face, OpenFont and DialogFont report null, and CreateFont below returns a
    // zero handle.
    EXPECT_EQ(OpenFont("Helv", -11, false, false, false), nullptr);
    EXPECT_EQ(DialogFont(), nullptr);
    // The base units keep their usual values even with no font to measure, so dialog units can
    // still be turned into pixels.
    EXPECT_EQ(DialogBaseUnitX(), 6);
    EXPECT_EQ(DialogBaseUnitY(), 13);
    EXPECT_EQ(CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Helv"), 0);
}

// With too few file descriptors left for fontconfig, no font package is missing: the cause
// told must be the descriptors, not an install hint.
TEST_F(FaceFallbackTest, TooFewFileDescriptorsAreToldApartFromAMissingFont) {
    // Under the normal limits the result is 0; otherwise it is an errno value, EMFILE in the child
    // below.
    EXPECT_EQ(FontFilesOutOfReach(), 0);
    // Covers no free descriptor at all as well as a couple that are not enough.
    for (int spare : {0, 2}) {
        // The lowered limit and the filled descriptor table belong to the child, so the test
        // process keeps its own files and limits.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // open() hands out the lowest free number, so the loop below fills the gaps under the
            // highest descriptor and stops once it gets one above it. With 0, 1, 2 and 5 open it
            // takes 3, 4 and then 6.
            int highest = 0;
            for (int fd = 0; fd < 1024; ++fd)
                if (::fcntl(fd, F_GETFD) != -1) highest = fd;
            // Every descriptor below the limit taken, but `spare` of them.
            for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0 && fd < highest; fd = ::open("/dev/null", O_RDONLY)) {
            }
            // Counted again because the last open() of the loop lies above the earlier highest. In
            // the example above it is now 6, with no gap below it.
            highest = 0;
            for (int fd = 0; fd < 1024; ++fd)
                if (::fcntl(fd, F_GETFD) != -1) highest = fd;
            // The current limits are read first so that the hard limit is passed back unchanged;
            // lowering just the soft one needs no privilege.
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            // The limit is one more than the highest number that may be handed out. With highest =
            // 6 and spare = 2 it is 9, which leaves just 7 and 8 free.
            limit.rlim_cur = static_cast<rlim_t>(highest + 1 + spare);
            // Status 9 tells a refused limit from a wrong answer, which is status 1. _exit keeps
            // the child from running the exit handlers and flushing the buffered output it
            // inherited from the test process.
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(9);
            ::_exit(FontFilesOutOfReach() == EMFILE ? 0 : 1);
        }
        // A child killed by a signal fails WIFEXITED, so a crash in the lookup counts as a failure
        // too.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << spare << " spare descriptors: " << status;
    }
}

// ---------------------------------------------------------------------------------------
TEST(MeasureTest, WidthsAddUp) {
    const Font& f = Dialog();
    EXPECT_EQ(f.Measure("", 0), 0);
    EXPECT_EQ(f.Measure(nullptr, 5), 0);
    // "AV", "To" and "Wa" are pairs that fonts often kern and "ff" one they may join. The sums
    // must hold even so, because other tests find a character's place by measuring the text before
    // it.
    const std::string parts[] = {"AV", "To", "Wa", "ff", "Password:", "\xe9t\xe9", " "};
    for (const auto& a : parts)
        for (const auto& b : parts) {
            std::string ab = a + b;
            EXPECT_EQ(f.Measure(ab.data(), static_cast<int>(ab.size())),
                      f.Measure(a.data(), static_cast<int>(a.size())) + f.Measure(b.data(), static_cast<int>(b.size())))
                << ab;
        }
    // The ink of a drawn run ends within the measured advance (plus a glyph's overhang).
    Surface s = Canvas(200, 20);
    // The pen starts at x = 10, so ink may lie from column 10 up to 10 plus the advance, with one
    // pixel allowed for the overhang.
    f.Draw(s, s.Bounds(), 10, 2, "Password:", 9, kInk, false);
    IRect ink = InkBounds(s);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + f.Measure("Password:", 9) + 1);
}

// ---------------------------------------------------------------------------------------
TEST(DrawTextLayoutTest, HeightsOfLinesAndWrapping) {
    // Each line adds 13 to the height. "one\n\ntwo\n" has four: the blank one in the middle
    // counts, and so does the empty one after the last newline, giving 52, whereas an empty text
    // gives 0. A "\r\n" is one break, and DT_SINGLELINE ignores breaks.
    struct Case {
        const char* text;
        unsigned format;
        int width;
        int lines;
    } cases[] = {
        {"OK", 0, 200, 1},
        {"", 0, 200, 0},
        {"one\ntwo", 0, 200, 2},
        {"one\r\ntwo", 0, 200, 2},
        {"one\n\ntwo\n", 0, 200, 4},
        {"one\ntwo", DT_SINGLELINE, 200, 1},
        {kPrompt, 0, 210, 1},
        {kPrompt, DT_WORDBREAK, 210, 4},
        {kPrompt, DT_WORDBREAK, 2000, 1},
        {"Incorrect password;\n\nCheck your screen saver password and try again.", DT_WORDBREAK, 195, 4},
        {"a b c", DT_WORDBREAK, 1, 3},
    };
    for (const Case& c : cases) {
        // The origin is off zero so that a height written into `bottom` without adding `top` shows
        // up: four lines must end at 7 + 52 = 59.
        IRect r{5, 7, 5 + c.width, 300};
        int h = Block(nullptr, r, c.text, c.format | DT_CALCRECT);
        EXPECT_EQ(h, 13 * c.lines) << c.text;
        EXPECT_EQ(r.top, 7);
        EXPECT_EQ(r.bottom, 7 + h) << c.text;
    }
}

TEST(DrawTextLayoutTest, WrappedLinesFitAndKeepTheirWords) {
    IRect calc{0, 0, 210, 100};
    Block(nullptr, calc, kPrompt, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_LE(calc.Width(), 210);
    // The lower bound catches lines that are broken too early, which the upper bound alone would
    // let through.
    EXPECT_GT(calc.Width(), 180);
    // A line exactly as wide as the rectangle still fits.
    const int exact = Dialog().Measure("screen saver", 12);
    // At the exact width the two words share a line of 13; one pixel less moves "saver" to a
    // second line, for 26.
    for (int width : {exact, exact - 1}) {
        IRect r{0, 0, width, 100};
        EXPECT_EQ(Block(nullptr, r, "screen saver", DT_WORDBREAK | DT_CALCRECT), width == exact ? 13 : 26);
    }

    // Drawing each expected line alone gives the same pixels as the wrapped block, so the
    // breaks fall between the words where they should and the blanks at a break are gone.
    const char* lines[] = {"The screen saver you are using is", "password protected.  You must type in the",
                           "screen saver password to turn off the", "screen saver."};
    Surface wrapped = Canvas(230, 60), single = Canvas(230, 60);
    // From 2 to 212 is the same width of 210 as measured above, and four lines end at 2 + 52 = 54,
    // inside the bottom of 58.
    IRect r{2, 2, 212, 58};
    Block(&wrapped, r, kPrompt, DT_WORDBREAK);
    for (int i = 0; i < 4; ++i) {
        IRect line{2, 2 + 13 * i, 212, 2 + 13 * (i + 1)};
        Block(&single, line, lines[i], DT_SINGLELINE);
        EXPECT_LE(CalcWidth(lines[i]), 210) << lines[i];
    }
    // A shift of (0, 0) makes this a plain comparison of pixels.
    EXPECT_TRUE(SameShifted(single, wrapped, 0, 0));
}

TEST(DrawTextLayoutTest, CalcRectFitsTheWidestLine) {
    EXPECT_EQ(CalcWidth("OK"), Dialog().Measure("OK", 2));
    EXPECT_EQ(CalcWidth("short\nmuch longer line"), Dialog().Measure("much longer line", 16));
    // A word wider than the rectangle is not split: the rectangle grows to hold it.
    IRect r{0, 0, 20, 100};
    int h = Block(nullptr, r, "Unbreakable word", DT_WORDBREAK | DT_CALCRECT);
    // The two words take a line each, and the longer first one sets the width, although the
    // rectangle came in just 20 wide.
    EXPECT_EQ(h, 26);
    EXPECT_EQ(r.Width(), Dialog().Measure("Unbreakable", 11));
}

TEST(DrawTextLayoutTest, AlignmentMovesTheLeftAlignedPicture) {
    // The offsets below are worked out from this width with integer division, so the layout has to
    // round the same way: vertical centring gives (30 - 13) / 2 = 8, and the bottom gives 30 - 13
    // = 17.
    const int w = CalcWidth("Cancel");
    const IRect box{10, 4, 110, 34};  // 100 by 30
    struct Case {
        unsigned format;
        int dx, dy;
    } cases[] = {
        {DT_CENTER, (100 - w) / 2, 0},
        {DT_RIGHT, 100 - w, 0},
        {DT_SINGLELINE | DT_VCENTER, 0, (30 - 13) / 2},
        {DT_SINGLELINE | DT_BOTTOM, 0, 30 - 13},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, (100 - w) / 2, (30 - 13) / 2},
        {DT_VCENTER, 0, 0},  // vertical placement needs a single line
    };
    // The reference picture, at the top left of the box. The other formats must give the same
    // pixels at another place.
    Surface left = Canvas(120, 40);
    IRect r = box;
    Block(&left, r, "Cancel", DT_SINGLELINE);
    for (const Case& c : cases) {
        Surface moved = Canvas(120, 40);
        // Block takes the rectangle by reference and may change it, so the loop starts from a
        // fresh copy.
        r = box;
        Block(&moved, r, "Cancel", c.format);
        EXPECT_TRUE(SameShifted(left, moved, c.dx, c.dy)) << "format " << c.format;
    }
}

TEST(DrawTextLayoutTest, TabsExpandToEightAverageWidths) {
    // Tab stops lie 8 * 6 = 48 pixels apart. "a" ends before 48, so "b" starts there; the ten
    // letters in the next line run past 48, so "b" goes to 96.
    EXPECT_EQ(CalcWidth("a\tb", DT_EXPANDTABS), 48 + Dialog().CharWidth('b'));
    EXPECT_EQ(CalcWidth("abcdefghij\tb", DT_EXPANDTABS), 96 + Dialog().CharWidth('b'));
    // Without DT_EXPANDTABS the tab is measured like an ordinary character.
    EXPECT_EQ(CalcWidth("a\tb"), Dialog().Measure("a\tb", 3));
}

// ---------------------------------------------------------------------------------------
TEST(MnemonicTest, AmpersandUnderlinesTheNextCharacterOnly) {
    struct Case {
        const char* marked;
        const char* plain;
        int index;  // of the underlined character in `plain`
    } cases[] = {{"&Old Password:", "Old Password:", 0}, {"Set &Password...", "Set Password...", 4}};
    for (const Case& c : cases) {
        // The same text is drawn with and without the marker, so the pixels that differ are those
        // of the underline.
        Surface plain = Canvas(120, 16), marked = Canvas(120, 16);
        IRect r{4, 1, 120, 16};
        Block(&plain, r, c.plain, DT_SINGLELINE);
        r = {4, 1, 120, 16};
        Block(&marked, r, c.marked, DT_SINGLELINE);
        EXPECT_EQ(CalcWidth(c.marked), CalcWidth(c.plain));

        // The columns of the underlined character: the drawing starts at x = 4, and the characters
        // before it add their measured width. For "Set Password..." that is the width of "Set ".
        const int from = 4 + Dialog().Measure(c.plain, c.index);
        const int to = from + Dialog().CharWidth(static_cast<uint8_t>(c.plain[c.index]));
        int changedRows = 0;
        for (int y = 0; y < 16; ++y) {
            bool rowChanged = false;
            for (int x = 0; x < 120; ++x) {
                if (plain.At(x, y) == marked.At(x, y)) continue;
                rowChanged = true;
                EXPECT_EQ(marked.At(x, y), kInk);
                EXPECT_TRUE(x >= from && x < to) << c.marked << ": underline off its character at x " << x;
                // The cell starts at y = 1, so the first row below the baseline is 1 + ascent.
                EXPECT_GE(y, 1 + Dialog().Metrics().ascent) << c.marked << ": underline above the baseline";
            }
            // Adds 1 for a row with a difference; the total of 1 expected below means a line one
            // pixel thick.
            changedRows += rowChanged;
        }
        EXPECT_EQ(changedRows, 1) << c.marked;
    }
}

TEST(MnemonicTest, DoubledAmpersandAndNoPrefix) {
    auto draw = [](const char* text, unsigned format) {
        Surface s = Canvas(100, 16);
        IRect r{2, 1, 100, 16};
        Block(&s, r, text, format | DT_SINGLELINE);
        return s;
    };
    // A doubled '&' draws one literal '&', the same as a single one under DT_NOPREFIX. An '&' at
    // the end of the text, in the next check, draws nothing.
    EXPECT_TRUE(SameShifted(draw("A&B", DT_NOPREFIX), draw("A&&B", 0), 0, 0));
    EXPECT_TRUE(SameShifted(draw("AB", 0), draw("AB&", 0), 0, 0));
    EXPECT_EQ(CalcWidth("&Old", DT_NOPREFIX), Dialog().Measure("&Old", 4));

    // A key of 0 means that there is no mnemonic. In "A&&&B" the first two make a literal '&' and
    // the third marks the B.
    struct Case {
        const char* text;
        char key;
    } cases[] = {{"&Old Password:", 'O'}, {"Set &Password...", 'P'}, {"A&&B", 0},
                 {"A&&&B", 'B'},          {"trailing&", 0},          {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(MnemonicChar(c.text), c.key) << c.text;
}

// ---------------------------------------------------------------------------------------
TEST(ClipTest, NoPixelOutsideTheClip) {
    // Mixes descenders, a tall bar and accented capitals so that ink reaches towards the top and
    // the bottom of the cell. Font::Draw gets nine raw bytes, with the '&' as one of them.
    const char text[] = "Wgjy|&Q\xc5\xe7";
    // In order: the whole surface, a box inside it, a single column, a single row, and a box
    // partly off the surface. The starting positions include -6, where the text begins left of the
    // surface.
    const IRect clips[] = {{0, 0, 60, 20}, {13, 3, 37, 11}, {20, 0, 21, 20}, {0, 9, 60, 10}, {-5, -5, 8, 4}};
    for (const IRect& clip : clips) {
        for (int x : {-6, 0, 11, 30}) {
            Surface s = Canvas(60, 20);
            IRect touched = Dialog().Draw(s, clip, x, 2, text, 9, kInk, true);
            IRect ink = InkBounds(s);
            EXPECT_TRUE(ink.Empty() || ink.Intersect(clip) == ink)
                << "clip " << clip.left << "," << clip.top << " x " << x;
            // A union that changes nothing means that the ink lies within the rectangle Draw
            // returned, so a caller can rely on it as the changed area.
            EXPECT_EQ(touched.Union(ink), touched) << "ink outside the reported rectangle";
        }
    }
}

TEST(ClipTest, DrawTextClipsToItsRectangleUnlessNoClip) {
    IRect rect{10, 5, 40, 12};  // narrower and lower than the text
    Surface clipped = Canvas(120, 30), spilled = Canvas(120, 30);
    IRect r = rect;
    TextPaint opaque;
    // White differs from the grey canvas, so the bounds of the fill show the clip exactly, even
    // where no glyph reaches.
    opaque.opaque = true;
    opaque.bkXrgb = 0xFFFFFF;
    DrawTextBlock(&clipped, clipped.Bounds(), Dialog(), r, "Password:", -1, DT_SINGLELINE, opaque);
    EXPECT_EQ(InkBounds(clipped), rect) << "the background fill covers the rectangle, no more";
    r = rect;
    Block(&spilled, r, "Password:", DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBounds(spilled).right, rect.right);
    EXPECT_GT(InkBounds(spilled).bottom, rect.bottom);
}

// ---------------------------------------------------------------------------------------
TEST(Cp1252Test, BytesMapToTheirCharacters) {
    // The range 0x80 to 0x9F needs a table, as 0x80 is the euro sign; 0x81 has no character there
    // and maps to itself. From 0xA0 up, the byte equals the code point.
    struct Case {
        uint8_t ansi;
        char32_t unicode;
    } cases[] = {{'A', U'A'},          {0x80, U'\u20AC'}, {0x81, 0x81},      {0x8A, U'\u0160'},
                 {0x93, U'\u201C'},    {0x9F, U'\u0178'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'},
                 {0xFF, U'\u00FF'}};
    for (const Case& c : cases) EXPECT_EQ(AnsiToUnicode(c.ansi), c.unicode) << int(c.ansi);
}

TEST(Cp1252Test, AccentedAndHighCharactersRender) {
    auto glyph = [](const char* one) {
        Surface s = Canvas(20, 16);
        Dialog().Draw(s, s.Bounds(), 2, 1, one, 1, kInk, false);
        return s;
    };
    // 0x81 has no character of its own, so its picture serves as the reference for what the euro
    // sign must not look like.
    Surface e = glyph("e"), eAcute = glyph("\xe9"), euro = glyph("\x80"), missing = glyph("\x81");
    IRect inkE = InkBounds(e), inkAcute = InkBounds(eAcute);
    // Fatal because the edges of an empty rectangle would make the comparisons below meaningless.
    ASSERT_FALSE(inkAcute.Empty());
    EXPECT_LT(inkAcute.top, inkE.top) << "the accent sits above the e";
    EXPECT_EQ(inkAcute.bottom, inkE.bottom);
    EXPECT_FALSE(InkBounds(euro).Empty());
    EXPECT_FALSE(SameShifted(euro, missing, 0, 0)) << "0x80 drew the missing-glyph box";
}

// ---------------------------------------------------------------------------------------
// The GDI calls on a memory DC with a bitmap selected.
class TextDcTest : public gdi_test::GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        dc_ = MemoryDC(120, 30, RGB(0xC0, 0xC0, 0xC0));
        // Pixels() dereferences this surface, so the tests must not run without it.
        ASSERT_NE(plat::gdi::SurfaceOfDC(dc_), nullptr);
    }
    HDC dc_ = 0;
    // The DC's pixels as they stand, read through the gate.
    const Surface& Pixels() const { return *plat::gdi::SurfaceOfDC(dc_); }
};

TEST_F(TextDcTest, OpaqueFillsTheCellTransparentDoesNot) {
    // Taken before the font is created and compared at the end, after DeleteObject, so that a
    // leaked object shows up.
    const size_t live = plat::gdi::LiveObjectCount();
    HFONT font = CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    ASSERT_NE(font, 0);
    HGDIOBJ oldFont = SelectObject(dc_, font);
    DWORD extent = GetTextExtent(dc_, "OK", 2);
    // GetTextExtent packs the width into the low word and the height into the high word.
    EXPECT_EQ(LOWORD(extent), Dialog().Measure("OK", 2));
    EXPECT_EQ(HIWORD(extent), 13);

    SetTextColor(dc_, RGB(0, 0, 0x80));
    SetBkColor(dc_, RGB(0xFF, 0xFF, 0xFF));
    // SetBkMode returns the mode it replaces, which shows that a new DC starts opaque.
    EXPECT_EQ(SetBkMode(dc_, OPAQUE), OPAQUE);
    ASSERT_TRUE(TextOut(dc_, 5, 3, "OK", 2));
    EXPECT_EQ(InkBounds(Pixels()), (IRect{5, 3, 5 + LOWORD(extent), 16}));
    EXPECT_EQ(Pixels().At(5 + LOWORD(extent) - 1, 15), 0xFFFFFFu);  // the cell's corner
    // RGB() puts blue in the high byte, while a surface pixel has it in the low one, so navy must
    // read back as 0x000080. One such pixel proves that the colour was converted.
    bool navy = false;
    for (int y = 3; y < 16; ++y)
        for (int x = 5; x < 5 + LOWORD(extent); ++x) navy |= Pixels().At(x, y) == 0x000080;
    EXPECT_TRUE(navy);

    // Clears the first drawing so that the bounds below come from the transparent one alone.
    Fill(dc_, 0, 0, 120, 30, plat::PixelToColor(kGrey));
    EXPECT_EQ(SetBkMode(dc_, TRANSPARENT), OPAQUE);
    // The refused call must also leave the transparent mode in force, as the drawing that follows
    // has no white in it.
    EXPECT_EQ(SetBkMode(dc_, 7), 0) << "an unknown mode is refused";
    TextOut(dc_, 5, 3, "OK", 2);
    IRect ink = InkBounds(Pixels());
    EXPECT_FALSE(ink.Empty());
    // With just grey and navy allowed, a background fill fails here, and so would blended edge
    // pixels.
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x)
            EXPECT_TRUE(Pixels().At(x, y) == kGrey || Pixels().At(x, y) == 0x000080);

    // The font is taken out of the DC before it is deleted, because GDI does not allow deleting an
    // object that is still selected.
    SelectObject(dc_, oldFont);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(plat::gdi::LiveObjectCount(), live);
}

TEST_F(TextDcTest, TextLandsAtTheViewportOrigin) {
    Surface reference = Canvas(120, 30);
    // No font has been selected into the DC, so its text must match the system font drawn straight
    // to a surface at the origin's offset.
    SystemFont()->Draw(reference, reference.Bounds(), 10, 5, "Help", 4, kInk, false);
    SetBkMode(dc_, TRANSPARENT);
    SetViewportOrg(dc_, 10, 5);
    TextOut(dc_, 0, 0, "Help", 4);
    EXPECT_TRUE(SameShifted(reference, Pixels(), 0, 0));

    Fill(dc_, 0, 0, 120, 30, plat::PixelToColor(kGrey));
    // A rectangle in logical coordinates: its corner (0, 0) must land on pixel (10, 5), just as it
    // did for TextOut.
    RECT r{0, 0, 60, 13};
    DrawText(dc_, "Help", -1, &r, DT_SINGLELINE);
    EXPECT_TRUE(SameShifted(reference, Pixels(), 0, 0));
}

TEST_F(TextDcTest, DrawTextAndMetricsThroughTheDc) {
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc_, &tm));  // the stock system font: bold 8 points
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAveCharWidth, SystemFont()->Metrics().aveCharWidth);

    SetBkMode(dc_, TRANSPARENT);
    RECT r{0, 0, 70, 30};
    // The two words do not fit side by side in 70 pixels, so the result is two lines of 13.
    EXPECT_EQ(DrawText(dc_, "Change Password", -1, &r, DT_WORDBREAK | DT_CALCRECT), 26);
    EXPECT_EQ(r.bottom, 26);
    EXPECT_LE(r.right, 70);
    EXPECT_EQ(InkBounds(Pixels()), IRect{}) << "DT_CALCRECT draws nothing";
    RECT box{0, 0, 120, 30};
    // The value returned is the text height of 13 and not the bottom of the centred line, which
    // would be 8 + 13 = 21.
    EXPECT_EQ(DrawText(dc_, "Cancel", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 13);
    EXPECT_FALSE(InkBounds(Pixels()).Empty());

    // A handle that names no DC: each call below must report failure through its own return value,
    // FALSE or 0.
    const HDC bad = 0x7FFF;
    EXPECT_FALSE(TextOut(bad, 0, 0, "x", 1));
    EXPECT_EQ(DrawText(bad, "x", 1, &box, 0), 0);
    EXPECT_EQ(GetTextExtent(bad, "x", 1), 0u);
    EXPECT_FALSE(GetTextMetrics(bad, &tm));
    EXPECT_EQ(SetBkMode(bad, OPAQUE), 0);
}

}  // namespace
