/*
 * Supplies a GFX_DRIVER whose entries log each call as one text line instead of drawing, so tests
 * can compare sequences of drawing calls. RecordingDriver_Install fills the given driver's entries
 * and empties the log, RecordingDriver_Log hands out the vector itself, and RecordingDriver_Clear
 * empties it between checks. Colours print as at least six hex digits and pointers with %p.
 * Entries that must return something give fixed values: 7 for glyph runs, 2 samples, null programs
 * and 0 locations.
 */
#include "tests/support/recording_driver.h"

#include <cstdarg>
#include <cstdio>

#include "render/bitmap_font.h"
#include "render/text/text_run.h"

namespace {
// One log shared by every entry, with no lock; it lives for the whole program.
std::vector<std::string> g_log;

// Lets the compiler check the arguments of each Log call against its format.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    // Lines longer than 255 characters are cut off here.
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_log.emplace_back(buf);
}

// Encodes one code point as 1 to 4 UTF-8 bytes. For example, 0xE9 becomes C3 A9 and 0x20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, u32 c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A run is logged as its drawn text (visible glyphs, then the ellipsis) and position.
long DrawGlyphRun(const void* run, int x, int y)
{
    // A null run is still logged, in pointer form, so a test sees that the call was made.
    if (!run) {
        Log("DrawGlyphRun(%p,%d,%d)", run, x, y);
        return 7;
    }
    const zv::TextRun* r = static_cast<const zv::TextRun*>(run);
    std::string text;
    // Invisible glyphs are left out, and the ellipsis glyphs follow the visible text.
    for (const auto& g : r->glyphs)
        if (g.visible) AppendUtf8(text, g.codepoint);
    for (const auto& g : r->ellipsis)
        if (g.visible) AppendUtf8(text, g.codepoint);
    // Built here rather than through Log, so long text is not cut at 256 bytes; quotes inside the
    // text are not escaped.
    g_log.push_back("DrawGlyphRun(\"" + text + "\"," + std::to_string(x) + "," + std::to_string(y) + ")");
    // The same value is returned for every run, whatever its text.
    return 7;
}
// Colours above 0xFFFFFF print with more than six digits.
void ClearRect(int x, int y, int w, int h, COLOR c) { Log("ClearRect(%d,%d,%d,%d,0x%06X)", x, y, w, h, c); }
void PutPixel(int x, int y, COLOR c) { Log("PutPixel(%d,%d,0x%06X)", x, y, c); }
void FillRect(int x, int y, int w, int h, COLOR c) { Log("FillRect(%d,%d,%d,%d,0x%06X)", x, y, w, h, c); }
void FillRoundRect(int x, int y, int w, int h, int r, COLOR c)
{
    Log("FillRoundRect(%d,%d,%d,%d,%d,0x%06X)", x, y, w, h, r, c);
}
void InvertRect(int x, int y, int w, int h) { Log("InvertRect(%d,%d,%d,%d)", x, y, w, h); }
void DrawLine(int x1, int y1, int x2, int y2, COLOR c) { Log("DrawLine(%d,%d,%d,%d,0x%06X)", x1, y1, x2, y2, c); }
void DrawLineAlt(int x1, int y1, int x2, int y2, COLOR c) { Log("DrawLineAlt(%d,%d,%d,%d,0x%06X)", x1, y1, x2, y2, c); }
// Only the first six floats of the matrix are read and printed.
void SetTransform(const float* m) { Log("SetTransform(%g,%g,%g,%g,%g,%g)", m[0], m[1], m[2], m[3], m[4], m[5]); }
void DrawBitmap(int x, int y, BITMAP* b, COLOR t, u32 f)
{
    Log("DrawBitmap(%d,%d,%p,0x%06X,%u)", x, y, (void*)b, t, f);
}
void DrawBitmapRegion(int x, int y, BITMAP* b, int w, int h, COLOR t, u32 f)
{
    Log("DrawBitmapRegion(%d,%d,%p,%d,%d,0x%06X,%u)", x, y, (void*)b, w, h, t, f);
}
void DrawBitmapScaled(int x, int y, BITMAP* b, int w, int h, COLOR t, u32 f)
{
    Log("DrawBitmapScaled(%d,%d,%p,%d,%d,0x%06X,%u)", x, y, (void*)b, w, h, t, f);
}
void DrawBitmapTiled(int x, int y, BITMAP* b, int w, int h, COLOR t, u32 f)
{
    Log("DrawBitmapTiled(%d,%d,%p,%d,%d,0x%06X,%u)", x, y, (void*)b, w, h, t, f);
}
int ReadBitmapPixels(BITMAP* b, void* buf, int offset, u32 format)
{
    // buf is left untouched and 0 is reported.
    Log("ReadBitmapPixels(%p,%d,0x%X)", (void*)b, offset, format);
    return 0;
}
void BeginClipMask() { Log("BeginClipMask()"); }
void SetClipMaskRef(int v) { Log("SetClipMaskRef(%d)", v); }
void EndClipMask() { Log("EndClipMask()"); }
void ApplyClipMask() { Log("ApplyClipMask()"); }
void DisableClipMask() { Log("DisableClipMask()"); }
void UploadBitmap(BITMAP* b) { Log("UploadBitmap(%p)", (void*)b); }
void CreateRenderTarget(BITMAP* b) { Log("CreateRenderTarget(%p)", (void*)b); }
void BeginRenderTarget(BITMAP* b) { Log("BeginRenderTarget(%p)", (void*)b); }
void EndRenderTarget(BITMAP* b) { Log("EndRenderTarget(%p)", (void*)b); }
// Only the size is logged, not the pixel pointer.
void UpdateBitmap(BITMAP* b, const void* p, int w, int h) { Log("UpdateBitmap(%p,%d,%d)", (void*)b, w, h); }
int GetMaxSamples()
{
    Log("GetMaxSamples()");
    return 2;
}
void CreateRenderTargetMultisample(BITMAP* b, int s) { Log("CreateRenderTargetMultisample(%p,%d)", (void*)b, s); }
void BeginRenderTargetMultisample(BITMAP* b, int s) { Log("BeginRenderTargetMultisample(%p,%d)", (void*)b, s); }
void ResolveRenderTarget(BITMAP* b, int r) { Log("ResolveRenderTarget(%p,%d)", (void*)b, r); }
void* CreateProgram(const char* vs, const char* fs)
{
    Log("CreateProgram(%s,%s)", vs ? vs : "-", fs ? fs : "-");
    // Returns a null program, so later UseProgram and DeleteProgram calls log a null pointer.
    return nullptr;
}
void UseProgram(void* p) { Log("UseProgram(%p)", p); }
void DeleteProgram(void* p) { Log("DeleteProgram(%p)", p); }
int GetAttribLocation(void* p, const char* n)
{
    Log("GetAttribLocation(%s)", n);
    return 0;
}
int GetUniformLocation(void* p, const char* n)
{
    Log("GetUniformLocation(%s)", n);
    return 0;
}
void SetUniformFloat(void* p, const char* n, const float* v, int c) { Log("SetUniformFloat(%s,%d)", n, c); }
void SetUniformInt(void* p, const char* n, const int* v, int c) { Log("SetUniformInt(%s,%d)", n, c); }
void SetUniformTexture(void* p, const char* n, int u, BITMAP* b) { Log("SetUniformTexture(%s,%d)", n, u); }
void DrawVertexArrays(const float* d, const int* l, const int* c, int a, int v)
{
    Log("DrawVertexArrays(%d,%d)", a, v);
}
int DrawBitmapFontText(int x, int y, BITMAPFONT* font, int code, COLOR c)
{
    // Codes outside 32..255 log nothing and advance by 0.
    if (code < 32 || code > 255) return 0;
    // Printable ASCII from 33 to 126 is logged as a quoted character. Space and codes 127 to 255
    // are logged as #number, which keeps the log readable.
    if (code >= 33 && code < 127)
        Log("Glyph(%d,%d,'%c',0x%06X)", x, y, code, c);
    else
        Log("Glyph(%d,%d,#%d,0x%06X)", x, y, code, c);
    // The glyph table starts at code 32. The advance is shifted right by scaleShift masked to
    // 0..31, so a shift is always defined: an advance of 24 with scaleShift 1 gives 12.
    return font->glyphs[code - 32].advance >> (font->scaleShift & 31);
}
} // namespace

void RecordingDriver_Install(GFX_DRIVER* d)
{
    d->DrawGlyphRun = DrawGlyphRun;
    d->ClearRect = ClearRect;
    d->PutPixel = PutPixel;
    d->FillRect = FillRect;
    d->FillRoundRect = FillRoundRect;
    d->InvertRect = InvertRect;
    d->DrawLine = DrawLine;
    d->DrawLineAlt = DrawLineAlt;
    d->SetTransform = SetTransform;
    d->DrawBitmap = DrawBitmap;
    d->DrawBitmapRegion = DrawBitmapRegion;
    d->DrawBitmapScaled = DrawBitmapScaled;
    d->DrawBitmapTiled = DrawBitmapTiled;
    // This slot is left empty.
    d->Unused13 = nullptr;
    d->ReadBitmapPixels = ReadBitmapPixels;
    d->BeginClipMask = BeginClipMask;
    d->SetClipMaskRef = SetClipMaskRef;
    d->EndClipMask = EndClipMask;
    d->ApplyClipMask = ApplyClipMask;
    d->DisableClipMask = DisableClipMask;
    d->UploadBitmap = UploadBitmap;
    d->CreateRenderTarget = CreateRenderTarget;
    d->BeginRenderTarget = BeginRenderTarget;
    d->EndRenderTarget = EndRenderTarget;
    d->UpdateBitmap = UpdateBitmap;
    d->GetMaxSamples = GetMaxSamples;
    d->CreateRenderTargetMultisample = CreateRenderTargetMultisample;
    d->BeginRenderTargetMultisample = BeginRenderTargetMultisample;
    d->ResolveRenderTarget = ResolveRenderTarget;
    d->CreateProgram = CreateProgram;
    d->UseProgram = UseProgram;
    d->DeleteProgram = DeleteProgram;
    d->GetAttribLocation = GetAttribLocation;
    d->GetUniformLocation = GetUniformLocation;
    d->SetUniformFloat = SetUniformFloat;
    d->SetUniformInt = SetUniformInt;
    d->SetUniformTexture = SetUniformTexture;
    d->DrawVertexArrays = DrawVertexArrays;
    d->DrawBitmapFontText = DrawBitmapFontText;
    // Clearing on install lets each test start from an empty log.
    g_log.clear();
}

// A reference to the live log, so tests may read or edit it directly.
std::vector<std::string>& RecordingDriver_Log() { return g_log; }

void RecordingDriver_Clear() { g_log.clear(); }
