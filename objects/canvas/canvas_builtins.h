// The canvas's script library: 44 built-ins of the category "Canvas", nine
// constants, and the script data types "Gradient" and "Path".
#pragma once

struct ENGINE;

void Canvas_RegisterBuiltins(ENGINE* engine);
