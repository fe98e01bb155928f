// PNG snapshots round-trip exactly; GIF animations decode to the frames that went in (read
// back by a small decoder here, and by ImageMagick where it is installed).

#include "platform/backend/headless/image_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace plat {
namespace {

// Pictures are built in memory, written to a temporary directory that is new for each test, read
// back and compared with their source. PNG files come back through ReadPng. For GIF files, ReadGif
// walks the blocks, passes each image's packed data to DecodeLzw and paints the result on a
// running canvas, so an image that stores only the changed region still gives a whole frame.
// Pixels turns a surface into the same row-by-row list of 24-bit colours, which makes the two
// directly comparable.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/marivelle-image-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // The error_code form does not throw, so a failed clean-up cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

// Every pixel different from its neighbours in some channel, and the X byte set, which a
// file must not keep.
Surface Pattern(int w, int h) {
    // At x = 10, y = 3 the channels are 70, 39 and 10 ^ 3 = 9, which makes 0xFF462709. Along a row
    // the blue byte changes at each step, so a shift by one pixel is noticed.
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 |
                          static_cast<uint32_t>((y * 13) & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
    return s;
}

TEST_F(ImageFiles, PngRoundTripKeepsEveryPixelAndDropsTheXByte) {
    Surface in = Pattern(67, 41);  // odd sizes: the surface's stride is wider than a row
    ASSERT_TRUE(WritePng(in, Path("a.png")));
    Surface out;
    ASSERT_TRUE(ReadPng(Path("a.png"), out));
    ASSERT_EQ(out.Width(), 67);
    ASSERT_EQ(out.Height(), 41);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 67; ++x) ASSERT_EQ(out.At(x, y), in.At(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST_F(ImageFiles, PngFailuresAreReportedNotThrown) {
    Surface s = Pattern(4, 4), out;
    EXPECT_FALSE(WritePng(s, Path("no/such/dir/a.png")));
    // A surface without pixels is refused, even though the path itself could be written.
    EXPECT_FALSE(WritePng(Surface(), Path("empty.png")));
    EXPECT_FALSE(ReadPng(Path("missing.png"), out));
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before ReadPng opens it.
    std::ofstream(Path("junk.png")) << "not a png at all";
    EXPECT_FALSE(ReadPng(Path("junk.png"), out));
}

// --- a GIF decoder just big enough to check what the writer makes ----------------------

struct Gif {
    int width = 0, height = 0;
    bool loops = false;
    // delays, frames and paletteSizes grow together, so one index picks the same image in all
    // three.
    std::vector<int> delays;                  // per stored image, centiseconds
    std::vector<std::vector<uint32_t>> frames;  // the canvas after each image
    std::vector<int> paletteSizes;
    // Empty only if the trailer was reached. Images decoded before a failure stay in frames.
    std::string error;
};

// Turns packed codes into palette indices; an empty result means failure. With minCodeSize 2,
// codes 0 to 3 stand for themselves, 4 is clear, 5 is the end, 6 is the first free code, and
// reading starts with 3 bits.
std::vector<uint8_t> DecodeLzw(const std::vector<uint8_t>& data, int minCodeSize, size_t expected) {
    std::vector<uint8_t> out;
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    std::vector<std::vector<uint8_t>> dict;
    auto reset = [&] {
        // The clear and end codes get empty entries, so that a code is also its index in the
        // dictionary.
        dict.assign(static_cast<size_t>(clear + 2), {});
        for (int i = 0; i < clear; ++i) dict[static_cast<size_t>(i)] = {static_cast<uint8_t>(i)};
    };
    reset();
    int codeSize = minCodeSize + 1, prev = -1;
    size_t bit = 0;
    while (bit + static_cast<size_t>(codeSize) <= data.size() * 8) {
        int code = 0;
        // Codes are packed from the lowest bit up and may straddle bytes.
        for (int i = 0; i < codeSize; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == clear) {
            reset();
            codeSize = minCodeSize + 1;
            // The first code after a clear has no predecessor, so it must not add an entry.
            prev = -1;
            continue;
        }
        if (code == eoi) break;
        std::vector<uint8_t> entry;
        if (code < static_cast<int>(dict.size())) {
            entry = dict[static_cast<size_t>(code)];
        } else if (code == static_cast<int>(dict.size()) && prev >= 0) {
            // The code names the entry about to be added, which is the previous string plus its
            // own first byte. With minCodeSize 2, a run of index 1 may be sent as 1, 6: code 6 is
            // not in the dictionary yet and stands for 1 1.
            entry = dict[static_cast<size_t>(prev)];
            entry.push_back(entry[0]);
        } else {
            return {};  // a code the encoder could not have sent
        }
        // At 4096 entries the dictionary is full: nothing more is added and codes stay 12 bits
        // wide until the next clear.
        if (prev >= 0 && dict.size() < 4096) {
            std::vector<uint8_t> added = dict[static_cast<size_t>(prev)];
            added.push_back(entry[0]);
            dict.push_back(added);
            // The width grows as soon as the next free code needs another bit: with 3-bit codes,
            // when the size reaches 8. A change one entry early or late would garble all that
            // follows.
            if (dict.size() == (1u << codeSize) && codeSize < 12) ++codeSize;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        prev = code;
    }
    // Too few or too many indices count as failure, so the caller can index the result by width
    // and height.
    if (out.size() != expected) return {};
    return out;
}

Gif ReadGif(const std::string& path) {
    Gif g;
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t p = 0;
    auto need = [&](size_t n) { return p + n <= b.size(); };
    // GIF stores 16-bit numbers low byte first: the bytes 0x61, 0x00 give 97.
    auto word = [&](size_t at) { return b[at] | b[at + 1] << 8; };
    // The signature takes 6 bytes and the screen descriptor 7. The comma sets the error and then
    // returns g, here and in the checks below.
    if (!need(13) || std::string(b.begin(), b.begin() + 6) != "GIF89a") return g.error = "header", g;
    g.width = word(6);
    g.height = word(8);
    if (b[10] & 0x80) return g.error = "unexpected global palette", g;
    p = 13;
    std::vector<uint32_t> canvas(static_cast<size_t>(g.width) * g.height, 0);
    // Set by a graphic control extension ahead of an image; -1 marks an image that had none before
    // it.
    int delay = -1;
    while (need(1)) {
        uint8_t kind = b[p++];
        if (kind == 0x3B) return g;
        if (kind == 0x21) {
            if (!need(1)) break;
            uint8_t label = b[p++];
            // p is at the block's length byte; the flags follow it, then the delay.
            if (label == 0xF9 && need(6)) delay = word(p + 2);
            if (label == 0xFF && need(12) && std::string(b.begin() + p + 1, b.begin() + p + 12) == "NETSCAPE2.0")
                g.loops = true;
            while (need(1) && b[p]) p += 1 + b[p];
            // Steps over the zero byte that ends the chain of sub-blocks. Extensions of other
            // kinds are passed over in the same way.
            ++p;
            continue;
        }
        if (kind != 0x2C || !need(9)) return g.error = "bad block", g;
        int left = word(p), top = word(p + 2), w = word(p + 4), h = word(p + 6);
        uint8_t flags = b[p + 8];
        p += 9;
        if (!(flags & 0x80)) return g.error = "no local palette", g;
        // The low three flag bits hold the size as a power of two: 1 gives 2 << 1 = 4 entries.
        int entries = 2 << (flags & 7);
        // The extra byte is the minimum code size, which follows the palette.
        if (!need(static_cast<size_t>(entries) * 3 + 1)) break;
        std::vector<uint32_t> palette;
        for (int i = 0; i < entries; ++i, p += 3) palette.push_back(b[p] << 16 | b[p + 1] << 8 | b[p + 2]);
        int minCode = b[p++];
        std::vector<uint8_t> data;
        while (need(1) && b[p]) {
            if (!need(1u + b[p])) return g.error = "truncated", g;
            // Sub-blocks hold at most 255 bytes each and codes run on across them, so they are
            // joined before decoding.
            data.insert(data.end(), b.begin() + static_cast<ptrdiff_t>(p) + 1,
                        b.begin() + static_cast<ptrdiff_t>(p) + 1 + b[p]);
            p += 1 + b[p];
        }
        ++p;
        // Checked before painting, since the loops below write straight into the canvas.
        if (left + w > g.width || top + h > g.height) return g.error = "image outside the canvas", g;
        std::vector<uint8_t> idx = DecodeLzw(data, minCode, static_cast<size_t>(w) * h);
        if (idx.empty()) return g.error = "LZW", g;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                canvas[static_cast<size_t>(top + y) * g.width + left + x] =
                    palette[idx[static_cast<size_t>(y) * w + x]];
        // Stores a copy of the whole canvas; pixels outside this image keep what earlier images
        // painted.
        g.frames.push_back(canvas);
        g.delays.push_back(delay);
        g.paletteSizes.push_back(entries);
    }
    // Also reached by the breaks above, when the data ends in the middle of a block.
    g.error = "no trailer";
    return g;
}

std::vector<uint32_t> Pixels(const Surface& s) {
    std::vector<uint32_t> v;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) v.push_back(s.At(x, y) & 0xFFFFFF);
    return v;
}

TEST_F(ImageFiles, GifFramesDecodeExactlyAndRepeatsLengthenTheFrame) {
    const int w = 97, h = 61;
    Surface a(w, h), b2(w, h);
    a.Fill(a.Bounds(), 0x000000);
    a.Fill({10, 10, 30, 40}, 0xFF0000);
    a.Fill({50, 5, 60, 15}, 0x00FF80);
    b2.CopyFrom(a, a.Bounds(), 0, 0);
    b2.Fill({70, 30, 90, 50}, 0x2040C0);  // only this region changes

    GifWriter gif;
    ASSERT_TRUE(gif.open(Path("a.gif"), w, h, 5));
    ASSERT_TRUE(gif.addFrame(a));
    // A frame equal to the one before is not stored again but adds its time: three at 5
    // centiseconds make one image of 15.
    ASSERT_TRUE(gif.addFrame(a));
    ASSERT_TRUE(gif.addFrame(a));
    ASSERT_TRUE(gif.addFrame(b2));
    // The refusal must leave the writer usable: close still succeeds and the count stays at 2.
    EXPECT_FALSE(gif.addFrame(Surface(w + 1, h)));  // wrong size: refused
    ASSERT_TRUE(gif.close());
    EXPECT_EQ(gif.FramesWritten(), 2);

    Gif g = ReadGif(Path("a.gif"));
    ASSERT_EQ(g.error, "");
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
    EXPECT_TRUE(g.loops);
    ASSERT_EQ(g.frames.size(), 2u);
    EXPECT_EQ(g.delays, (std::vector<int>{15, 5}));
    EXPECT_EQ(g.frames[0], Pixels(a));
    EXPECT_EQ(g.frames[1], Pixels(b2));
    EXPECT_EQ(g.paletteSizes[0], 4);  // three colours: an exact palette of the next power of two
}

TEST_F(ImageFiles, GifSurvivesDictionaryResetsAndReducesManyColours) {
    // 256 colours in noise fill the LZW dictionary many times over: exact decode required.
    const int w = 256, h = 200;
    Surface noise(w, h);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) noise.Row(y)[x] = (rng() % 256) * 0x010101u;
    // A smooth gradient of 65536 colours must come out close, through 256.
    Surface gradient(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            gradient.Row(y)[x] = static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x40;

    GifWriter gif;
    ASSERT_TRUE(gif.open(Path("b.gif"), w, h, 10));
    ASSERT_TRUE(gif.addFrame(noise));
    ASSERT_TRUE(gif.addFrame(gradient));
    ASSERT_TRUE(gif.close());
    Gif g = ReadGif(Path("b.gif"));
    ASSERT_EQ(g.error, "");
    ASSERT_EQ(g.frames.size(), 2u);
    // The noise has no more than 256 greys, which fit a palette exactly, so no deviation is
    // allowed here.
    EXPECT_EQ(g.frames[0], Pixels(noise));
    EXPECT_EQ(g.paletteSizes[1], 256);
    std::vector<uint32_t> want = Pixels(gradient);
    long total = 0;
    int worst = 0;
    for (size_t i = 0; i < want.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            int d = std::abs(static_cast<int>((want[i] >> shift) & 0xFF) - static_cast<int>((g.frames[1][i] >> shift) & 0xFF));
            total += d;
            worst = std::max(worst, d);
        }
    // The mean is over every channel of every pixel: 256 * 200 * 3 = 153600 values, whose
    // differences must add up to less than 614400.
    EXPECT_LT(static_cast<double>(total) / (want.size() * 3), 4.0);
    // The mean alone could hide a few badly wrong pixels; this bounds each single channel.
    EXPECT_LE(worst, 16);
}

// A second opinion from another decoder: ImageMagick's, frame by frame.
TEST_F(ImageFiles, GifReadsBackThroughImageMagick) {
    // A missing tool fails the test instead of skipping it.
    ASSERT_EQ(std::system("command -v convert >/dev/null 2>&1 && command -v identify >/dev/null 2>&1"), 0)
        << "ImageMagick's convert and identify are missing (scripts/install-deps.sh installs them)";
    const int w = 120, h = 90;
    Surface f0(w, h), f1(w, h);
    std::mt19937 rng(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f0.Row(y)[x] = (rng() % 300) * 0x00550Bu & 0xFFFFFF;  // > 256 colours
    f1.CopyFrom(f0, f0.Bounds(), 0, 0);
    f1.Fill({20, 30, 60, 50}, 0xFFFF00);
    GifWriter gif;
    ASSERT_TRUE(gif.open(Path("c.gif"), w, h, 4));
    ASSERT_TRUE(gif.addFrame(f0));
    ASSERT_TRUE(gif.addFrame(f1));
    ASSERT_TRUE(gif.close());

    std::string info = Path("info.txt");
    // For each image: canvas width and height, delay in centiseconds, page size. Error output goes
    // into the same file, so a warning shows up as an extra line and fails the comparison.
    ASSERT_EQ(std::system(("identify -format '%W %H %T %P\\n' '" + Path("c.gif") + "' > '" + info + "' 2>&1").c_str()), 0);
    std::ifstream in(info);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"120 90 4 120x90", "120 90 4 120x90"}));

    // -coalesce fills each image out to the whole picture, as ReadGif does with its canvas.
    // Without it a file could hold just the changed region.
    ASSERT_EQ(std::system(("convert '" + Path("c.gif") + "' -coalesce '" + Path("frame-%d.png") + "'").c_str()), 0);
    Surface back;
    ASSERT_TRUE(ReadPng(Path("frame-1.png"), back));
    ASSERT_EQ(back.Width(), w);
    ASSERT_EQ(back.Height(), h);
    Gif mine = ReadGif(Path("c.gif"));
    ASSERT_EQ(mine.frames.size(), 2u);
    EXPECT_EQ(Pixels(back), mine.frames[1]);  // both decoders agree on every pixel
    // Column 40, rows 30 to 49, lies inside the yellow rectangle. That colour must come out exact
    // even though the picture around it has more colours than a palette holds.
    for (int y = 30; y < 50; ++y) EXPECT_EQ(back.At(40, y), 0xFFFF00u);
}

}  // namespace
}  // namespace plat
