// Bitmap-font text: measuring, caret positions, hit tests, in-place word
// wrapping with an ellipsis and aligned drawing with colour escapes and
// mnemonic underlines. A BITMAPFONT is a font file loaded verbatim; layout
// reads only its fixed header and glyph records. Fonts are checked once with
// Font_Validate when they are loaded; every other function trusts a font that
// passed that check.
#pragma once

#include "foundation/base.h"
#include "render/gfx.h"

class string;

// One glyph record (8 bytes, little-endian offset).
struct BITMAPGLYPH {
    i8 offsetX;
    i8 offsetY; // top of the glyph image below the line top
    u8 imageWidth;
    u8 imageHeight;
    u8 advance;
    u8 imageOffset[3]; // from BITMAPFONT_IMAGES, read by the driver only
};

enum : u32 {
    BITMAPFONT_FIRST_CODE = 32,
    BITMAPFONT_GLYPHS = 224,  // codes 32..255
    BITMAPFONT_IMAGES = 1816, // the glyph images start here
    BITMAPFONT_ELLIPSIS = 0x85,
    BITMAPFONT_HIDDEN = 31,          // written over text the wrapper hides
    BITMAPFONT_CHECKED = 0x4B434654, // "TFCK": the block passed Font_Validate
};

// The fixed part of a font file; the glyph images follow it.
struct BITMAPFONT {
    u16 cellWidth;
    u16 height; // nominal line height in font pixels
    u16 pixelFormat;
    u16 scaleShift;    // low 5 bits: font pixels >> shift = logical pixels
    u8 reserved[8];    // set by Font_Validate: BITMAPFONT_CHECKED, then the block size (both u32)
    u8 driverCache[8]; // the driver's glyph texture once drawn
    BITMAPGLYPH glyphs[BITMAPFONT_GLYPHS];
};

static_assert(sizeof(BITMAPGLYPH) == 8);
static_assert(sizeof(BITMAPFONT) == BITMAPFONT_IMAGES);

// Text flags of the aligned functions (the same bits as a window's text alignment).
enum : i32 {
    FONT_ALIGN_RIGHT = 0x20,
    FONT_ALIGN_HCENTER = 0x30,
    FONT_ALIGN_HMASK = 0x30,
    FONT_ALIGN_BOTTOM = 0x80,
    FONT_ALIGN_VCENTER = 0xC0,
    FONT_ALIGN_VMASK = 0xC0,
    FONT_MNEMONIC = 0x4000,
    FONT_UNDERLINE = 0x8000,
};

struct FONTSIZE {
    i32 width;
    i32 height;
};

// Returns the block as a font when it is safe to read: at least the fixed
// header, and every glyph image inside the block. Null otherwise. A valid
// block is marked as checked with its size in the reserved field, and its
// driver cache is cleared, since bytes read from a file mean nothing there:
// check a block once, when it is loaded, before it is drawn.
BITMAPFONT* Font_Validate(void* data, u32 size);
// The size of a block that passed Font_Validate; 0 for one that did not.
u32 Font_CheckedSize(const BITMAPFONT* font);
// Frees the texture the drawing driver made for the font (the font's owner
// calls it before freeing the block); null or a font without one does nothing.
void Font_ReleaseTexture(BITMAPFONT* font);
// Installed by the drawing driver that fills driverCache; null removes it.
void Font_SetTextureRelease(void (*release)(BITMAPFONT* font));

i32 Font_MeasureText(GFX_DRIVER* gfx, const BITMAPFONT* font, FONTSIZE* size, const char* text, i32 count, i32 flags);
i32 Font_GetCharWidth(GFX_DRIVER* gfx, const BITMAPFONT* font, i32 code);
i32 Font_GetLineHeight(GFX_DRIVER* gfx, const BITMAPFONT* font);
i32 Font_HitTestText(GFX_DRIVER* gfx, i32 x, i32 y, const BITMAPFONT* font, const char* text, i32 count);
i32 Font_WrapText(GFX_DRIVER* gfx, const BITMAPFONT* font, string* text, i32 width, i32 height);
i32 Font_GetCharPosition(GFX_DRIVER* gfx, const GFXRECT* rect, const BITMAPFONT* font, const char* text, i32 index,
                         i32 flags, i32* outX, i32* outY);
i32 Font_DrawText(GFX_DRIVER* gfx, i32 x, i32 y, BITMAPFONT* font, COLOR color, const char* text, i32 count);
i32 Font_DrawTextAt(GFX_DRIVER* gfx, i32 x, i32* y, BITMAPFONT* font, COLOR color, const char* text, i32 count);
void Font_DrawTextInRect(GFX_DRIVER* gfx, const GFXRECT* rect, BITMAPFONT* font, COLOR color, const char* text,
                         i32 flags);
void Font_DrawTextInRectV(GFX_DRIVER* gfx, GFXRECT rect, BITMAPFONT* font, COLOR color, const char* text, i32 flags);

// The text colour table of the escapes 1..7; entry 7 is the colour of the
// current drawing call.
extern COLOR Font_TextColors[8];

// The registry of font families. Nothing fills it; it exists empty from
// program start to exit beside one unnamed family.
#include "foundation/list.h"

struct FONTLIST;
struct FONTFAMILY;
struct FONTINSTANCE;

struct FONTINSTANCELIST : list<FONTINSTANCELIST, FONTINSTANCE> {};

struct FONTINSTANCE : element<FONTINSTANCELIST, FONTINSTANCE> {};

struct FONTLIST : bs_list<FONTLIST, FONTFAMILY> {};

struct FONTFAMILY : bs_cstring<64, FONTLIST, FONTFAMILY> {
    FONTINSTANCELIST instances[4];
    ~FONTFAMILY() override;
};

extern FONTLIST Font_Families;
extern FONTFAMILY Font_UnnamedFamily;
