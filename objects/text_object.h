// A static label ("Text"): its content in the window's font and alignment
// over an optional dark background; `light` shifts the text's brightness and
// a low enough value hides it. Touches pass through.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

struct TEXT : OBJECT {
    cstring<256> content;
    cstring<256> shownText;
    VARIABLE light;
    i8 lightLevel = 0;
    i32 color = 0;
    i32 drawnColor = 0;
    zvOskelBridge::LabelView labelView;

    TEXT();
};

extern TEXT Text_Prototype;

WINDOW* Text_New();
void Text_Delete(WINDOW* window);
long Text_Message(WINDOW* window, int message, long a, long b, long c);
int Text_Redraw(WINDOW* window, int width, int height);
void Text_Tick(OBJECT* object);
void Text_Register(ENGINE* engine);
void Text_Unregister();
