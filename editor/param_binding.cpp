/*
 * Allocates parameter bindings from the tracked allocator and hangs each one on a control's
 * Editor_PropParam property. It frees the binding when that control is destroyed.
 * ParamBinding_Attach stores the pointer and installs Inspector_ParamFilter. On MSG_DESTROY the
 * filter frees the binding, then passes every message on to the control's class.
 */
#include "editor/param_binding.h"

#include <new>

#include "editor/editor_document.h"
#include "foundation/mem.h"
#include "windows/window.h"

PARAM_BINDING* ParamBinding_New()
{
    void* block = Mem_Alloc(sizeof(PARAM_BINDING), 0);
    if (!block) return nullptr;
    Mem_Set(block, 0, sizeof(PARAM_BINDING));
    return new (block) PARAM_BINDING();
}

void ParamBinding_Attach(WINDOW* control, PARAM_BINDING* binding)
{
    if (!Window_IsWindow(control)) return;
    Window_SetProperty(control, &Editor_PropParam, u64(uintptr_t(binding)));
    Window_SetMessageProc(control, Inspector_ParamFilter, 0);
}

PARAM_BINDING* ParamBinding_Get(WINDOW* control)
{
    if (!Window_IsWindow(control)) return nullptr;
    void* p = reinterpret_cast<void*>(uintptr_t(Window_GetProperty(control, &Editor_PropParam)));
    // Only a pointer that Mem_IsTagged reports with tag 0, the tag ParamBinding_New allocates
    // with, is returned as a binding.
    return p && Mem_IsTagged(p, 0) ? static_cast<PARAM_BINDING*>(p) : nullptr;
}

long Inspector_ParamFilter(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_DESTROY) {
        if (PARAM_BINDING* binding = ParamBinding_Get(window)) {
            // The property is cleared before the free, so a later ParamBinding_Get on this control
            // returns null.
            Window_SetProperty(window, &Editor_PropParam, 0);
            binding->~PARAM_BINDING();
            Editor_FreeMemory(binding);
        }
    }
    return Window_CallClassMessage(window, message, a, b, c);
}
