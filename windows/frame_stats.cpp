// The frame statistics overlay: frames per second, average and worst frame
// time and slow frames, drawn in a corner of each top-level window.
#include <memory>

#include "foundation/str.h"
#include "foundation/clock.h"
#include "render/bridge/label_view.h"
#include "render/resources/resource_manager.h"
#include "windows/render_pass.h"

namespace {

// Running totals for the current one-second window (frames, sum, worst, slow) plus the shown*
// values that are displayed.
struct STATS {
    float lastTime;    // s
    float windowStart; // s, 0 = none
    i32 frames;
    float sum;
    float worst;
    u32 slow;
    float shownRate, shownAverage, shownWorst;
    u32 shownSlow;
};

u32 s_on;
STATS s_stats;
RESOURCE_ENTRY* s_overlayFont;
std::unique_ptr<zvOskelBridge::LabelView> s_label;

// Frames longer than 25 ms count as slow.
constexpr float SLOW_FRAME = 0.025f;

} // namespace

void Window_SetFrameStats(int on) { s_on = on ? 1 : 0; }

int Window_GetFrameStats() { return int(s_on); }

void Window_SetOverlayFont(RESOURCE_ENTRY* font)
{
    // The old font's reference is released before the new font is stored. A non-null font keeps
    // the existing label, whose font size was fixed when the label was made.
    if (s_overlayFont) Resource_Release(&Resource_Manager, s_overlayFont);
    s_overlayFont = font;
    // A null font drops the label, so the next Window_InitStatsText builds a new one with size 0.
    if (!font) s_label.reset();
}

void Window_InitStatsText()
{
    // The label is built only once, on first draw or after Window_SetOverlayFont(null).
    if (s_label) return;
    s_label = std::make_unique<zvOskelBridge::LabelView>();
    s_label->setMaxSize(0, 0, 32767, 32767);
    s_label->setFontSize(s_overlayFont ? u32(s_overlayFont->request.size) : 0);
    s_label->setAlignment(zvOskelBridge::Alignment::fromRaw(0x50));
    s_label->setWrapping(zvOskelBridge::Wrapping(0, 0));
}

static void Update()
{
    STATS& s = s_stats;
    float t = Mac_GetSeconds();
    // Each call counts one frame, whose duration is the time since the previous call.
    float frame = t - s.lastTime;
    s.lastTime = t;
    s.frames++;
    s.sum += frame;
    if (frame > s.worst) s.worst = frame;
    if (frame > SLOW_FRAME) s.slow++;
    // A windowStart of 0 means no window is running, so the current time starts one.
    if (s.windowStart == 0) s.windowStart = t;
    float elapsed = t - s.windowStart;
    // Once at least a second has passed, the totals are published and reset. For example, 60
    // frames summing 1.0 s over 1.0 s give avg 16.7 ms and 60 fps.
    if (elapsed >= 1.0f) {
        s.shownAverage = s.sum / float(s.frames);
        s.shownRate = float(s.frames) / elapsed;
        s.shownSlow = s.slow;
        s.shownWorst = s.worst;
        s.frames = 0;
        s.sum = s.worst = 0;
        s.slow = 0;
        s.windowStart = t;
    } else if (s.shownRate == 0 && frame > 0) {
        s.shownRate = 1.0f / frame;
        s.shownAverage = s.shownWorst = frame;
        s.shownSlow = frame > SLOW_FRAME ? 1 : 0;
    }
}

static void Line(int y, const char* text)
{
    const int x = 400;
    // The 95 x 20 box is cleared behind the text. The first draw, one pixel down and right, lies
    // under the second to give a shadow.
    if (Gfx_Driver.FillRect) Gfx_Driver.FillRect(x, y, 95, 20, 0);
    s_label->setText(text);
    s_label->setColor(0);
    s_label->draw(x + 1, y + 1);
    s_label->setColor(0x808080);
    s_label->draw(x, y);
}

void Window_DrawFrameStats()
{
    Update();
    Window_InitStatsText();
    const STATS& s = s_stats;
    cstring<64> text;
    // The four rows are drawn 15 px apart from y 400, at x 400.
    text.Format("%.1f fps", double(s.shownRate));
    Line(400, text.text);
    text.Format("avg %.1f ms", double(s.shownAverage) * 1000.0);
    Line(415, text.text);
    text.Format("worst %.1f ms", double(s.shownWorst) * 1000.0);
    Line(430, text.text);
    text.Format("slow %d", int(s.shownSlow));
    Line(445, text.text);
}
