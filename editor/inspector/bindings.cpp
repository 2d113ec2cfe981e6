// The six binders and the class rules of the object frames' message
// procedure: which control classes may act on which message for which kind
// of binding, and whether a control is shown and enabled inside its frame.
#include <cstring>

#include "editor/inspector/inspector.h"
#include "windows/window.h"

namespace {

// Shared part of every binder. It returns null for a non-window control or a failed allocation,
// and the caller then attaches nothing. A null name becomes empty. The count starts at 1; the int,
// float and pair binders overwrite it.
PARAM_BINDING* Bind(WINDOW* control, const char* name, WINDOW* owner, u32 kind)
{
    if (!Window_IsWindow(control)) return nullptr;
    PARAM_BINDING* b = ParamBinding_New();
    if (!b) return nullptr;
    b->name.Assign(name ? name : "");
    b->target = owner;
    b->kind = kind;
    b->count = 1;
    return b;
}

// True when the control's class matches any one of the names.
bool IsAny(WINDOW* w, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (Inspector_IsClass(w, n)) return true;
    return false;
}

} // namespace

// Gives an empty string for a non-window, a missing class or a class without text, so callers can
// compare it without null checks.
const char* Inspector_ClassName(WINDOW* window)
{
    if (!Window_IsWindow(window) || !window->klass || !window->klass->text.text) return "";
    return window->klass->text.text;
}

bool Inspector_IsClass(WINDOW* window, const char* className)
{
    return std::strcmp(Inspector_ClassName(window), className) == 0;
}

void Inspector_BindText(EDITOR_DOCUMENT*, WINDOW* control, const char* name, string* text, WINDOW* owner)
{
    PARAM_BINDING* b = Bind(control, name, owner, PARAM_TEXT);
    if (!b) return;
    b->value = text;
    ParamBinding_Attach(control, b);
}

// Records where the ints live (values, index, count) and their limits; the binding stores the
// pointer, not the values.
void Inspector_BindInt(EDITOR_DOCUMENT*, WINDOW* control, const char* name, i32* values, i32 minimum, i32 maximum,
                       WINDOW* owner, i32 index, i32 count)
{
    PARAM_BINDING* b = Bind(control, name, owner, PARAM_INTS);
    if (!b) return;
    b->value = values;
    b->minimum = minimum;
    b->maximum = maximum;
    b->index = index;
    b->count = count;
    ParamBinding_Attach(control, b);
}

void Inspector_BindFloat(EDITOR_DOCUMENT*, WINDOW* control, const char* name, float* values, WINDOW* owner, i32 index,
                         i32 count, float minimum, float maximum)
{
    PARAM_BINDING* b = Bind(control, name, owner, PARAM_FLOATS);
    if (!b) return;
    b->value = values;
    b->fminimum = minimum;
    b->fmaximum = maximum;
    b->index = index;
    b->count = count;
    ParamBinding_Attach(control, b);
}

// The mask is stored as the mask and also as both limits.
void Inspector_BindFlag(EDITOR_DOCUMENT*, WINDOW* control, const char* name, u32* word, u32 mask, WINDOW* owner)
{
    PARAM_BINDING* b = Bind(control, name, owner, PARAM_FLAGS);
    if (!b) return;
    b->value = word;
    b->mask = mask;
    b->minimum = b->maximum = i32(mask);
    ParamBinding_Attach(control, b);
}

// The stored values and their live copy are kept as value and shadow.
void Inspector_BindIntPair(EDITOR_DOCUMENT*, WINDOW* control, const char* name, i32* values, i32* live, i32 index,
                           i32 count, WINDOW* owner)
{
    PARAM_BINDING* b = Bind(control, name, owner, PARAM_SHADOWED);
    if (!b) return;
    b->value = values;
    b->shadow = live;
    b->index = index;
    b->count = count;
    ParamBinding_Attach(control, b);
}

// The handler, the tag and the opaque userData are stored for the control to pass back later.
void Inspector_BindExpression(EDITOR_DOCUMENT*, WINDOW* control, const char* name, void* userData, u32 tag,
                              PARAM_HANDLER handler, WINDOW* owner)
{
    PARAM_BINDING* b = Bind(control, name, owner, PARAM_CUSTOM);
    if (!b) return;
    b->value = userData;
    b->tag = tag;
    b->handler = handler;
    ParamBinding_Attach(control, b);
}

// Text fields act on MSG_TEXT_CHANGED only for custom bindings; other kinds wait for
// MSG_CHANGE_END. A custom binding accepts any class at change end. MSG_POS_CHANGED and
// MSG_CHANGE_CANCEL suit only an RGBCOLOR with a shadowed binding, or any custom binding. Other
// messages and kinds give false.
bool Inspector_ClassSuits(WINDOW* control, int message, u32 kind)
{
    switch (message) {
    case MSG_ITEM_CHECKED: return IsAny(control, {"CHECKBOX", "COMBO"});
    case MSG_BUTTON_PUSHED: return Inspector_IsClass(control, "BUTTON");
    case MSG_ITEM_SELECTED:
    case MSG_ITEM_OPENED: return IsAny(control, {"TREE", "COMBO", "LIST"});
    case MSG_TEXT_CHANGED: return kind == PARAM_CUSTOM && IsAny(control, {"TEXTFIELD", "TEXTAREA"});
    case MSG_CHANGE_END:
        switch (kind) {
        case PARAM_TEXT: return IsAny(control, {"TEXTFIELD", "TEXTAREA"});
        case PARAM_INTS:
        case PARAM_FLOATS: return Inspector_IsClass(control, "TEXTFIELD");
        case PARAM_SHADOWED: return Inspector_IsClass(control, "RGBCOLOR");
        case PARAM_CUSTOM: return true;
        default: return false;
        }
    case MSG_POS_CHANGED:
    case MSG_CHANGE_CANCEL:
        return (kind == PARAM_SHADOWED && Inspector_IsClass(control, "RGBCOLOR")) || kind == PARAM_CUSTOM;
    default: return false;
    }
}

// Walks from the control up to the frame, which is not tested itself. It fails at the first
// invalid, hidden or disabled window. If the frame is not an ancestor, the walk goes to the root.
bool Inspector_ControlLive(WINDOW* control, WINDOW* frame)
{
    for (WINDOW* w = control; w && w != frame; w = Window_GetParent(w)) {
        if (!Window_IsWindow(w)) return false;
        if (!(w->flags & WINDOW_VISIBLE) || (w->flags & WINDOW_DISABLED)) return false;
    }
    return true;
}
