// PNG through libpng's simplified API; GIF written here: palette, LZW and blocks.

#include "platform/backend/headless/image_io.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace plat {

// ---------------------------------------------------------------------------------------
// PNG
// ---------------------------------------------------------------------------------------

bool WritePng(const Surface& surface, const std::string& path) {
    const int w = surface.Width(), h = surface.Height();
    if (w <= 0 || h <= 0) return false;
    // The cast comes first so that the whole product is computed in size_t and not in int.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    uint8_t* p = rgb.data();
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = surface.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // Pixels hold red, green and blue from bit 16 downwards; the top byte is dropped, so
            // the file is opaque.
            p[0] = static_cast<uint8_t>(row[x] >> 16);
            p[1] = static_cast<uint8_t>(row[x] >> 8);
            p[2] = static_cast<uint8_t>(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding, as the loop above
    // wrote them.
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool ReadPng(const std::string& path, Surface& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between the two calls: the first fills in the file's own format, and this asks the
    // second to convert whatever it was to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    // Resized only after the decode succeeded, so a file that cannot be read leaves `out` as it
    // was.
    out.Resize(w, h);
    const uint8_t* p = rgba.data();
    for (int y = 0; y < h; ++y) {
        uint32_t* row = out.Row(y);
        for (int x = 0; x < w; ++x, p += 4) {
            uint32_t a = p[3];
            // Blends over black with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            // The top byte of the result stays 0.
            uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// GIF
// ---------------------------------------------------------------------------------------

namespace {

// Frames are compared and counted without their top byte, so a difference there alone is no
// change. It also leaves ~0u free as a value no pixel can have.
constexpr uint32_t kRgbMask = 0x00FFFFFF;

// Axis 0 is red, 1 green, 2 blue: axis 1 of 0x112233 shifts by 8 and gives 0x22.
int Channel(uint32_t c, int axis) { return static_cast<int>((c >> (16 - 8 * axis)) & 0xFF); }

// Up to 256 colours standing for the region's colours, and each colour's palette index.
struct Palette {
    std::vector<uint32_t> colors;
    std::unordered_map<uint32_t, uint8_t> index;
};

// One distinct colour and the number of pixels that have it. Median cut sorts these and not the
// pixels, so a frequent colour weighs more without making the list longer.
struct ColorCount {
    uint32_t color;
    uint32_t count;
};

// Median cut: split the box with the widest channel range at its pixel-weighted median
// until there are 256 boxes; each box's weighted mean becomes a palette entry.
std::vector<uint32_t> MedianCut(std::vector<ColorCount> colors) {
    // A half-open slice of `colors`. The boxes never overlap and together cover the list, so
    // sorting inside one leaves the contents of the others unchanged.
    struct Box {
        size_t begin, end;
        int axis, range;
    };
    auto measure = [&colors](Box& b) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (size_t i = b.begin; i < b.end; ++i)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], Channel(colors[i].color, a));
                hi[a] = std::max(hi[a], Channel(colors[i].color, a));
            }
        b.axis = 0;
        // Strictly greater, so equal ranges go to the earlier channel, red before green before
        // blue.
        for (int a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > hi[b.axis] - lo[b.axis]) b.axis = a;
        b.range = hi[b.axis] - lo[b.axis];
    };
    std::vector<Box> boxes{{0, colors.size(), 0, 0}};
    measure(boxes[0]);
    while (boxes.size() < 256) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box& a, const Box& b) { return a.range < b.range; });
        // The colours are distinct, so a range of 0 means a box with a single colour; if the
        // widest is such a box, nothing is left to split.
        if (widest->range == 0) break;
        Box b = *widest;
        std::sort(colors.begin() + static_cast<ptrdiff_t>(b.begin), colors.begin() + static_cast<ptrdiff_t>(b.end),
                  [axis = b.axis](const ColorCount& x, const ColorCount& y) {
                      return Channel(x.color, axis) < Channel(y.color, axis);
                  });
        uint64_t total = 0, half = 0;
        for (size_t i = b.begin; i < b.end; ++i) total += colors[i].count;
        // Both halves keep at least one colour, because a box with a range above 0 has two or more
        // and the loop stops before the last. Counts 5, 1, 1, 1 cut after the first, since 10 >=
        // 8; counts 1, 1, 6 cut after the second, when the loop runs out.
        size_t cut = b.begin + 1;
        for (size_t i = b.begin; i + 1 < b.end; ++i) {
            half += colors[i].count;
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        Box left{b.begin, cut, 0, 0}, right{cut, b.end, 0, 0};
        measure(left);
        measure(right);
        *widest = left;
        // push_back may move the vector and invalidate `widest`, so the left half has to be stored
        // before this.
        boxes.push_back(right);
    }
    std::vector<uint32_t> palette;
    for (const Box& b : boxes) {
        uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (int a = 0; a < 3; ++a) sum[a] += static_cast<uint64_t>(Channel(colors[i].color, a)) * colors[i].count;
            n += colors[i].count;
        }
        // Adding n / 2 rounds to nearest: three pixels of 10 and one of 21 give (51 + 2) / 4 = 13.
        // No box is empty, so n is never 0.
        palette.push_back(static_cast<uint32_t>(((sum[0] + n / 2) / n) << 16 | ((sum[1] + n / 2) / n) << 8 |
                                                ((sum[2] + n / 2) / n)));
    }
    return palette;
}

Palette BuildPalette(const std::vector<uint32_t>& pixels, int stride, const IRect& r) {
    std::unordered_map<uint32_t, uint32_t> counts;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = pixels.data() + static_cast<size_t>(y) * stride;
        for (int x = r.left; x < r.right; ++x) ++counts[row[x]];
    }
    Palette p;
    // With 256 colours or fewer the palette is exact and no pixel changes.
    if (counts.size() <= 256) {
        for (const auto& [color, n] : counts) p.colors.push_back(color);
        // A hash map has no defined order; sorting makes equal regions give equal palettes.
        std::sort(p.colors.begin(), p.colors.end());
        for (size_t i = 0; i < p.colors.size(); ++i) p.index[p.colors[i]] = static_cast<uint8_t>(i);
        return p;
    }
    std::vector<ColorCount> list;
    list.reserve(counts.size());
    for (const auto& [color, n] : counts) list.push_back({color, n});
    // Sorted for the same reason: the cut starts from an order that depends on the picture alone.
    std::sort(list.begin(), list.end(), [](const ColorCount& a, const ColorCount& b) { return a.color < b.color; });
    p.colors = MedianCut(std::move(list));
    for (const auto& [color, n] : counts) {
        // Each colour takes the palette entry at the smallest squared distance, the first one on a
        // tie. The largest possible distance, 3 * 255 * 255 = 195075, fits an int easily. The
        // search runs once per distinct colour, not once per pixel.
        int best = 0, bestDist = INT32_MAX;
        for (size_t i = 0; i < p.colors.size(); ++i) {
            int d = 0;
            for (int a = 0; a < 3; ++a) {
                int diff = Channel(color, a) - Channel(p.colors[i], a);
                d += diff * diff;
            }
            if (d < bestDist) bestDist = d, best = static_cast<int>(i);
        }
        p.index[color] = static_cast<uint8_t>(best);
    }
    return p;
}

// Variable-width codes, least significant bit first, cut into sub-blocks of 255 bytes.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(uint32_t code, int bits) {
        // New bits go above those still waiting: 5 and then 2, three bits each, make 5 | 2 << 3 =
        // 21. At most 7 bits wait between calls and a code has at most 12, so 32 bits are enough.
        acc_ |= code << used_;
        used_ += bits;
        while (used_ >= 8) {
            Byte(static_cast<uint8_t>(acc_));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    void Finish() {
        // The last partial byte goes out with zeros in its unused high bits.
        if (used_ > 0) Byte(static_cast<uint8_t>(acc_));
        if (!block_.empty()) FlushBlock();
        // A block of length 0 ends the image data, so it is written even when the last full block
        // has just gone out.
        out_.push_back(0);
    }

private:
    void Byte(uint8_t b) {
        block_.push_back(b);
        // The length is a single byte, so 255 is the most a block can hold.
        if (block_.size() == 255) FlushBlock();
    }
    void FlushBlock() {
        out_.push_back(static_cast<uint8_t>(block_.size()));
        out_.insert(out_.end(), block_.begin(), block_.end());
        block_.clear();
    }
    std::vector<uint8_t>& out_;
    std::vector<uint8_t> block_;
    uint32_t acc_ = 0;
    int used_ = 0;
};

// LZW as GIF uses it: codes grow from minCodeSize + 1 bits to 12, and a clear code starts
// a new dictionary when it is full. The dictionary maps (prefix code, next index) to a code
// through a small open-addressing hash, cheap to reset at every clear.
void EncodeLzw(const std::vector<uint8_t>& indexes, int minCodeSize, std::vector<uint8_t>& out) {
    constexpr int kHashSize = 8192;  // more than twice the 4096 codes: short probe runs
    std::array<int32_t, kHashSize> keys;
    std::array<uint16_t, kHashSize> codes;
    // The two special codes follow the plain indexes: with minCodeSize 8 they are 256 and 257, and
    // the first dictionary entry is 258.
    const uint32_t clear = 1u << minCodeSize, eoi = clear + 1;
    uint32_t next = eoi + 1;
    int codeSize = minCodeSize + 1;
    // -1 marks a free slot. A real key is a prefix below 4096 shifted by 8 plus an index, so it is
    // never negative.
    keys.fill(-1);

    out.push_back(static_cast<uint8_t>(minCodeSize));
    CodeWriter writer(out);
    writer.Put(clear, codeSize);
    // Needs at least one index; addFrame never passes on an empty region.
    uint32_t prefix = indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        const uint8_t k = indexes[i];
        const int32_t key = static_cast<int32_t>(prefix << 8 | k);
        // The multiplication spreads the key over 32 bits and the shift keeps the top 13, a slot
        // from 0 to 8191.
        uint32_t slot = (static_cast<uint32_t>(key) * 2654435761u) >> 19;
        while (keys[slot] != -1 && keys[slot] != key) slot = (slot + 1) & (kHashSize - 1);
        if (keys[slot] == key) {
            prefix = codes[slot];
            continue;
        }
        // The string stops being known at k: its code goes out, and the string with k added
        // becomes a new entry.
        writer.Put(prefix, codeSize);
        keys[slot] = key;
        codes[slot] = static_cast<uint16_t>(next);
        // The width grows only when the entry just added needs it, because the decoder builds its
        // table one entry behind. At 9 bits, adding 511 changes nothing, while adding 512 makes
        // the next code 10 bits wide.
        if (next >= (1u << codeSize)) ++codeSize;
        // Code 4095 is the last that fits 12 bits. The clear code still goes out at the full
        // width, and only then does the width fall back.
        if (++next == 4096) {
            writer.Put(clear, codeSize);
            keys.fill(-1);
            next = eoi + 1;
            codeSize = minCodeSize + 1;
        }
        // The index that broke the match starts the next string; it has not been written yet.
        prefix = k;
    }
    // One string is always still unwritten here; for a region of one pixel, where the loop never
    // runs, it is that pixel's index.
    writer.Put(prefix, codeSize);
    writer.Put(eoi, codeSize);
    writer.Finish();
}

void PutWord(std::vector<uint8_t>& out, int v) {
    // Low byte first, as GIF stores its numbers: 640 is written as 0x80, 0x02.
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// The image descriptor, local colour table and LZW data of one region of the canvas.
std::vector<uint8_t> EncodeRegion(const std::vector<uint32_t>& pixels, int stride, const IRect& r) {
    Palette palette = BuildPalette(pixels, stride, r);
    // The table size must be a power of two, at least 2: 5 colours take 3 bits and 8 entries, the
    // unused ones filled with black.
    int bits = 1;
    while ((1u << bits) < palette.colors.size()) ++bits;
    std::vector<uint8_t> out;
    out.push_back(0x2C);
    PutWord(out, r.left);
    PutWord(out, r.top);
    PutWord(out, r.Width());
    PutWord(out, r.Height());
    out.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));  // local colour table of 2^bits entries
    for (int i = 0; i < (1 << bits); ++i) {
        uint32_t c = i < static_cast<int>(palette.colors.size()) ? palette.colors[static_cast<size_t>(i)] : 0;
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
    std::vector<uint8_t> indexes;
    indexes.reserve(static_cast<size_t>(r.Width()) * r.Height());
    // Remembers the last colour so that runs of equal pixels skip the hash lookup; ~0u matches no
    // masked pixel, so the first one is always looked up.
    uint32_t lastColor = ~0u;
    uint8_t lastIndex = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = pixels.data() + static_cast<size_t>(y) * stride;
        for (int x = r.left; x < r.right; ++x) {
            if (row[x] != lastColor) lastColor = row[x], lastIndex = palette.index[row[x]];
            indexes.push_back(lastIndex);
        }
    }
    // GIF allows no minimum code size below 2, even for a table of two colours.
    EncodeLzw(indexes, std::max(bits, 2), out);
    return out;
}

}  // namespace

bool GifWriter::open(const std::string& path, int width, int height, int delayCentiseconds) {
    // A writer can be reused: a file still open is finished first, and its result is dropped.
    close();
    // GIF stores its dimensions in 16 bits.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    file_.reset(std::fopen(path.c_str(), "wb"));
    if (!file_) return false;
    width_ = width;
    height_ = height;
    delay_ = std::clamp(delayCentiseconds, 0, 0xFFFF);
    ok_ = true;
    havePrevious_ = false;
    pending_.clear();
    framesWritten_ = 0;
    previous_.assign(static_cast<size_t>(width) * height, 0);

    std::vector<uint8_t> head{'G', 'I', 'F', '8', '9', 'a'};
    PutWord(head, width);
    PutWord(head, height);
    head.insert(head.end(), {0x00, 0x00, 0x00});  // no global colour table; every frame has its own
    // The application extension that makes viewers loop for ever.
    const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    head.insert(head.end(), std::begin(loop), std::end(loop));
    Put(head.data(), head.size());
    return ok_;
}

void GifWriter::Put(const void* data, size_t n) {
    // A failure sticks: after one short write nothing more is written, and addFrame and close
    // report it.
    if (ok_ && std::fwrite(data, 1, n, file_.get()) != n) ok_ = false;
}

// A frame is held back until the next different one arrives or the file closes, because its delay
// comes before its pixels and may still grow.
void GifWriter::FlushPending() {
    if (pending_.empty()) return;
    // Graphic control: keep the frame in place (disposal 1) so later regions draw over it.
    const uint8_t control[] = {0x21, 0xF9, 0x04, 0x04, static_cast<uint8_t>(pendingDelay_ & 0xFF),
                               static_cast<uint8_t>(pendingDelay_ >> 8), 0x00, 0x00};
    Put(control, sizeof control);
    Put(pending_.data(), pending_.size());
    pending_.clear();
    ++framesWritten_;
}

bool GifWriter::addFrame(const Surface& frame) {
    if (!file_ || !ok_ || frame.Width() != width_ || frame.Height() != height_) return false;
    // The bounding box of what changed since the previous frame (everything, the first time).
    IRect changed;
    std::vector<uint32_t>& current = current_;
    current.resize(previous_.size());
    for (int y = 0; y < height_; ++y) {
        const uint32_t* src = frame.Row(y);
        uint32_t* dst = current.data() + static_cast<size_t>(y) * width_;
        const uint32_t* old = previous_.data() + static_cast<size_t>(y) * width_;
        int first = -1, last = -1;
        for (int x = 0; x < width_; ++x) {
            // The whole frame is copied even where nothing changed, since it becomes the reference
            // for the next one.
            dst[x] = src[x] & kRgbMask;
            if (!havePrevious_ || dst[x] != old[x]) {
                if (first < 0) first = x;
                last = x;
            }
        }
        // The right and bottom edges are exclusive: changes at x 3 and 7 in row 2 add {3, 2, 8,
        // 3}.
        if (first >= 0) changed = changed.Union({first, y, last + 1, y + 1});
    }
    // A frame equal to the last only lengthens the pending one, as far as the 16-bit delay allows.
    // From 65530, another 10 would pass 65535, so a new one-pixel frame carries the time on.
    if (havePrevious_ && changed.Empty() && pendingDelay_ + delay_ <= 0xFFFF) {
        pendingDelay_ += delay_;
        return ok_;
    }
    // Has to come before pending_ and pendingDelay_ are replaced, or the held frame would be lost.
    FlushPending();
    if (changed.Empty()) changed = {0, 0, 1, 1};  // an unchanged frame whose delay no longer fits
    pending_ = EncodeRegion(current, width_, changed);
    pendingDelay_ = delay_;
    // Swapping avoids a copy: the old reference becomes the buffer that the next call overwrites.
    previous_.swap(current);
    havePrevious_ = true;
    return ok_;
}

bool GifWriter::close() {
    // Closing twice, or without an open file, does no harm and returns false.
    if (!file_) return false;
    FlushPending();
    const uint8_t trailer = 0x3B;
    Put(&trailer, 1);
    bool ok = ok_;
    // fclose writes out what is still buffered, so a full disk may show up only here. release()
    // gives up ownership first, so the file is not closed a second time.
    if (std::fclose(file_.release()) != 0) ok = false;
    ok_ = false;
    return ok;
}

}  // namespace plat
