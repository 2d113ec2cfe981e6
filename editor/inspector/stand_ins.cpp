// Stand-ins for functions that other parts of the editor provide and that
// have not landed yet, one per function and named after it. Each does what
// its owner's version will do, no more; remove it when the real one lands.
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "script/symbol.h"

// Stand-in for the product plug-in's TavikPlugin::ExpressionTextColor.
u32 TavikPlugin_ExpressionTextColor(const CODE_BLOCK* code)
{
    if (code && !Parser_CodeIsValid(code)) return 0x7F2C2C;
    return code && Parser_HasCode(code) ? 0x18187E : 0;
}

// Stand-in for the "Properties" page's Editor_UpdateGeometryFields.
void Editor_UpdateGeometryFields()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->panelCount || !Window_IsWindow(d->panels[0])) return;
    EditorWindowHandle* current = Editor_AnchorEntry();
    WINDOW* w = current && Window_IsWindow(current->window) ? current->window : nullptr;
    const char* ids[] = {"x   ", "y   ", "widt", "heig"};
    i32 values[] = {w ? w->rect.x : 0, w ? w->rect.y : 0, w ? w->rect.width : 0, w ? w->rect.height : 0};
    for (int i = 0; i < 4; i++) {
        WINDOW* field = Window_FindById(d->panels[0], Inspector_Id(ids[i]));
        if (!Inspector_IsClass(field, "TEXTFIELD")) continue;
        TextField_SetInt(field, values[i]);
        if (i >= 2) Window_Enable(field, d->selectionCount > 0);
    }
}
