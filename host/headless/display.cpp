// One display of a configured size, for runs without a window system.
#include <stdlib.h>
#include <string.h>

#include "host/display.h"

static bool g_headlessSet; // the setter's values stand, not the environment's
static int g_headlessWidth = 1920;
static int g_headlessHeight = 1080;
static float g_headlessScale = 1.0f;

// Reads a decimal number with an optional fraction, independent of the locale.
static const char* Headless_ParseNumber(const char* s, double* out)
{
    // Takes digits, an optional point and more digits: "2.5x" yields 2.5 and returns the position
    // of 'x'. It fails unless at least one digit appears, so "." or "x" alone fails.
    double value = 0;
    bool digits = false;
    while (*s >= '0' && *s <= '9') {
        value = value * 10 + (*s++ - '0');
        digits = true;
    }
    if (*s == '.') {
        s++;
        double unit = 0.1;
        while (*s >= '0' && *s <= '9') {
            value += (*s++ - '0') * unit;
            unit /= 10;
            digits = true;
        }
    }
    *out = value;
    return digits ? s : nullptr;
}

// "WIDTHxHEIGHT" or "WIDTHxHEIGHT@SCALE"; anything else gives the default.
static void Headless_ReadEnvironment()
{
    // Defaults are set first, so a malformed value leaves 1920x1080 at scale 1 and never a
    // half-parsed setting.
    g_headlessWidth = 1920;
    g_headlessHeight = 1080;
    g_headlessScale = 1.0f;
    const char* s = getenv("TAVIK_HEADLESS_DISPLAY");
    if (!s || !*s) return;
    double w = 0, h = 0, scale = 1.0;
    s = Headless_ParseNumber(s, &w);
    // Each step returns at the first mismatch; "2560x1440@2" gives w 2560, h 1440 and scale 2.
    if (!s || *s++ != 'x') return;
    s = Headless_ParseNumber(s, &h);
    if (!s) return;
    if (*s == '@') {
        s = Headless_ParseNumber(s + 1, &scale);
        if (!s) return;
    }
    // Trailing text or an out-of-range value rejects the whole setting; a fractional size such as
    // 1920.5 is truncated to 1920 below.
    if (*s || w > 65535 || h > 65535 || scale <= 0 || scale > 16) return;
    g_headlessWidth = (int)w;
    g_headlessHeight = (int)h;
    g_headlessScale = (float)scale;
}

static void Headless_Settle()
{
    // Until the setter runs, the environment is read on every query, so a changed variable counts
    // at the next call.
    if (!g_headlessSet) Headless_ReadEnvironment();
}

void HostDisplay_SetHeadless(int width, int height, float scale)
{
    g_headlessSet = true;
    g_headlessWidth = width;
    g_headlessHeight = height;
    // A non-positive scale becomes 1, but width and height are kept as given; below 1 they make
    // Headless_Count report no display.
    g_headlessScale = scale > 0 ? scale : 1.0f;
}

void HostDisplay_ClearHeadless() { g_headlessSet = false; }

static int Headless_Count()
{
    Headless_Settle();
    return g_headlessWidth >= 1 && g_headlessHeight >= 1 ? 1 : 0;
}

static bool Headless_Get(int index, HOSTDISPLAY* out)
{
    if (index != 0 || Headless_Count() != 1) return false;
    out->id = 1;
    out->uuid[0] = 0;
    out->x = out->visibleX = 0;
    out->y = out->visibleY = 0;
    out->width = out->visibleWidth = g_headlessWidth;
    out->height = out->visibleHeight = g_headlessHeight;
    // The native size is the frame times the scale: 1280x720 at scale 2 gives 2560x1440.
    out->nativeWidth = (u32)(g_headlessWidth * g_headlessScale);
    out->nativeHeight = (u32)(g_headlessHeight * g_headlessScale);
    out->scale = g_headlessScale;
    out->main = true;
    return true;
}

static const HOSTDISPLAY_BACKEND g_headlessBackend = {Headless_Count, Headless_Get};

const HOSTDISPLAY_BACKEND* HostDisplay_Headless() { return &g_headlessBackend; }
