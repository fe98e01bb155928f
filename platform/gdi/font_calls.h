// FreeType's and fontconfig's calls, reached through the libraries loaded when the first
// text needs them rather than at start: a saver that never shows its prompt never maps
// them (with the libraries they bring in, about half a megabyte of its memory).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

namespace plat::text {

// Every call the fonts make, each named as in its library.
#define MARIVELLE_FREETYPE_CALLS(X)                                                                          \
    X(FT_Init_FreeType) X(FT_Done_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Select_Charmap)            \
    X(FT_Get_Sfnt_Table) X(FT_Set_Pixel_Sizes) X(FT_Get_Char_Index) X(FT_Load_Glyph) X(FT_Render_Glyph)
#define MARIVELLE_FONTCONFIG_CALLS(X)                                                                        \
    X(FcInitLoadConfigAndFonts) X(FcConfigDestroy) X(FcConfigFilename) X(FcConfigSubstitute)               \
    X(FcDefaultSubstitute) X(FcFontMatch) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternAddString)     \
    X(FcPatternAddInteger) X(FcPatternAddBool) X(FcPatternGetString) X(FcPatternGetInteger) X(FcStrFree)

struct FontCalls {
#define MARIVELLE_FONT_CALL(name) decltype(&::name) name = nullptr;
    MARIVELLE_FREETYPE_CALLS(MARIVELLE_FONT_CALL)
    MARIVELLE_FONTCONFIG_CALLS(MARIVELLE_FONT_CALL)
#undef MARIVELLE_FONT_CALL
};

// The calls, the libraries loaded at the first use. Null, said once on standard error,
// when a library or one of its calls cannot be had: no text is drawn then.
const FontCalls* Fonts();

}  // namespace plat::text
