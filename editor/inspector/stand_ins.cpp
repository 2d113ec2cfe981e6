// Stand-ins for functions that other parts of the editor provide and that
// have not landed yet, one per function and named after it. Each does what
// its owner's version will do, no more; remove it when the real one lands.
#include "editor/inspector/inspector.h"
#include "script/symbol.h"

// Stand-in for the product plug-in's TavikPlugin::ExpressionTextColor.
u32 TavikPlugin_ExpressionTextColor(const CODE_BLOCK* code)
{
    if (code && !Parser_CodeIsValid(code)) return 0x7F2C2C;
    return code && Parser_HasCode(code) ? 0x18187E : 0;
}
