#include "tests/support/text_contrast_probe.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "render/gl/gl_api.h"
#include "render/text/glyph_run_vertices.h"
#include "render/text/text_run.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

constexpr u32 STATIC_TAG = FOURCC("_WST"); // the STATIC class

double Linear(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const double c[3]) { return 0.2126 * Linear(c[0]) + 0.7152 * Linear(c[1]) + 0.0722 * Linear(c[2]); }

double Contrast(const double a[3], const double b[3])
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the probe wraps and what it has seen so far.
struct PROBE {
    long (*drawRun)(const void* run, int x, int y) = nullptr;
    WINDOW* scope = nullptr; // texts of windows outside it are not looked at
    WINDOW* exempt = nullptr;
    std::string where;
    int width = 0, height = 0;
    std::vector<TEXT_SEEN> seen;
};

PROBE g_probe;

void AppendUtf8(std::string* out, u32 c)
{
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | (c >> 6));
        *out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += char(0xE0 | (c >> 12));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xF0 | (c >> 18));
        *out += char(0x80 | ((c >> 12) & 0x3F));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}

bool Inside(WINDOW* w, WINDOW* ancestor)
{
    for (; w; w = w->owner)
        if (w == ancestor) return true;
    return false;
}

// The topmost, deepest visible window under the screen point.
WINDOW* WindowAt(WINDOW* w, int x, int y)
{
    WINDOWRECT r;
    Window_GetScreenRect(w, &r);
    if (!(w->flags & WINDOW_VISIBLE) || x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height) return nullptr;
    WINDOW* found = w;
    for (WINDOW* c = w->first; c; c = c->next)
        if (WINDOW* d = WindowAt(c, x, y)) found = d;
    return found;
}

bool Disabled(WINDOW* w)
{
    for (; w; w = w->owner)
        if (!Window_IsEnabled(w)) return true;
    return false;
}

// A disabled control's text looks disabled on purpose, and so does a static
// text beside a shown control that is disabled with it (its label, or the
// "to" of a range). A static text disabled on its own is a message: it is
// only read, never used, and must be readable.
bool Exempt(WINDOW* w)
{
    if (Inside(w, g_probe.exempt)) return true;
    if (!Disabled(w)) return false;
    if (!Window_IsClass(w, STATIC_TAG)) return true;
    for (WINDOW* s = w->owner ? w->owner->first : nullptr; s; s = s->next)
        if (s != w && Window_IsVisible(s) && !Window_IsClass(s, STATIC_TAG) && Disabled(s)) return true;
    return false;
}

// A disabled caption is drawn twice: a raised edge in 0x606060 one pixel
// right and down, then the text itself over it. The edge is no text.
bool RaisedEdge(WINDOW* w, const float* c)
{
    for (int i = 0; i < 3; i++)
        if (std::fabs(c[i] - 0x60 / 127.0f) > 1e-4f) return false;
    return Disabled(w);
}

// The glyphs of one colour in a run, their text and box (run units).
struct PIECE {
    const float* colour;
    std::string text;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// Reads what lies behind the piece, drawn at the pen (px, py), and records it.
void Record(const PIECE& piece, float px, float py)
{
    const GFXCONTEXT& g = Gfx_Driver.context;
    float s = g.viewScale > 0 ? g.viewScale : 1.0f;
    // The box on the target, then cut to the clip and the surface.
    const int box[4] = {
        int(std::floor(g.viewOffsetX + s * (px + piece.x0))), int(std::floor(g.viewOffsetY + s * (py + piece.y0))),
        int(std::ceil(g.viewOffsetX + s * (px + piece.x1))), int(std::ceil(g.viewOffsetY + s * (py + piece.y1)))};
    int bx0 = std::max({box[0], g.clip.x, 0}), by0 = std::max({box[1], g.clip.y, 0});
    int bx1 = std::min({box[2], g.clip.x + g.clip.width, g_probe.width});
    int by1 = std::min({box[3], g.clip.y + g.clip.height, g_probe.height});
    if (bx1 <= bx0 || by1 <= by0) return;
    WINDOW* top = g_probe.scope;
    while (top->owner && top->owner != Window_Globals.root) top = top->owner;
    WINDOW* owner = WindowAt(top, top->screenX + (bx0 + bx1) / 2, top->screenY + (by0 + by1) / 2);
    const float* c = piece.colour;
    if (!owner || !Inside(owner, g_probe.scope) || Exempt(owner) || RaisedEdge(owner, c)) return;
    int w = bx1 - bx0, h = by1 - by0;
    std::vector<u8> pixels(size_t(w) * h * 4);
    Gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl.ReadPixels(bx0, g_probe.height - by1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::map<u32, int> counts;
    for (size_t i = 0; i < pixels.size(); i += 4)
        counts[(u32(pixels[i]) << 16) | (u32(pixels[i + 1]) << 8) | pixels[i + 2]]++;
    u32 ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                     return a.second < b.second;
                 })->first;
    double back[3] = {double(ground >> 16), double((ground >> 8) & 0xFF), double(ground & 0xFF)};
    double fore[3];
    for (int i = 0; i < 3; i++) fore[i] = c[i] * 255.0 * c[3] + back[i] * (1.0 - c[3]);
    u32 colour = (u32(std::lround(fore[0])) << 16) | (u32(std::lround(fore[1])) << 8) | u32(std::lround(fore[2]));
    g_probe.seen.push_back({piece.text, g_probe.where + " / " + owner->text.text, colour, ground, Contrast(fore, back),
                            box[0], box[1], box[2], box[3]});
}

// Adds the glyph to the piece of its colour (a new one for a new colour);
// the piece's index.
size_t AddToPiece(std::vector<PIECE>& pieces, const float* c, const zv::TypeSetter::Glyph& glyph)
{
    auto same = [c](const PIECE& p) { return std::equal(c, c + 4, p.colour); };
    auto piece = std::find_if(pieces.begin(), pieces.end(), same);
    if (piece == pieces.end()) piece = pieces.insert(pieces.end(), PIECE{c, {}});
    AppendUtf8(&piece->text, glyph.codepoint);
    piece->x0 = std::min(piece->x0, glyph.rect.x), piece->y0 = std::min(piece->y0, glyph.rect.y);
    piece->x1 = std::max(piece->x1, glyph.rect.x + glyph.rect.width);
    piece->y1 = std::max(piece->y1, glyph.rect.y + glyph.rect.height);
    return size_t(piece - pieces.begin());
}

// Each colour of the run (a code editor's tokens differ) is read apart.
long ProbeGlyphRun(const void* data, int x, int y)
{
    const zv::TextRun* run = static_cast<const zv::TextRun*>(data);
    std::vector<PIECE> pieces;
    size_t last = size_t(-1);
    for (size_t i = 0; run && g_probe.scope && i < run->glyphs.size(); i++) {
        const zv::TypeSetter::Glyph& glyph = run->glyphs[i];
        if (!glyph.visible) continue;
        // A space is read with the glyph before it; it has no colour to see.
        if (glyph.codepoint == ' ') {
            if (last < pieces.size()) pieces[last].text += ' ';
            continue;
        }
        last = AddToPiece(pieces, GlyphRun_GlyphColor(run->colors, run->tailColors, run->defaultColor, i), glyph);
    }
    // The ellipsis of a cut text goes down in the run's default colour.
    for (size_t i = 0; run && g_probe.scope && i < run->ellipsis.size(); i++)
        if (run->ellipsis[i].visible) AddToPiece(pieces, run->defaultColor, run->ellipsis[i]);
    const GFXCONTEXT& g = Gfx_Driver.context;
    for (const PIECE& piece : pieces) Record(piece, float(g.originX + x), float(g.originY + y));
    return g_probe.drawRun ? g_probe.drawRun(data, x, y) : 0;
}

} // namespace

void TextProbe_Look(WINDOW* scope, const std::string& where, int width, int height, WINDOW* exempt)
{
    WINDOW* top = scope;
    while (top->owner && top->owner != Window_Globals.root) top = top->owner;
    Gfx_SetViewTransform(&Gfx_Driver, 1.0f, 0.0f, 0.0f);
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    Gfx_Driver.ClearRect(0, 0, width, height, 0);
    g_probe.scope = scope;
    g_probe.exempt = exempt;
    g_probe.where = where;
    g_probe.width = width;
    g_probe.height = height;
    g_probe.drawRun = Gfx_Driver.DrawGlyphRun;
    Gfx_Driver.DrawGlyphRun = ProbeGlyphRun;
    GFXRECT region[REGION_CAPACITY];
    region[0] = {0, 0, width, height};
    Window_RenderTreeAt(scope, region, 1, REGION_CAPACITY, {0, 0, width, height}, 1, top->screenX, top->screenY);
    Gfx_Driver.DrawGlyphRun = g_probe.drawRun;
    g_probe.scope = g_probe.exempt = nullptr;
}

std::vector<TEXT_SEEN>& TextProbe_Seen() { return g_probe.seen; }

std::string TextProbe_Unreadable(double minimum)
{
    std::ostringstream out;
    for (const TEXT_SEEN& s : g_probe.seen) {
        if (s.ratio >= minimum) continue;
        char colours[64];
        std::snprintf(colours, sizeof colours, "#%06X on #%06X, %.2f:1", s.colour, s.ground, s.ratio);
        out << "  \"" << s.text << "\" in " << s.where << ": " << colours << "\n";
    }
    return out.str();
}
