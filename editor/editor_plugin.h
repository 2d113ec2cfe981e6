// The plug-in interface: plug-ins are static objects linked into the
// document's list and called at the core's fixed points, in list order.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"

struct WINDOW;
struct EDITOR_DOCUMENT;
class EditorPlugin;

struct EditorPluginList : list<EditorPluginList, EditorPlugin> {};

class EditorPlugin : public element<EditorPluginList, EditorPlugin> {
public:
    virtual u32 OnInit() { return 1; }
    virtual void OnExit() {}
    virtual void OnSetup(WINDOW*) {}
    virtual void OnNewProject() {}
    virtual void OnAfterLoad() {}
    virtual void OnBeforeLoad() {}
    virtual u32 OnAction(const char*) { return 0; }
    virtual void OnReserved() {}
    virtual void OnSave() {}
    virtual u32 OnButtonPushed(i64) { return 0; }
    virtual u32 OnKeyDown(long, long) { return 0; }
    virtual u32 OnItemSelected(long, long) { return 0; }
    virtual i64 OnInspectorMessage(WINDOW*, int, long, long, long) { return 0; }
    virtual ~EditorPlugin() = default;
};

// Links a plug-in at the head (the product plug-in's place) or the tail.
void EditorPlugin_LinkHead(EditorPluginList* list, EditorPlugin* plugin);
void EditorPlugin_LinkTail(EditorPluginList* list, EditorPlugin* plugin);
void EditorPlugin_Unlink(EditorPlugin* plugin);

// The fixed calling points (each walks the list head to tail).
u32 Plugins_Init(EDITOR_DOCUMENT* document);
void Plugins_Exit(EDITOR_DOCUMENT* document);
void Plugins_Setup(EDITOR_DOCUMENT* document, WINDOW* settings);
void Plugins_NewProject(EDITOR_DOCUMENT* document);
void Plugins_BeforeLoad(EDITOR_DOCUMENT* document);
void Plugins_AfterLoad(EDITOR_DOCUMENT* document);
void Plugins_Save(EDITOR_DOCUMENT* document);
// Every plug-in sees the text; the answers or-ed (0 for an empty list).
u32 Plugins_Action(EDITOR_DOCUMENT* document, const char* text);
// A button id: only the plug-in in the control's "PLUGIN" property, else
// every plug-in. Returns 1 when a plug-in owned the control.
int Plugins_ButtonPushed(EDITOR_DOCUMENT* document, WINDOW* control, i64 id);
int Plugins_ItemSelected(EDITOR_DOCUMENT* document, WINDOW* control, long id, long b);
void Plugins_KeyDown(EDITOR_DOCUMENT* document, long key, long b);
// The first non-zero answer, else 0.
i64 Plugins_InspectorMessage(EDITOR_DOCUMENT* document, WINDOW* inspector, int message, long a, long b, long c);

// The control with the id among the main window's descendants that carries
// the "PLUGIN" property routes there; the accessors look behind a binding.
u64 Inspector_GetBindingTag(EDITOR_DOCUMENT* document, WINDOW* window);
void* Inspector_GetBindingValue(EDITOR_DOCUMENT* document, WINDOW* window);
