// FreeType behind the platform's fonts: which face file the UI uses, its metrics by the
// classic definitions, and hinted monochrome glyphs cached per font and character.
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_calls.h"
#include "platform/gdi/font_lookup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace plat::text {

namespace {

// The one place that chooses the UI face. Liberation Sans at an 11-pixel em has the classic
// dialog font's base units (6 by 13); DejaVu Sans is on nearly every Debian system.
const std::vector<FaceFamily>& DefaultFamilies() {
    static const std::vector<FaceFamily> families = FindFaceFamilies({"Liberation Sans", "DejaVu Sans"});
    return families;
}

constexpr int kDialogPoints = 8;

// The bytes 0x80-0x9F of Windows-1252; 0 marks the five the code page leaves unassigned.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

class Library {
public:
    Library() {
        const FontCalls* ft = Fonts();
        if (!ft || ft->FT_Init_FreeType(&lib_) != 0) lib_ = nullptr;
    }
    ~Library() {
        if (lib_) Fonts()->FT_Done_FreeType(lib_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library Get() const { return lib_; }

private:
    FT_Library lib_ = nullptr;
};

std::shared_ptr<Library> SharedLibrary() {
    static const auto lib = std::make_shared<Library>();
    return lib;
}

struct FaceDeleter {
    void operator()(FT_Face face) const { Fonts()->FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

FacePtr LoadFace(FT_Library lib, const std::string& path) {
    if (!lib || path.empty()) return nullptr;
    // A library was made, so the calls are there.
    const FontCalls& ft = *Fonts();
    FT_Face face = nullptr;
    if (ft.FT_New_Face(lib, path.c_str(), 0, &face) != 0) return nullptr;
    FacePtr owned(face);
    if (!FT_IS_SCALABLE(face)) return nullptr;
    // Glyphs are looked up by Unicode; a face without a Unicode map is of no use here.
    if (ft.FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return nullptr;
    return owned;
}

// The vertical design metrics the classic platform reads (the OS/2 "Windows" ascent and
// descent), with the horizontal header as the fallback.
struct DesignMetrics {
    int unitsPerEm = 2048;
    int ascent = 0, descent = 0, lineGap = 0;
    int strikePos = 0, strikeSize = 0;
};

DesignMetrics ReadDesign(FT_Face face) {
    DesignMetrics d;
    d.unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    d.ascent = face->ascender;
    d.descent = -face->descender;
    int hheaSpan = d.ascent + d.descent;
    d.lineGap = std::max(0, face->height - hheaSpan);
    if (auto* os2 = static_cast<TT_OS2*>(Fonts()->FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            d.ascent = os2->usWinAscent;
            d.descent = os2->usWinDescent;
            // The external leading is the line spacing beyond the cell.
            d.lineGap = std::max(0, face->height - (d.ascent + d.descent));
        }
        d.strikePos = os2->yStrikeoutPosition;
        d.strikeSize = os2->yStrikeoutSize;
    }
    return d;
}

int CeilScale(int units, int em, int upem) {
    return units <= 0 ? 0 : (units * em + upem - 1) / upem;
}
int RoundScale(int units, int em, int upem) {
    return (units * em * 2 + upem) / (2 * upem);
}
int CellHeightAt(const DesignMetrics& d, int em) {
    return CeilScale(d.ascent, em, d.unitsPerEm) + CeilScale(d.descent, em, d.unitsPerEm);
}

struct Registry {
    std::vector<FaceFamily> families = DefaultFamilies();
    // By file, em and style: the style decides the hinting even when a style falls back
    // to another style's file.
    std::map<std::tuple<std::string, int, bool, bool>, std::weak_ptr<Strike>> strikes;
    std::map<std::string, std::optional<DesignMetrics>> designs;  // nullopt: will not load
    bool reportedMissing = false;
    std::shared_ptr<Font> dialogFont, systemFont;
    bool madeDialog = false, madeSystem = false;
};

Registry& Reg() {
    static Registry reg;
    return reg;
}

// The files to try for a style, best first: the exact style in each family, then the same
// weight upright, then each family's regular face.
std::vector<std::string> FaceCandidates(bool bold, bool italic) {
    std::vector<std::string> out;
    auto add = [&](bool b, bool i) {
        for (const auto& f : Reg().families) {
            const std::string& path = b ? (i ? f.boldItalic : f.bold) : (i ? f.italic : f.regular);
            if (!path.empty() && std::find(out.begin(), out.end(), path) == out.end())
                out.push_back(path);
        }
    };
    add(bold, italic);
    if (italic) add(bold, false);
    add(false, false);
    return out;
}

void ReportMissingFace() {
    Registry& reg = Reg();
    if (reg.reportedMissing) return;
    reg.reportedMissing = true;
    if (!Fonts()) return;  // said when the libraries would not load
    if (int lack = FontFilesOutOfReach()) {
        std::fprintf(stderr, "marivelle: no usable UI font: font files cannot be opened (%s); text will not be drawn\n",
                     std::strerror(lack));
        return;
    }
    std::fprintf(stderr,
                 "marivelle: no usable UI font: install the Debian package fonts-liberation2 "
                 "(or fonts-dejavu-core); text will not be drawn\n");
}

}  // namespace

char32_t AnsiToUnicode(uint8_t ansi) {
    if (ansi >= 0x80 && ansi <= 0x9F) {
        char16_t u = kCp1252High[ansi - 0x80];
        return u ? u : ansi;
    }
    return ansi;
}

int PointsToPixels(int points) {
    // Rounded half away from zero: 8 points are 10.67 pixels and make an 11-pixel em.
    int n = points * 96;
    return n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72);
}

// ---------------------------------------------------------------------------------------
// Strike: one face at one pixel size. Fonts that differ only in underline or strike-out
// share it, and with it the glyph cache.
// ---------------------------------------------------------------------------------------
class Strike {
public:
    struct Glyph {
        int advance = 0;
        int left = 0, top = 0;  // bitmap origin from the pen position and the baseline
        int width = 0, rows = 0;
        std::vector<uint8_t> bits;  // one byte per pixel, 1 = ink
    };

    Strike(std::shared_ptr<Library> lib, FacePtr face, std::string path, int em, bool bold,
           bool italic)
        : lib_(std::move(lib)), face_(std::move(face)), path_(std::move(path)), em_(em),
          bold_(bold), italic_(italic) {
        Fonts()->FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(em_));
        ComputeMetrics();
    }

    const FontMetrics& Metrics() const { return metrics_; }
    int Em() const { return em_; }
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }
    const std::string& Path() const { return path_; }
    int UnderlineRow() const { return underlineRow_; }
    int UnderlineThickness() const { return underlineThick_; }
    int StrikeRow() const { return strikeRow_; }
    int StrikeThickness() const { return strikeThick_; }

    const Glyph& GlyphFor(uint8_t ansi) {
        if (!loaded_[ansi]) {
            glyphs_[ansi] = Render(ansi);
            loaded_[ansi] = true;
        }
        return glyphs_[ansi];
    }

private:
    Glyph Render(uint8_t ansi) {
        Glyph g;
        FT_Face face = face_.get();
        const FontCalls& ft = *Fonts();
        FT_UInt index = ft.FT_Get_Char_Index(face, AnsiToUnicode(ansi));  // 0: the "missing" box
        // Full hinting for a monochrome target gives the crisp stems of a bitmap font. The
        // bold faces' own hints thin many stems to one pixel at dialog sizes, so that bold
        // reads as regular; the auto-hinter keeps them two pixels wide.
        FT_Int32 flags = FT_LOAD_TARGET_MONO | (bold_ ? FT_LOAD_FORCE_AUTOHINT : 0);
        if (ft.FT_Load_Glyph(face, index, flags) != 0) return g;
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (ft.FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.bits.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
        for (int r = 0; r < g.rows; ++r) {
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
            for (int c = 0; c < g.width; ++c)
                g.bits[static_cast<size_t>(r * g.width + c)] = (src[c >> 3] >> (7 - (c & 7))) & 1;
        }
        return g;
    }

    void ComputeMetrics() {
        DesignMetrics d = ReadDesign(face_.get());
        int upem = d.unitsPerEm;
        FontMetrics& m = metrics_;
        m.ascent = CeilScale(d.ascent, em_, upem);
        m.descent = CeilScale(d.descent, em_, upem);
        m.height = m.ascent + m.descent;
        m.internalLeading = std::max(0, m.height - em_);
        m.externalLeading = RoundScale(d.lineGap, em_, upem);

        int letters = 0;
        for (int c = 'A'; c <= 'Z'; ++c) letters += GlyphFor(static_cast<uint8_t>(c)).advance;
        for (int c = 'a'; c <= 'z'; ++c) letters += GlyphFor(static_cast<uint8_t>(c)).advance;
        m.aveCharWidth = (letters + 26) / 52;
        m.maxCharWidth = 0;
        for (int c = 0x20; c <= 0xFF; ++c)
            m.maxCharWidth = std::max(m.maxCharWidth, GlyphFor(static_cast<uint8_t>(c)).advance);

        FT_Face face = face_.get();
        underlineThick_ = std::max(1, RoundScale(face->underline_thickness, em_, upem));
        // underline_position is the centre of the stroke, negative below the baseline.
        int depth2 = -face->underline_position * em_ * 2 / upem;  // in half pixels
        int offset = std::max(0, (depth2 - underlineThick_ + 1) / 2);
        underlineRow_ = std::clamp(m.ascent + offset, 0, std::max(0, m.height - underlineThick_));

        if (d.strikeSize > 0) {
            strikeThick_ = std::max(1, RoundScale(d.strikeSize, em_, upem));
            strikeRow_ = m.ascent - RoundScale(d.strikePos, em_, upem);
        } else {
            strikeThick_ = underlineThick_;
            strikeRow_ = m.ascent - std::max(1, m.ascent * 3 / 10);
        }
        strikeRow_ = std::clamp(strikeRow_, 0, std::max(0, m.height - strikeThick_));
    }

    std::shared_ptr<Library> lib_;  // outlives the face
    FacePtr face_;
    std::string path_;
    int em_;
    bool bold_, italic_;
    FontMetrics metrics_;
    int underlineRow_ = 0, underlineThick_ = 1, strikeRow_ = 0, strikeThick_ = 1;
    std::array<Glyph, 256> glyphs_;
    std::array<bool, 256> loaded_{};
};

// ---------------------------------------------------------------------------------------
// Font
// ---------------------------------------------------------------------------------------
Font::Font(std::shared_ptr<Strike> strike, bool underline, bool strikeOut)
    : strike_(std::move(strike)), underline_(underline), strikeOut_(strikeOut) {}

const FontMetrics& Font::Metrics() const { return strike_->Metrics(); }
int Font::EmPixels() const { return strike_->Em(); }
bool Font::Bold() const { return strike_->Bold(); }
bool Font::Italic() const { return strike_->Italic(); }
const std::string& Font::FilePath() const { return strike_->Path(); }

int Font::CharWidth(uint8_t ansi) const { return strike_->GlyphFor(ansi).advance; }

int Font::Measure(const char* ansi, int count) const {
    if (!ansi) return 0;
    int width = 0;
    for (int i = 0; i < count; ++i) width += CharWidth(static_cast<uint8_t>(ansi[i]));
    return width;
}

namespace {

IRect FillClipped(Surface& surface, const IRect& clip, const IRect& r, uint32_t xrgb) {
    IRect c = r.Intersect(clip).Intersect(surface.Bounds());
    if (!c.Empty()) surface.Fill(c, xrgb);
    return c;
}

}  // namespace

IRect Font::Draw(Surface& surface, const IRect& clip, int x, int y, const char* ansi, int count,
                 uint32_t xrgb, bool underline) const {
    IRect bounds = clip.Intersect(surface.Bounds());
    IRect touched;
    if (!ansi || count <= 0 || bounds.Empty()) return touched;
    const FontMetrics& m = Metrics();
    const int baseline = y + m.ascent;
    int pen = x;
    for (int i = 0; i < count; ++i) {
        const Strike::Glyph& g = strike_->GlyphFor(static_cast<uint8_t>(ansi[i]));
        const int gx = pen + g.left, gy = baseline - g.top;
        IRect box = IRect{gx, gy, gx + g.width, gy + g.rows}.Intersect(bounds);
        if (!box.Empty()) {
            for (int py = box.top; py < box.bottom; ++py) {
                const uint8_t* src = g.bits.data() + static_cast<ptrdiff_t>(py - gy) * g.width;
                uint32_t* dst = surface.Row(py);
                for (int px = box.left; px < box.right; ++px)
                    if (src[px - gx]) dst[px] = xrgb;
            }
            touched = touched.Union(box);
        }
        pen += g.advance;
    }
    if (underline || underline_)
        touched = touched.Union(DrawUnderline(surface, clip, x, y, pen - x, xrgb));
    if (strikeOut_) {
        IRect line{x, y + strike_->StrikeRow(), pen, y + strike_->StrikeRow() + strike_->StrikeThickness()};
        touched = touched.Union(FillClipped(surface, bounds, line, xrgb));
    }
    return touched;
}

IRect Font::DrawUnderline(Surface& surface, const IRect& clip, int x, int y, int width,
                          uint32_t xrgb) const {
    if (width <= 0) return {};
    int top = y + strike_->UnderlineRow();
    return FillClipped(surface, clip, {x, top, x + width, top + strike_->UnderlineThickness()}, xrgb);
}

// ---------------------------------------------------------------------------------------
// Opening fonts
// ---------------------------------------------------------------------------------------
namespace {

const DesignMetrics* DesignOf(const std::string& path) {
    Registry& reg = Reg();
    auto it = reg.designs.find(path);
    if (it == reg.designs.end()) {
        FacePtr face = LoadFace(SharedLibrary()->Get(), path);
        std::optional<DesignMetrics> design;
        if (face) design = ReadDesign(face.get());
        it = reg.designs.emplace(path, design).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::shared_ptr<Strike> StrikeFor(const std::string& path, int em, bool bold, bool italic) {
    Registry& reg = Reg();
    auto key = std::make_tuple(path, em, bold, italic);
    auto it = reg.strikes.find(key);
    if (it != reg.strikes.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    auto lib = SharedLibrary();
    FacePtr face = LoadFace(lib->Get(), path);
    if (!face) return nullptr;
    auto strike = std::make_shared<Strike>(lib, std::move(face), path, em, bold, italic);
    std::erase_if(reg.strikes, [](const auto& entry) { return entry.second.expired(); });
    reg.strikes[key] = strike;
    return strike;
}

}  // namespace

std::shared_ptr<Font> OpenFont(const char* /*face: every name maps to the UI face*/, int height,
                               bool bold, bool italic, bool underline, bool strikeOut) {
    std::string path;
    const DesignMetrics* design = nullptr;
    for (const std::string& candidate : FaceCandidates(bold, italic)) {
        design = DesignOf(candidate);
        if (design) {
            path = candidate;
            break;
        }
    }
    if (!design) {
        ReportMissingFace();
        return nullptr;
    }
    int em;
    if (height == 0) {
        em = PointsToPixels(kDialogPoints);
    } else if (height < 0) {
        em = -height;
    } else {
        // A cell height: the largest em whose cell still fits in it.
        em = std::max(1, height * design->unitsPerEm / std::max(1, design->ascent + design->descent));
        while (em > 1 && CellHeightAt(*design, em) > height) --em;
        while (em < height && CellHeightAt(*design, em + 1) <= height) ++em;
    }
    em = std::clamp(em, 1, 1000);
    auto strike = StrikeFor(path, em, bold, italic);
    if (!strike) {
        ReportMissingFace();
        return nullptr;
    }
    return std::make_shared<Font>(std::move(strike), underline, strikeOut);
}

std::shared_ptr<Font> DialogFont() {
    Registry& reg = Reg();
    if (!reg.madeDialog) {
        reg.madeDialog = true;
        reg.dialogFont = OpenFont("MS Sans Serif", -PointsToPixels(kDialogPoints), false, false, false);
    }
    return reg.dialogFont;
}

std::shared_ptr<Font> SystemFont() {
    Registry& reg = Reg();
    if (!reg.madeSystem) {
        reg.madeSystem = true;
        reg.systemFont = OpenFont("System", -PointsToPixels(kDialogPoints), true, false, false);
    }
    return reg.systemFont;
}

// Without a face nothing is drawn, but dialogs still get the classic units to lay out with.
int DialogBaseUnitX() {
    auto font = DialogFont();
    return font ? font->Metrics().aveCharWidth : 6;
}

int DialogBaseUnitY() {
    auto font = DialogFont();
    return font ? font->Metrics().height : 13;
}

const std::vector<FaceFamily>& DefaultFaceFamilies() { return DefaultFamilies(); }

void SetFaceFamilies(std::vector<FaceFamily> families) {
    Registry& reg = Reg();
    reg.families = std::move(families);
    reg.strikes.clear();
    reg.designs.clear();
    reg.reportedMissing = false;
    reg.dialogFont.reset();
    reg.systemFont.reset();
    reg.madeDialog = reg.madeSystem = false;
}

char MnemonicChar(const char* ansi, int count) {
    if (!ansi) return 0;
    if (count < 0) count = static_cast<int>(std::strlen(ansi));
    for (int i = 0; i + 1 < count; ++i) {
        if (ansi[i] != '&') continue;
        if (ansi[i + 1] != '&') return ansi[i + 1];
        ++i;  // "&&" stands for '&'
    }
    return 0;
}

}  // namespace plat::text
