// The script data types of the canvas: "Gradient" values refer to
// CanvasGradient objects, "Path" values to CanvasPath objects. The canvas's
// built-in registration gives them their ids with Parser_RegisterType,
// "Gradient" first, then "Path"; formatting a value gives the type's name.
#pragma once

#include "objects/canvas/canvas_gradient.h"
#include "objects/canvas/canvas_path.h"
#include "script/rcobject.h"
#include "script/value.h"

Parser_RCType* CanvasGradient_ScriptType();
Parser_RCType* CanvasPath_ScriptType();
// The object a value of that type refers to; null for any other value.
CanvasGradient* CanvasGradient_FromValue(const SCRIPT_VALUE* value);
CanvasPath* CanvasPath_FromValue(const SCRIPT_VALUE* value);
