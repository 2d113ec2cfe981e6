// The screen of a test's X server: a screenshot as a PNG file (for a person
// to look at) and the top-level windows by name, as xwininfo lists them.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base.h"

// Writes the whole screen of display as an RGB PNG; false when it cannot.
inline bool XScreen_Shot(const std::string& display, const std::string& path)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    XImage* image = XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    FILE* f = image ? fopen(path.c_str(), "wb") : nullptr;
    bool ok = false;
    if (f) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (!setjmp(png_jmpbuf(png))) {
            png_init_io(png, f);
            png_set_IHDR(png, info, u32(a.width), u32(a.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            std::vector<png_byte> row(size_t(a.width) * 3);
            for (int y = 0; y < a.height; y++) {
                for (int x = 0; x < a.width; x++) {
                    unsigned long pixel = XGetPixel(image, x, y);
                    row[size_t(x) * 3] = png_byte(pixel >> 16);
                    row[size_t(x) * 3 + 1] = png_byte(pixel >> 8);
                    row[size_t(x) * 3 + 2] = png_byte(pixel);
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, info);
            ok = true;
        }
        png_destroy_write_struct(&png, &info);
        fclose(f);
    }
    if (image) XDestroyImage(image);
    XCloseDisplay(d);
    return ok;
}

// The pixels of a rectangle of the screen, row by row (0xRRGGBB); empty
// when it cannot be read.
inline std::vector<unsigned long> XScreen_Pixels(const std::string& display, int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return pixels;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image) {
        pixels.reserve(size_t(width) * size_t(height));
        for (int row = 0; row < height; row++)
            for (int column = 0; column < width; column++) pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return pixels;
}

struct XSCREEN_WINDOW {
    std::string id; // as xdotool takes it
    int x, y, width, height;
};

// The window of that exact name, or an empty id: a top-level one, or one
// that a window manager put into its frame, with its place on the screen.
inline XSCREEN_WINDOW XScreen_Find(const std::string& display, const std::string& name)
{
    XSCREEN_WINDOW found = {"", 0, 0, 0, 0};
    FILE* p = popen(("DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null").c_str(), "r");
    if (!p) return found;
    char line[1024];
    std::string quoted = "\"" + name + "\"";
    while (fgets(line, sizeof line, p)) {
        std::string s = line;
        size_t at = s.find(quoted);
        if (at == std::string::npos || !found.id.empty()) continue;
        size_t start = s.find("0x");
        size_t geometry = s.find("  ", s.find(')', at));
        unsigned long id = 0;
        int relativeX, relativeY;
        if (start == std::string::npos || sscanf(s.c_str() + start, "%lx", &id) != 1) continue;
        // "WxH+x+y  +X+Y": the second place is the one on the screen.
        if (geometry == std::string::npos || sscanf(s.c_str() + geometry, " %dx%d+%d+%d +%d+%d", &found.width,
                                                    &found.height, &relativeX, &relativeY, &found.x, &found.y) != 6)
            continue;
        found.id = std::to_string(id);
    }
    pclose(p);
    return found;
}

// Where the pointer of the display is, as "x:X y:Y" (xdotool's words).
inline std::string XScreen_PointerAt(const std::string& display)
{
    std::string out;
    if (FILE* p = popen(("DISPLAY=" + display + " xdotool getmouselocation 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out.substr(0, out.find(" screen:"));
}

// Polls the pointer until it is at where or ms pass; where it is then.
inline std::string XScreen_PointerReaches(const std::string& display, const std::string& where, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string at = XScreen_PointerAt(display);
    while (at != where && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        at = XScreen_PointerAt(display);
    }
    return at;
}

// Clicks with the first button through the display's test extension, with a
// connection opened beforehand: the click is made within a millisecond of
// the call, where xdotool takes a few tens of them to start.
class XScreenClicker {
public:
    explicit XScreenClicker(const std::string& display) : d(XOpenDisplay(display.c_str())) {}
    ~XScreenClicker()
    {
        if (d) XCloseDisplay(d);
    }
    XScreenClicker(const XScreenClicker&) = delete;
    XScreenClicker& operator=(const XScreenClicker&) = delete;
    bool Click(int x, int y)
    {
        if (!d) return false;
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        return true;
    }

private:
    Display* d;
};
