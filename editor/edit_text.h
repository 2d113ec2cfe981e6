// Writing the elements of edit pairs: a window addressed by the path of its
// parent, in one of the attribute sets the edits use.
#pragma once

#include "foundation/str.h"
#include "windows/window.h"

enum EDIT_ELEMENT_SET : u32 {
    EDIT_IDENTITY,            // class, text, id
    EDIT_IDENTITY_ATTRS,      // class, text, id, then the attributes
    EDIT_IDENTITY_SIZE_ATTRS, // class, text, width, height, id, then the attributes
    EDIT_GEOMETRY,            // class, text, x, y, width, height, id
    EDIT_GROUP,               // class, text, id, group
};

// Appends the path to the window's parent, the window's own self-closing
// element and the closing tags. rect (geometry) and group replace the
// window's own values when given; attrs are the extra attributes. 0 with the
// last error set and nothing written when the window cannot be named.
int EditText_Element(string* out, WINDOW* window, EDIT_ELEMENT_SET set, const WINDOWRECT* rect = nullptr, u32 group = 0,
                     const char* attrs = nullptr);
// The path to the window's parent below the root design window: the number
// of levels written, or -1 (nothing written, last error set).
int EditText_ParentPath(string* out, WINDOW* window);
// The whole text was kept: a growable text that could not grow ends full.
bool EditText_Complete(const string* text);
// Appends the text escaped for a quoted attribute ('"' and '\').
void EditText_AppendQuoted(string* out, const char* text);
