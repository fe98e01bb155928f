// The GDI text calls (TextOut, DrawText, GetTextExtent, GetTextMetrics, CreateFont and the
// text attributes of a DC) and the DrawText layout behind them: lines, word wrap, '&'
// mnemonics, tabs and alignment.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi_internal.h"

namespace plat::text {

namespace {

// One character to lay out, after '&' and line ends have been resolved. A lineBreak item has ch 0
// and only separates paragraphs: no Line includes it.
struct Item {
    uint8_t ch = 0;
    bool mnemonic = false;  // underlined: the character after a single '&'
    bool lineBreak = false;
};

// A half-open range of item indices, with the width in pixels that alignment and the opaque
// background use.
struct Line {
    size_t begin = 0, end = 0;  // items, trailing blanks of a wrapped line excluded
    int width = 0;
};

// Call Parse, then Break, and only then read Lines, Items or MaxWidth. The font is held by
// reference and must outlive the layout.
class Layout {
public:
    Layout(const Font& font, unsigned format) : font_(font), format_(format) {
        tabWidth_ = 8 * font.Metrics().aveCharWidth;
        // Advance divides by the tab width, so it must not be zero.
        if (tabWidth_ <= 0) tabWidth_ = 8;
    }

    // Turns the bytes into items: "\r\n" is one break, and a lone '\r' or '\n' is one too. With
    // DT_SINGLELINE they stay ordinary characters. "S&ave && go" becomes "Save & go" with the 'a'
    // marked as mnemonic.
    void Parse(const char* ansi, int count) {
        const bool prefix = !(format_ & DT_NOPREFIX);
        const bool single = format_ & DT_SINGLELINE;
        for (int i = 0; i < count; ++i) {
            uint8_t c = static_cast<uint8_t>(ansi[i]);
            if (!single && (c == '\r' || c == '\n')) {
                if (c == '\r' && i + 1 < count && ansi[i + 1] == '\n') ++i;
                items_.push_back({0, false, true});
                continue;
            }
            if (prefix && c == '&') {
                if (i + 1 >= count) break;  // a '&' at the end marks nothing
                uint8_t next = static_cast<uint8_t>(ansi[i + 1]);
                if (next == '&') {
                    items_.push_back({'&', false, false});
                    ++i;
                    continue;
                }
                // Only the '&' is dropped; the next pass sees the line end and makes the break.
                if (!single && (next == '\r' || next == '\n')) continue;
                items_.push_back({next, true, false});
                ++i;
                continue;
            }
            items_.push_back({c, false, false});
        }
    }

    void Break(int limit) {
        if (items_.empty()) return;
        size_t p0 = 0;
        // Runs one past the last item so that the end of the text closes the last paragraph.
        // "A\nB" has items 0 to 2 and gives the paragraphs [0, 1) and [2, 3).
        for (size_t i = 0; i <= items_.size(); ++i) {
            if (i < items_.size() && !items_[i].lineBreak) continue;
            BreakParagraph(p0, i, limit);
            p0 = i + 1;
        }
    }

    const std::vector<Line>& Lines() const { return lines_; }
    const std::vector<Item>& Items() const { return items_; }

    // The pen counts from the start of the line, so tab stops do too. With a tab width of 56, a
    // tab at pen 60 advances (60 / 56 + 1) * 56 - 60 = 52, to 112; at exactly 56 it goes a full 56
    // further. Without DT_EXPANDTABS a tab is as wide as its character in the font.
    int Advance(const Item& it, int pen) const {
        if (it.ch == '\t' && (format_ & DT_EXPANDTABS)) return (pen / tabWidth_ + 1) * tabWidth_ - pen;
        return font_.CharWidth(it.ch);
    }

    int MaxWidth() const {
        int w = 0;
        for (const Line& l : lines_) w = std::max(w, l.width);
        return w;
    }

private:
    static bool IsBlank(const Item& it) { return it.ch == ' ' || it.ch == '\t'; }

    // Adds the lines of items [p0, p1). With word break, characters 10 wide and a limit of 50, "aa
    // bb cc" first takes "aa" (20), then "aa bb" (50, which still fits); "cc" would reach 80, so
    // the line ends at item 5 with width 50 and the next one starts at item 6.
    void BreakParagraph(size_t p0, size_t p1, int limit) {
        if (!(format_ & DT_WORDBREAK)) {
            int pen = 0;
            for (size_t i = p0; i < p1; ++i) pen += Advance(items_[i], pen);
            lines_.push_back({p0, p1, pen});
            return;
        }
        // Greedy: words join the line while they fit; a word too wide for an empty line
        // stays whole on its own. Blanks at a wrap are dropped.
        size_t i = p0;
        // The body runs at least once, so an empty paragraph still gives a line and takes up its
        // height.
        do {
            Line line{i, i, 0};
            size_t k = i;
            int pen = 0;
            while (k < p1) {
                size_t ws = k;
                int penWs = pen;
                while (ws < p1 && IsBlank(items_[ws])) penWs += Advance(items_[ws++], penWs);
                size_t we = ws;
                int penWe = penWs;
                while (we < p1 && !IsBlank(items_[we])) penWe += Advance(items_[we++], penWe);
                // Only blanks are left, or nothing: they are used up without widening the line.
                if (we == ws) {
                    k = p1;
                    break;
                }
                // The test for a non-empty line lets the first word in at any width, so every pass
                // moves forward and the loop ends. The next line starts at the word itself, past
                // the blanks.
                if (penWe > limit && line.end > line.begin) {
                    k = ws;
                    break;
                }
                line.end = we;
                line.width = penWe;
                pen = penWe;
                k = we;
            }
            lines_.push_back(line);
            i = k;
        } while (i < p1);
    }

    const Font& font_;
    unsigned format_;
    int tabWidth_;
    std::vector<Item> items_;
    std::vector<Line> lines_;
};

}  // namespace

// Lays out the text within the width of `rect` and draws it line by line, returning the height of
// all lines in pixels, whatever was clipped. A negative count means the text ends at its NUL.
// `touched` is emptied first, so it is also valid after an early return.
int DrawTextBlock(Surface* surface, const IRect& clip, const Font& font, IRect& rect,
                  const char* ansi, int count, unsigned format, const TextPaint& paint,
                  IRect* touched) {
    if (touched) *touched = {};
    if (!ansi) return 0;
    if (count < 0) count = static_cast<int>(std::strlen(ansi));

    Layout layout(font, format);
    layout.Parse(ansi, count);
    layout.Break(rect.Width());
    const int lineHeight = font.Metrics().height;
    const int height = static_cast<int>(layout.Lines().size()) * lineHeight;

    // Measuring needs no surface. Left and top stay put; with word break the right edge may move
    // in to the longest line, or out to a word wider than the rectangle.
    if (format & DT_CALCRECT) {
        rect.right = rect.left + layout.MaxWidth();
        rect.bottom = rect.top + height;
        return height;
    }
    if (!surface || layout.Lines().empty()) return height;

    IRect area = clip.Intersect(surface->Bounds());
    // DT_NOCLIP lifts only the limit of `rect`; the clip and the surface bounds still hold.
    if (!(format & DT_NOCLIP)) area = area.Intersect(rect);
    IRect done;

    int y = rect.top;
    // Vertical alignment applies to single-line text only. For a rectangle from 10 to 40 and a
    // line height of 16, DT_VCENTER gives y = 10 + (30 - 16) / 2 = 17.
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            y = rect.bottom - lineHeight;
        else if (format & DT_VCENTER)
            y = rect.top + (rect.Height() - lineHeight) / 2;
    }
    const auto& items = layout.Items();
    std::string run;
    for (const Line& line : layout.Lines()) {
        int x = rect.left;
        // Each line is placed by its own width, which leaves out blanks dropped at a wrap.
        if (format & DT_CENTER)
            x = rect.left + (rect.Width() - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - line.width;
        // The background covers the line's own width, not the whole rectangle, and must come
        // before the glyphs, which it would otherwise paint over.
        if (paint.opaque) {
            IRect cell = IRect{x, y, x + line.width, y + lineHeight}.Intersect(area);
            if (!cell.Empty()) {
                surface->Fill(cell, paint.bkXrgb);
                done = done.Union(cell);
            }
        }
        // Runs between expanded tabs are drawn whole; the pen is kept relative to the line.
        int pen = 0, runStart = 0;
        // Draws the characters gathered so far at the pen position where they began, then empties
        // the run for the next piece.
        auto flush = [&] {
            if (run.empty()) return;
            done = done.Union(font.Draw(*surface, area, x + runStart, y, run.data(),
                                        static_cast<int>(run.size()), paint.textXrgb, false));
            run.clear();
        };
        for (size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            int advance = layout.Advance(it, pen);
            // An expanded tab is a gap, not a glyph. With a tab width of 56 and an 'A' 8 wide,
            // "A\tB" draws "A" at 0 and "B" at 56.
            if (it.ch == '\t' && (format & DT_EXPANDTABS)) {
                flush();
                pen += advance;
                runStart = pen;
                continue;
            }
            if (run.empty()) runStart = pen;
            run.push_back(static_cast<char>(it.ch));
            // The underline needs only this character's pen and advance, so it does not wait for
            // the run to be flushed.
            if (it.mnemonic)
                done = done.Union(font.DrawUnderline(*surface, area, x + pen, y, advance, paint.textXrgb));
            pen += advance;
        }
        // The rest must be drawn before y moves on, or it would join the next line.
        flush();
        y += lineHeight;
    }
    if (touched) *touched = done;
    return height;
}

// The object is made on the first call and shared by all later ones; if there was no system font
// then, the zero handle is kept as well.
HFONT SystemFontObject() {
    static const HFONT font = [] {
        auto system = SystemFont();
        return system ? gdi::AddFontObject(system) : HFONT{0};
    }();
    return font;
}

}  // namespace plat::text

// ---------------------------------------------------------------------------------------
// The old names
// ---------------------------------------------------------------------------------------
namespace {

using plat::text::Font;

// Falls back to the system font when no font is selected or its handle gives none. The result can
// still be null, so callers check it; the shared pointer keeps the font alive while they draw.
std::shared_ptr<Font> FontOfState(const plat::gdi::TextState& state) {
    if (state.font)
        if (auto font = plat::gdi::FontOf(state.font)) return font;
    return plat::text::SystemFont();
}

// Red, 0x000000FF, becomes 0x00FF0000; the top byte is dropped.
uint32_t ToPixel(COLORREF color) { return plat::ColorToPixel(color & 0xFFFFFF); }

// Holds a value at the 16-bit limits instead of letting it wrap: 40000 gives 32767, where a bare
// cast would give -25536.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

// Returns the previous colour, or 0 without a text state, which is also what black gives. The
// colour is stored as passed and converted only when text is drawn.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto* state = plat::gdi::GetTextState(hdc);
    if (!state) return 0;
    return std::exchange(state->textColor, color);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto* state = plat::gdi::GetTextState(hdc);
    if (!state) return 0;
    return std::exchange(state->bkColor, color);
}

int16_t SetBkMode(HDC hdc, int16_t mode) {
    auto* state = plat::gdi::GetTextState(hdc);
    // An unknown mode leaves the state as it was, and 0 reports the failure.
    if (!state || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(state->bkMode, mode);
}

// Draws one run with no layout: tabs, line ends and '&' get no treatment here. Every failing exit
// comes before BeginDraw succeeds, so each successful BeginDraw is matched by EndDraw.
BOOL TextOut(HDC hdc, int16_t x, int16_t y, LPCSTR text, int16_t count) {
    auto* state = plat::gdi::GetTextState(hdc);
    if (!state || count < 0 || (count > 0 && !text)) return FALSE;
    auto font = FontOfState(*state);
    if (!font) return FALSE;
    if (count == 0) return TRUE;
    plat::gdi::DrawTarget target;
    if (!plat::gdi::BeginDraw(hdc, target)) return FALSE;
    // The clip and the surface bounds are in surface coordinates, so the caller's point is moved
    // by the origin first.
    const int sx = x + target.originX, sy = y + target.originY;
    plat::IRect area = target.clip.Intersect(target.surface->Bounds());
    plat::IRect touched;
    if (state->bkMode == OPAQUE) {
        plat::IRect cell =
            plat::IRect{sx, sy, sx + font->Measure(text, count), sy + font->Metrics().height}.Intersect(area);
        if (!cell.Empty()) target.surface->Fill(cell, ToPixel(state->bkColor));
        touched = cell;
    }
    // Glyphs are added to the background cell, so the area passed to EndDraw covers both.
    touched = touched.Union(font->Draw(*target.surface, area, sx, sy, text, count,
                                       ToPixel(state->textColor), false));
    plat::gdi::EndDraw(hdc, touched);
    return TRUE;
}

int16_t DrawText(HDC hdc, LPCSTR text, int16_t count, LPRECT rect, UINT format) {
    auto* state = plat::gdi::GetTextState(hdc);
    if (!state || !text || !rect) return 0;
    auto font = FontOfState(*state);
    if (!font) return 0;
    plat::text::TextPaint paint;
    paint.textXrgb = ToPixel(state->textColor);
    paint.bkXrgb = ToPixel(state->bkColor);
    paint.opaque = state->bkMode == OPAQUE;

    plat::IRect r{rect->left, rect->top, rect->right, rect->bottom};
    // Measuring stays in the caller's coordinates and never begins a draw. Only right and bottom
    // are written back, held to 16 bits.
    if (format & DT_CALCRECT) {
        int height = plat::text::DrawTextBlock(nullptr, {}, *font, r, text, count, format, paint);
        rect->right = Clamp16(r.right);
        rect->bottom = Clamp16(r.bottom);
        return Clamp16(height);
    }
    plat::gdi::DrawTarget target;
    if (!plat::gdi::BeginDraw(hdc, target)) return 0;
    // `r` is a copy, so moving it to surface coordinates leaves the caller's rectangle unchanged.
    r = r.Offset(target.originX, target.originY);
    plat::IRect touched;
    int height =
        plat::text::DrawTextBlock(target.surface, target.clip, *font, r, text, count, format, paint, &touched);
    plat::gdi::EndDraw(hdc, touched);
    return Clamp16(height);
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int16_t count) {
    auto* state = plat::gdi::GetTextState(hdc);
    if (!state || count < 0 || (count > 0 && !text)) return 0;
    auto font = FontOfState(*state);
    if (!font) return 0;
    // The width goes in the low word and the height in the high word: 100 by 16 gives 0x00100064.
    return static_cast<DWORD>(MAKELONG(font->Measure(text, count), font->Metrics().height));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    auto* state = plat::gdi::GetTextState(hdc);
    // On failure the caller's structure is left untouched.
    if (!state || !tm) return FALSE;
    auto font = FontOfState(*state);
    if (!font) return FALSE;
    const plat::text::FontMetrics& m = font->Metrics();
    tm->tmHeight = Clamp16(m.height);
    tm->tmAscent = Clamp16(m.ascent);
    tm->tmDescent = Clamp16(m.descent);
    tm->tmInternalLeading = Clamp16(m.internalLeading);
    tm->tmExternalLeading = Clamp16(m.externalLeading);
    tm->tmAveCharWidth = Clamp16(m.aveCharWidth);
    tm->tmMaxCharWidth = Clamp16(m.maxCharWidth);
    return TRUE;
}

// The parameters with commented-out names have no effect on the font. The handle is zero when
// OpenFont finds nothing.
HFONT CreateFont(int16_t height, int16_t /*width*/, int16_t /*escapement*/, int16_t /*orientation*/,
                 int16_t weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE /*charSet*/,
                 BYTE /*outPrecision*/, BYTE /*clipPrecision*/, BYTE /*quality*/,
                 BYTE /*pitchAndFamily*/, LPCSTR face) {
    // Weights from semibold (600) up take the bold face; the rest are regular.
    auto font = plat::text::OpenFont(face, height, weight >= 600, italic != 0, underline != 0, strikeOut != 0);
    return font ? plat::gdi::AddFontObject(std::move(font)) : HFONT{0};
}
