/*
 * Paints a parent's children into the GL test window and checks the frame against a PNG golden, or
 * rewrites the golden instead when TAVIK_UPDATE_GOLDENS begins with 1.
 */
#include "tests/objects/object_golden.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "windows/window.h"

void ObjectGolden_Paint(ObjectGlEnv* gl, WINDOW* parent, int width, int height, bool ownViewports)
{
    gl->OpenWindow(width, height);
    Gfx_Driver.ClearRect(0, 0, width, height, 0x101010);
    for (WINDOW* w = parent->first; w; w = w->next) {
        // Each child is drawn with the origin at its own rect, and the origin goes back to 0,0
        // after the loop.
        Gfx_SetOrigin(&Gfx_Driver, w->rect.x, w->rect.y);
        if (ownViewports) Mac_SetViewport(&Gfx_Driver, {0, 0, w->rect.width, w->rect.height});
        if (w->Redraw) w->Redraw(w, w->rect.width, w->rect.height);
    }
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    if (ownViewports) Mac_SetViewport(&Gfx_Driver, {0, 0, width, height});
}

void ObjectGolden_Expect(ObjectGlEnv* gl, const std::string& name, int width, int height, const std::string& folder)
{
    std::string path = std::string(TAVIK_SOURCE_DIR) + "/" + folder + "/" + name + ".png";
    std::vector<u8> frame = gl->ReadFrame();
    const char* update = std::getenv("TAVIK_UPDATE_GOLDENS");
    if (update && *update == '1') {
        ASSERT_TRUE(WritePng(path, frame, width, height));
        return;
    }
    std::vector<u8> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(path, &expected, &w, &h)) << "missing golden " << path;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    size_t off = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        int d = 0;
        // A pixel counts as different when any one of its four bytes is more than 3 away from the
        // golden's.
        for (int k = 0; k < 4; k++) d = std::max(d, std::abs(int(frame[i + k]) - int(expected[i + k])));
        if (d > 3) off++;
    }
    // Up to one pixel in a thousand may differ: 510 x 240 gives 122400 pixels, so 122 may be off.
    EXPECT_LE(off, frame.size() / 4 / 1000) << off << " pixels differ from " << path;
}
