// The binding of an inspector control to a property of a design window,
// kept in the control's "PARAM" property, and the filter that frees it with
// the control.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct WINDOW;
struct PARAM_BINDING;

enum : u32 {
    PARAM_TEXT = 0,
    PARAM_INTS = 1,
    PARAM_FLOATS = 2,
    PARAM_FLAGS = 3,
    PARAM_SHADOWED = 4,
    PARAM_CUSTOM = 6,
};

// Builds its own edit into redo and undo; non-zero repaints the target. a is
// the control id, b and c the notification's own arguments (the text of a
// text control, the COMBOITEM, LIST row or TREE item chosen, the colour).
typedef long (*PARAM_HANDLER)(PARAM_BINDING* binding, WINDOW* page, int message, long a, long b, long c, string* redo,
                              string* undo);

struct PARAM_BINDING {
    cstring<32> name; // the attribute name
    WINDOW* target;
    u32 kind;
    u64 tag;     // 'exp ' for expression fields, else 0
    void* value; // the current value(s): a string (kind 0), i32 or float array, u32 word; for 'exp ' the VARIABLE
    i32 count;
    i32 index;
    i32 minimum, maximum;
    float fminimum, fmaximum; // kind 2
    u32 mask;                 // kind 3
    i32* shadow;              // kind 4: live copy of the values
    PARAM_HANDLER handler;    // kind 6
};

// A zeroed binding from the tracked allocator (freed by Editor_FreeMemory).
PARAM_BINDING* ParamBinding_New();
// Attaches it to the control and installs Inspector_ParamFilter.
void ParamBinding_Attach(WINDOW* control, PARAM_BINDING* binding);
// The control's binding, or null.
PARAM_BINDING* ParamBinding_Get(WINDOW* control);
long Inspector_ParamFilter(WINDOW* window, int message, long a, long b, long c);
