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
        Gfx_SetOrigin(&Gfx_Driver, w->rect.x, w->rect.y);
        if (ownViewports) Mac_SetViewport(&Gfx_Driver, {0, 0, w->rect.width, w->rect.height});
        if (w->Redraw) w->Redraw(w, w->rect.width, w->rect.height);
    }
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    if (ownViewports) Mac_SetViewport(&Gfx_Driver, {0, 0, width, height});
}

void ObjectGolden_Expect(ObjectGlEnv* gl, const std::string& name, int width, int height)
{
    ExpectFrameMatchesGolden(std::string(TAVIK_SOURCE_DIR) + "/tests/objects/golden/" + name + ".png", gl->ReadFrame(),
                             width, height);
}
