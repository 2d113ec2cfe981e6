// The "Gradient" and "Path" script data types.
#include "objects/canvas/canvas_script_types.h"

Parser_RCType* CanvasGradient_ScriptType()
{
    // Made on first call; the same object is returned every time after that.
    static Parser_RCType type("Gradient");
    return &type;
}

Parser_RCType* CanvasPath_ScriptType()
{
    static Parser_RCType type("Path");
    return &type;
}

CanvasGradient* CanvasGradient_FromValue(const SCRIPT_VALUE* value)
{
    // The cast holds because RCObject_FromValue is given this type and yields null for values of
    // any other type.
    return static_cast<CanvasGradient*>(RCObject_FromValue(CanvasGradient_ScriptType(), value));
}

CanvasPath* CanvasPath_FromValue(const SCRIPT_VALUE* value)
{
    return static_cast<CanvasPath*>(RCObject_FromValue(CanvasPath_ScriptType(), value));
}
