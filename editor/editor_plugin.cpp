// The plug-in list and the core's calling points.
#include "editor/editor_plugin.h"

#include "editor/editor_document.h"
#include "editor/param_binding.h"
#include "windows/window.h"

void EditorPlugin_LinkHead(EditorPluginList* l, EditorPlugin* p)
{
    // A plug-in already in a list is left where it is; LinkTail follows the same rule.
    if (p && !p->owner) List_Prepend<EditorPluginList, EditorPlugin>(l, p);
}

void EditorPlugin_LinkTail(EditorPluginList* l, EditorPlugin* p)
{
    if (p && !p->owner) List_Append<EditorPluginList, EditorPlugin>(l, p);
}

void EditorPlugin_Unlink(EditorPlugin* p)
{
    if (p && p->owner) List_UnlinkNode<EditorPluginList, EditorPlugin>(p);
}

u32 Plugins_Init(EDITOR_DOCUMENT* d)
{
    // Plug-ins initialise in list order, and the first failure stops the pass with 0, so later
    // plug-ins get no OnInit.
    for (EditorPlugin* p = d->plugins.first; p; p = p->next)
        if (!p->OnInit()) return 0;
    return 1;
}

void Plugins_Exit(EDITOR_DOCUMENT* d)
{
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnExit();
}

void Plugins_Setup(EDITOR_DOCUMENT* d, WINDOW* settings)
{
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnSetup(settings);
}

void Plugins_NewProject(EDITOR_DOCUMENT* d)
{
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnNewProject();
}

void Plugins_BeforeLoad(EDITOR_DOCUMENT* d)
{
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnBeforeLoad();
}

void Plugins_AfterLoad(EDITOR_DOCUMENT* d)
{
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnAfterLoad();
}

void Plugins_Save(EDITOR_DOCUMENT* d)
{
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnSave();
}

u32 Plugins_Action(EDITOR_DOCUMENT* d, const char* text)
{
    u32 accepted = 0;
    // Every plug-in sees the action; the result ORs their answers, so it is non-zero when any of
    // them answered non-zero.
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) accepted |= p->OnAction(text);
    return accepted;
}

static EditorPlugin* Plugins_Owner(WINDOW* control)
{
    if (!Window_IsWindow(control)) return nullptr;
    // The plug-in pointer is stored as a window property; a zero property gives null.
    return reinterpret_cast<EditorPlugin*>(uintptr_t(Window_GetProperty(control, &Editor_PropPlugin)));
}

int Plugins_ButtonPushed(EDITOR_DOCUMENT* d, WINDOW* control, i64 id)
{
    // A control tagged with a plug-in reaches only that plug-in and returns 1; an untagged control
    // is broadcast to all plug-ins and returns 0.
    if (EditorPlugin* owner = Plugins_Owner(control)) {
        owner->OnButtonPushed(id);
        return 1;
    }
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnButtonPushed(id);
    return 0;
}

int Plugins_ItemSelected(EDITOR_DOCUMENT* d, WINDOW* control, long id, long b)
{
    if (EditorPlugin* owner = Plugins_Owner(control)) {
        owner->OnItemSelected(id, b);
        return 1;
    }
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnItemSelected(id, b);
    return 0;
}

void Plugins_KeyDown(EDITOR_DOCUMENT* d, long key, long b)
{
    for (EditorPlugin* p = d->plugins.first; p; p = p->next) p->OnKeyDown(key, b);
}

i64 Plugins_InspectorMessage(EDITOR_DOCUMENT* d, WINDOW* inspector, int message, long a, long b, long c)
{
    // The first plug-in with a non-zero answer ends the search; 0 means none handled the message.
    for (EditorPlugin* p = d->plugins.first; p; p = p->next)
        if (i64 r = p->OnInspectorMessage(inspector, message, a, b, c)) return r;
    return 0;
}

u64 Inspector_GetBindingTag(EDITOR_DOCUMENT*, WINDOW* window)
{
    // A window without a binding gives tag 0 here and a null value below.
    PARAM_BINDING* b = ParamBinding_Get(window);
    return b ? b->tag : 0;
}

void* Inspector_GetBindingValue(EDITOR_DOCUMENT*, WINDOW* window)
{
    PARAM_BINDING* b = ParamBinding_Get(window);
    return b ? b->value : nullptr;
}
