#include "tests/support/text_contrast_probe.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/menu.h"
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
    void (*drawBitmap)(int x, int y, BITMAP* bitmap, COLOR tint, u32 flags) = nullptr;
    void (*drawRegion)(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags) = nullptr;
    void (*drawScaled)(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags) = nullptr;
    void (*drawTiled)(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags) = nullptr;
    WINDOW* scope = nullptr; // texts of windows outside it are not looked at
    WINDOW* exempt = nullptr;
    std::vector<WINDOW*> status; // read though disabled
    std::string where;
    int width = 0, height = 0;
    std::vector<TEXT_SEEN> seen;
    std::vector<PICTURE_SEEN> pictures;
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
    for (WINDOW* s : g_probe.status)
        if (Inside(w, s)) return false;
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

// A box on the target, in pixels.
struct BOX {
    int x0, y0, x1, y1;
};

// The rectangle (x, y, w, h) in logical units of the drawing state (past the
// origin) on the target: cut to the clip, logical too, and the surface;
// false when nothing is left.
bool TargetBox(float x, float y, float w, float h, BOX* box)
{
    const GFXCONTEXT& g = Gfx_Driver.context;
    float s = g.viewScale > 0 ? g.viewScale : 1.0f;
    auto tx = [&](float v) { return g.viewOffsetX + s * v; };
    auto ty = [&](float v) { return g.viewOffsetY + s * v; };
    box->x0 = std::max({int(std::floor(tx(x))), int(std::floor(tx(float(g.clip.x)))), 0});
    box->y0 = std::max({int(std::floor(ty(y))), int(std::floor(ty(float(g.clip.y)))), 0});
    box->x1 = std::min({int(std::ceil(tx(x + w))), int(std::ceil(tx(float(g.clip.x + g.clip.width)))), g_probe.width});
    box->y1 =
        std::min({int(std::ceil(ty(y + h))), int(std::ceil(ty(float(g.clip.y + g.clip.height)))), g_probe.height});
    return box->x1 > box->x0 && box->y1 > box->y0;
}

// Reads what lies behind the piece, drawn at the pen (px, py), and records it.
void Record(const PIECE& piece, float px, float py)
{
    // The box on the target, cut to the clip and the surface.
    BOX box;
    if (!TargetBox(px + piece.x0, py + piece.y0, piece.x1 - piece.x0, piece.y1 - piece.y0, &box)) return;
    int bx0 = box.x0, by0 = box.y0, bx1 = box.x1, by1 = box.y1;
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
    // Where the glyphs lie before any clip, so that a check can tell a text cut by its cell.
    const GFXCONTEXT& g = Gfx_Driver.context;
    float s = g.viewScale > 0 ? g.viewScale : 1.0f;
    auto tx = [&](float v) { return g.viewOffsetX + s * v; };
    auto ty = [&](float v) { return g.viewOffsetY + s * v; };
    g_probe.seen.push_back({piece.text, g_probe.where + " / " + owner->text.text, colour, ground, Contrast(fore, back),
                            int(std::floor(tx(px + piece.x0))), int(std::floor(ty(py + piece.y0))),
                            int(std::ceil(tx(px + piece.x1))), int(std::ceil(ty(py + piece.y1)))});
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

// ---- Pictures ---------------------------------------------------------------------------------

std::vector<u32> ReadBox(const BOX& b)
{
    int w = b.x1 - b.x0, h = b.y1 - b.y0;
    std::vector<u8> rgba(size_t(w) * h * 4);
    Gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl.ReadPixels(b.x0, g_probe.height - b.y1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<u32> pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = (u32(rgba[i * 4]) << 16) | (u32(rgba[i * 4 + 1]) << 8) | rgba[i * 4 + 2];
    return pixels;
}

void Channels(u32 c, double out[3])
{
    out[0] = double(c >> 16);
    out[1] = double((c >> 8) & 0xFF);
    out[2] = double(c & 0xFF);
}

// The controls whose pictures are read, and what each draws as its face
// rather than as a picture: a button's skin and a combo's field are tiled
// frames, while a checkbox's tiled frame is its box.
const char* PictureOwner(WINDOW* w, bool tiled)
{
    if (Control_CastAs<BUTTON>(w, &Button_Prototype)) return tiled ? nullptr : "button";
    if (Control_CastAs<CHECKBOX>(w, &Checkbox_Prototype)) return "checkbox";
    if (COMBOWINDOW* combo = Combo_Cast(w)) return combo->owner ? "drop-down list" : tiled ? nullptr : "combo";
    if (Control_CastAs<MENU>(w, &Menu_Prototype)) return "menu";
    return nullptr;
}

std::string NameOf(WINDOW* w)
{
    if (w->text.text[0]) return std::string("\"") + w->text.text + "\"";
    char id[5] = {char(w->id >> 24), char(w->id >> 16), char(w->id >> 8), char(w->id), 0};
    bool printable = std::all_of(id, id + 4, [](char c) { return c >= ' ' && c < 127; });
    return printable ? std::string("'") + id + "'" : std::to_string(w->id);
}

// Draws the picture and records what it changed: the most contrasting colour
// that covers a tenth of the changed pixels (an antialiased edge alone does
// not count), against the most common colour that was there before. A
// picture cut by the edge of the view is not judged: scrolled further, it is
// seen whole.
template <typename DRAW>
void Picture(int x, int y, int w, int h, bool tiled, DRAW draw)
{
    BOX box;
    WINDOW* owner = nullptr;
    const char* kind = nullptr;
    const GFXCONTEXT& g = Gfx_Driver.context;
    if (g_probe.scope && TargetBox(float(g.originX + x), float(g.originY + y), float(w), float(h), &box)) {
        WINDOW* top = g_probe.scope;
        while (top->owner && top->owner != Window_Globals.root) top = top->owner;
        owner = WindowAt(top, top->screenX + (box.x0 + box.x1) / 2, top->screenY + (box.y0 + box.y1) / 2);
        float s = g.viewScale > 0 ? g.viewScale : 1.0f;
        bool whole =
            box.x1 - box.x0 >= int(std::floor(s * float(w))) && box.y1 - box.y0 >= int(std::floor(s * float(h)));
        // A control's picture lies inside it; a parent's frame drawn around
        // it does not.
        WINDOWRECT r = {};
        if (owner) Window_GetScreenRect(owner, &r);
        bool inside = owner && box.x0 >= r.x - top->screenX && box.y0 >= r.y - top->screenY &&
                      box.x1 <= r.x - top->screenX + r.width && box.y1 <= r.y - top->screenY + r.height;
        if (whole && inside && Inside(owner, g_probe.scope) && !Inside(owner, g_probe.exempt))
            kind = PictureOwner(owner, tiled);
    }
    if (!kind) {
        draw();
        return;
    }
    std::vector<u32> before = ReadBox(box);
    draw();
    std::vector<u32> after = ReadBox(box);
    std::map<u32, int> counts;
    for (u32 c : before) counts[c]++;
    u32 ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                     return a.second < b.second;
                 })->first;
    double back[3], fore[3];
    Channels(ground, back);
    std::vector<std::pair<double, u32>> changed;
    for (size_t i = 0; i < after.size(); i++) {
        if (after[i] == before[i]) continue;
        Channels(after[i], fore);
        changed.push_back({Contrast(fore, back), after[i]});
    }
    std::pair<double, u32> most = {1.0, ground};
    if (!changed.empty()) {
        std::sort(changed.begin(), changed.end(), std::greater<>());
        most = changed[changed.size() / 10];
    }
    // A control draws itself disabled by its own state, as its caption.
    g_probe.pictures.push_back({g_probe.where + " / " + kind + " " + NameOf(owner), most.second, ground, most.first,
                                Window_IsEnabled(owner) != 0});
}

int Width(BITMAP* b) { return b ? b->width >> b->scaleShift : 0; }
int Height(BITMAP* b) { return b ? b->height >> b->scaleShift : 0; }

void ProbeBitmap(int x, int y, BITMAP* bitmap, COLOR tint, u32 flags)
{
    int dx = bitmap ? bitmap->drawOffsetX : 0, dy = bitmap ? bitmap->drawOffsetY : 0;
    Picture(x + dx, y + dy, Width(bitmap), Height(bitmap), false,
            [&] { g_probe.drawBitmap(x, y, bitmap, tint, flags); });
}

void ProbeRegion(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags)
{
    Picture(x, y, w, h, false, [&] { g_probe.drawRegion(x, y, bitmap, w, h, tint, flags); });
}

void ProbeScaled(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags)
{
    Picture(x, y, w, h, false, [&] { g_probe.drawScaled(x, y, bitmap, w, h, tint, flags); });
}

void ProbeTiled(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags)
{
    Picture(x, y, w, h, true, [&] { g_probe.drawTiled(x, y, bitmap, w, h, tint, flags); });
}

} // namespace

void TextProbe_Look(WINDOW* scope, const std::string& where, int width, int height, WINDOW* exempt,
                    const std::vector<WINDOW*>& status)
{
    WINDOW* top = scope;
    while (top->owner && top->owner != Window_Globals.root) top = top->owner;
    // The target stands for the window's own surface: the driver turns its
    // rows over by the surface's height, which the last frame drawn (another
    // window's, a drop-down's) may have left otherwise.
    GFXCONTEXT& g = Gfx_Driver.context;
    const GFXCONTEXT saved = g;
    g.surfaceWidth = g.osWindowWidth = width;
    g.surfaceHeight = g.osWindowHeight = height;
    Gfx_SetViewTransform(&Gfx_Driver, 1.0f, 0.0f, 0.0f);
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    Gfx_Driver.ClearRect(0, 0, width, height, 0);
    g_probe.scope = scope;
    g_probe.exempt = exempt;
    g_probe.status = status;
    g_probe.where = where;
    g_probe.width = width;
    g_probe.height = height;
    g_probe.drawRun = Gfx_Driver.DrawGlyphRun;
    g_probe.drawBitmap = Gfx_Driver.DrawBitmap;
    g_probe.drawRegion = Gfx_Driver.DrawBitmapRegion;
    g_probe.drawScaled = Gfx_Driver.DrawBitmapScaled;
    g_probe.drawTiled = Gfx_Driver.DrawBitmapTiled;
    Gfx_Driver.DrawGlyphRun = ProbeGlyphRun;
    if (g_probe.drawBitmap) Gfx_Driver.DrawBitmap = ProbeBitmap;
    if (g_probe.drawRegion) Gfx_Driver.DrawBitmapRegion = ProbeRegion;
    if (g_probe.drawScaled) Gfx_Driver.DrawBitmapScaled = ProbeScaled;
    if (g_probe.drawTiled) Gfx_Driver.DrawBitmapTiled = ProbeTiled;
    GFXRECT region[REGION_CAPACITY];
    region[0] = {0, 0, width, height};
    Window_RenderTreeAt(scope, region, 1, REGION_CAPACITY, {0, 0, width, height}, 1, top->screenX, top->screenY);
    Gfx_Driver.DrawGlyphRun = g_probe.drawRun;
    Gfx_Driver.DrawBitmap = g_probe.drawBitmap;
    Gfx_Driver.DrawBitmapRegion = g_probe.drawRegion;
    Gfx_Driver.DrawBitmapScaled = g_probe.drawScaled;
    Gfx_Driver.DrawBitmapTiled = g_probe.drawTiled;
    g_probe.scope = g_probe.exempt = nullptr;
    g_probe.status.clear();
    g.surfaceWidth = saved.surfaceWidth, g.osWindowWidth = saved.osWindowWidth;
    g.surfaceHeight = saved.surfaceHeight, g.osWindowHeight = saved.osWindowHeight;
}

std::vector<TEXT_SEEN>& TextProbe_Seen() { return g_probe.seen; }

std::vector<PICTURE_SEEN>& PictureProbe_Seen() { return g_probe.pictures; }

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

std::string PictureProbe_Faint(double minimum)
{
    std::ostringstream out;
    for (const PICTURE_SEEN& p : g_probe.pictures) {
        if (!p.enabled || p.ratio >= minimum) continue;
        char colours[64];
        std::snprintf(colours, sizeof colours, "#%06X on #%06X, %.2f:1", p.colour, p.ground, p.ratio);
        out << "  " << p.where << ": " << colours << "\n";
    }
    return out.str();
}
