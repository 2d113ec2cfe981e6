// PROGRESS: value, number format and painting.
#include "controls/progress.h"

#include <cmath>
#include <cstdio>

#include "foundation/xml.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"

PROGRESS Progress_Prototype;

namespace {

PROGRESS* AsProgress(WINDOW* window) { return Control_CastAs<PROGRESS>(window, &Progress_Prototype); }

// The fill fraction: 0..1, NaN as 0.
float Clamped(float value)
{
    if (!(value > 0.0f)) return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

// Both texts: wrapping mode 4, the style number's colour.
void DrawText(PROGRESS* p, zvOskelBridge::LabelView& label, const char* text, GFXRECT box, u32 alignment)
{
    Control_SetUpCaption(p, label, text, alignment);
    zvOskelBridge::Wrapping wrapping(0, 0);
    wrapping.set(4);
    label.setWrapping(wrapping);
    label.setMaxSize(box.x, box.y, box.width, box.height);
    label.draw(0, 0);
}

} // namespace

i32 Progress_Number(i32 scale, float value)
{
    double n = double(scale) * double(value) + 0.5;
    if (std::isnan(n)) return 0;
    if (n >= 2147483647.0) return 2147483647;
    if (n <= -2147483648.0) return i32(-2147483647 - 1);
    return i32(n);
}

bool Progress_IsNumberFormat(const char* format)
{
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p; p++) {
        if (*p != '%') continue;
        p++;
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') p++;
        while (*p >= '0' && *p <= '9') p++;
        if (*p != 'd' && *p != 'i' && *p != 'u' && *p != 'x' && *p != 'X') return false;
        conversions++;
    }
    return conversions == 1;
}

WINDOW* Progress_New()
{
    PROGRESS* p = new PROGRESS();
    if (!p) return nullptr;
    p->Delete = Progress_Delete;
    p->Message = Progress_Message;
    p->Redraw = Progress_Redraw;
    return p;
}

void Progress_Delete(WINDOW* window)
{
    if (window) delete window;
}

long Progress_Message(WINDOW* window, int message, long a, long b, long c)
{
    PROGRESS* self = static_cast<PROGRESS*>(window);
    switch (message) {
    case MSG_CREATE:
        self->format.Assign("%d%%");
        self->scale = 100;
        self->barColor = 0x3E6039;
        self->trackColor = 0x303230;
        self->state = PROGRESS_STYLE_NUMBER;
        Window_SetTextAlign(self, 0xB0);
        Window_SetNoFocus(self);
        return 1;
    case MSG_XML_READ: {
        auto* tag = reinterpret_cast<XML_TAG*>(a);
        if (!tag || !tag->attributes.first) return 0;
        Control_ReadStyle(a, &self->state, 0xFFFFFF);
        Window_Invalidate(self);
        return 1;
    }
    case MSG_XML_WRITE: return Control_WriteStyle(a, self->state, 0xFFFFFF);
    default: return 0;
    }
}

int Progress_Redraw(WINDOW* window, int width, int height)
{
    PROGRESS* p = static_cast<PROGRESS*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    RESOURCE_ENTRY* font = Window_GetFont(p);
    u32 size = font ? u32(font->request.size) : 0u;
    u32 flags = Window_GetFlags(p);
    int bar = height, top = 0;
    if (p->state & PROGRESS_STYLE_CAPTION) {
        int line = zvOskelBridge::FontMetrics(size).lineMetrics();
        bar = height - line;
        bool above = (flags & 0x40) != 0;
        int y = above ? 0 : bar;
        gfx->FillRect(0, y, width, line, 0x515151);
        DrawText(p, p->caption, p->text.text, {0, y, width, line}, flags & WINDOW_TEXTALIGN);
        top = above ? line : 0;
    }
    gfx->FillRect(0, top, width, 1, 0x404040);
    gfx->FillRect(0, top + bar - 1, width, 1, 0x404040);
    gfx->FillRect(0, top + 1, 1, bar - 2, 0x404040);
    gfx->FillRect(width - 1, top + 1, 1, bar - 2, 0x404040);
    int inner = width - 2;
    int filled = int(Clamped(p->value) * float(inner));
    gfx->FillRect(1, top + 1, filled, bar - 2, p->barColor);
    gfx->FillRect(filled + 1, top + 1, inner - filled, bar - 2, p->trackColor);
    if (p->state & PROGRESS_STYLE_NUMBER) {
        char text[64];
        // The format holds exactly one integer conversion (Progress_SetFormat).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf(text, sizeof text, p->format.text, Progress_Number(p->scale, p->value));
#pragma GCC diagnostic pop
        DrawText(p, p->number, text, {1, top + 1, inner, bar - 2}, 0xF0);
    }
    return 0;
}

void Progress_Register()
{
    Control_RegisterPrototype(&Progress_Prototype, "PROGRESS", PROGRESS_TAG, Progress_New, Progress_Delete,
                              Progress_Message, Progress_Redraw);
}

void Progress_SetValue(WINDOW* window, float value)
{
    PROGRESS* p = AsProgress(window);
    // A NaN never equals the stored value; storing it again changes nothing seen.
    if (!p || p->value == value || (std::isnan(value) && std::isnan(p->value))) return;
    p->value = value;
    Window_Invalidate(p);
}

float Progress_GetValue(WINDOW* window)
{
    PROGRESS* p = AsProgress(window);
    return p ? p->value : 0.0f;
}

void Progress_SetStyle(WINDOW* window, u32 style)
{
    PROGRESS* p = AsProgress(window);
    if (!p || (p->state & 0xFFFFFF) == (style & 0xFFFFFF)) return;
    p->state = (style & 0xFFFFFF) | (p->state & 0xFF000000);
    Window_Invalidate(p);
}

void Progress_SetColors(WINDOW* window, COLOR bar, COLOR track)
{
    PROGRESS* p = AsProgress(window);
    if (!p) return;
    p->barColor = bar;
    p->trackColor = track;
    Window_Invalidate(p);
}

void Progress_SetFormat(WINDOW* window, const char* format, i32 scale)
{
    PROGRESS* p = AsProgress(window);
    if (!p) return;
    cstring<16> cut;
    cut.Assign(format ? format : "");
    if (Progress_IsNumberFormat(cut.text)) p->format.Assign(cut.text);
    p->scale = scale;
    Window_Invalidate(p);
}
