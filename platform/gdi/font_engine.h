// Text for the platform: fonts rendered by FreeType as hinted monochrome glyphs, the
// Windows-1252 to Unicode mapping, and the DrawText layout (line breaks, word wrap, '&'
// mnemonics, tabs) that the GDI text calls and the controls share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat::text {

// The classic definitions: a cell is ascent + descent rows tall, the em is the cell less the
// internal leading, and the average width is that of the 52 letters A-Z and a-z.
struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

class Strike;  // one face file at one pixel size, with its glyph cache

class Font {
public:
    Font(std::shared_ptr<Strike> strike, bool underline, bool strikeOut);

    const FontMetrics& Metrics() const;
    int EmPixels() const;
    bool Bold() const;
    bool Italic() const;
    bool Underline() const { return underline_; }
    bool StrikeOut() const { return strikeOut_; }
    const std::string& FilePath() const;

    // Width in pixels of Windows-1252 text; widths add up (no kerning), as on the classic device.
    int Measure(const char* ansi, int count) const;
    int CharWidth(uint8_t ansi) const;

    // Draws a run with the top of its cell at (x, y), touching no pixel outside `clip`;
    // returns the pixels touched. `underline` adds to the font's own underline.
    IRect Draw(Surface& surface, const IRect& clip, int x, int y, const char* ansi, int count,
               uint32_t xrgb, bool underline) const;
    // The underline of a cell whose top is at y, from x for `width` pixels (mnemonics).
    IRect DrawUnderline(Surface& surface, const IRect& clip, int x, int y, int width,
                        uint32_t xrgb) const;

private:
    std::shared_ptr<Strike> strike_;
    bool underline_ = false;
    bool strikeOut_ = false;
};

// Font sizes are given at a logical 96 dots per inch: 8 points make an 11-pixel em.
int PointsToPixels(int points);

// Any face name gets the one UI face; `height` as CreateFont takes it: negative for the em in
// pixels, positive for the cell height, 0 for the dialog size. Null when no face file loads.
std::shared_ptr<Font> OpenFont(const char* face, int height, bool bold, bool italic,
                               bool underline, bool strikeOut = false);

// The dialog font (8 points, regular) and the system font (8 points, bold), made once.
// Either is null only when no UI face is installed.
std::shared_ptr<Font> DialogFont();
std::shared_ptr<Font> SystemFont();
// The stock font object behind SYSTEM_FONT and a DC's default font.
HFONT SystemFontObject();
// The dialog font's average character width and cell height: the unit of dialog templates
// (x units are a quarter of X, y units an eighth of Y).
int DialogBaseUnitX();
int DialogBaseUnitY();

// The Unicode character a Windows-1252 byte stands for (unassigned bytes map to themselves).
char32_t AnsiToUnicode(uint8_t ansi);

// Where the UI face is looked for, most wanted first; each entry names the family's four
// style files (an empty or missing file is skipped). Replacing the list drops cached faces;
// tests use it to prove the fallback and the missing-font path.
struct FaceFamily {
    std::string regular, bold, italic, boldItalic;
};
const std::vector<FaceFamily>& DefaultFaceFamilies();
void SetFaceFamilies(std::vector<FaceFamily> families);

// The character that a '&' in a control's text marks (the key that selects it), 0 if none;
// "&&" is a literal '&'.
char MnemonicChar(const char* ansi, int count = -1);

// Lays out `ansi` in `rect` as DrawText does with `format` (DT_ flags) and, unless
// DT_CALCRECT, draws it; returns the height of the text. With DT_CALCRECT `rect` gets the
// size of the text instead. `surface` may be null when only measuring.
struct TextPaint {
    uint32_t textXrgb = 0;
    bool opaque = false;  // fill each line's cell with bkXrgb first
    uint32_t bkXrgb = 0xFFFFFF;
};
int DrawTextBlock(Surface* surface, const IRect& clip, const Font& font, IRect& rect,
                  const char* ansi, int count, unsigned format, const TextPaint& paint,
                  IRect* touched = nullptr);

}  // namespace plat::text
