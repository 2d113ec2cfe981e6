// Save -> open -> save of the editor's projects with every object class of
// the engine's class table and the passes the product plug-in runs after a
// load or an edit (the current interface shown, aliases linked, code compiled
// again). Shared by the fuzz target and the test that replays its corpus.
//
// Each input is taken in twice: opened as a project file, and pasted as the
// clipboard's text into the project every run starts from. Whatever the
// editor accepted is saved; the saved file is opened and saved again. The two
// files must hold the same bytes and the reopened project shows the same
// interface.
#pragma once

#include <cstddef>
#include <string>

#include "fuzz/editor_fuzz_harness.h"
#include "objects/engine_classes.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "runtime/afterload.h"

namespace project_roundtrip_fuzz {

// Once per process: the build's bundle (the object skins) and every class of
// the engine's table.
inline void RegisterObjectClasses(ENGINE* engine)
{
    static bool done = false;
    if (done) return;
    done = true;
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES);
    const ENGINE_CLASSES* table = Objects_EngineClasses();
    if (table->buildPhysicsTables) table->buildPhysicsTables();
    for (u32 i = 0; i < table->classCount; i++)
        if (table->classes[i].registerClass) table->classes[i].registerClass(engine);
}

// The runtime passes of the product plug-in, without a device.
inline void RuntimePasses(ENGINE* engine)
{
    Engine_NotifyAllChanged(engine);
    Engine_RecompileAll(engine);
    Engine_RelinkAliases(engine);
    Engine_ShowCurrentInterface(engine);
}

class RuntimePlugin : public EditorPlugin {
public:
    void OnAfterLoad() override
    {
        ENGINE* engine = Engine_GetCurrent();
        RuntimePasses(engine);
        if (WINDOW* current = engine->currentInterface; Window_IsWindow(current)) {
            Editor_Select(current, 1);
            Engine_SelectInterface(engine, current, 0);
        }
    }
    u32 OnAction(const char*) override
    {
        RuntimePasses(Engine_GetCurrent());
        return 1;
    }
};

// Selecting an interface shows it, as the product's interface kind does.
class InterfaceKind : public EditorObject {
public:
    InterfaceKind() : EditorObject("VONDINTERFACE") { container = 1; }
    void OnSelect(void* item, int flag) override
    {
        EditorObject::OnSelect(item, flag);
        auto* h = static_cast<EditorWindowHandle*>(item);
        if (h && Window_IsWindow(h->window)) Engine_SelectInterface(Engine_GetCurrent(), h->window, 0);
    }
};

// The product plug-in's interface hook: an interface gets its link record as
// it is created, before its attributes are read (the first one of a project
// being opened is selected then, and so shown), and a new interface is shown
// except while a project is opened, where the file says which one it showed.
inline void InterfaceHook(WINDOW* window, void* context, long removed, ENGINE* engine)
{
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (removed || h || !Window_IsWindow(window)) return;
    if (!EditorWindowHandle_New(&Editor_Document, window, static_cast<EditorObject*>(context), nullptr, 0)) return;
    if (Editor_Document.loadMode != 2) Engine_ShowInterface(engine, window);
}

struct WORLD {
    editor_fuzz::WORLD base;
    RuntimePlugin runtime;
    InterfaceKind interfaceKind;

    WORLD()
    {
        base.engine->context = &interfaceKind;
        base.engine->onInterfaceNameChanged = InterfaceHook;
        RegisterObjectClasses(base.engine);
        if (const ENGINE_CLASSES* table = Objects_EngineClasses(); table->registerCanvasBuiltins)
            table->registerCanvasBuiltins(base.engine);
        List_UnlinkNode<EditorObjectList, EditorObject>(&base.interfaceKind);
        EditorObject_Register(&interfaceKind);
        EditorPlugin_LinkTail(&Editor_Document.plugins, &runtime);
        Plugins_AfterLoad(&Editor_Document);
    }
    WORLD(const WORLD&) = delete;
    WORLD& operator=(const WORLD&) = delete;
    ~WORLD()
    {
        // The windows go while their kinds are still known.
        Editor_ClearSelection();
        Window_DestroyChildren(base.host);
        base.engine->onInterfaceNameChanged = nullptr;
        EditorPlugin_Unlink(&runtime);
        if (interfaceKind.owner) List_UnlinkNode<EditorObjectList, EditorObject>(&interfaceKind);
    }
};

inline std::string ShownInterface()
{
    ENGINE* engine = Engine_GetCurrent();
    WINDOW* current = engine ? engine->currentInterface : nullptr;
    return Window_IsWindow(current) ? std::string(current->text.text) : std::string("(none)");
}

// Saves to path, opens what was saved and saves again.
inline void CheckSaveOpenSave(const std::string& path)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    d->projectPath.Assign(path.c_str());
    std::string shown = ShownInterface();
    if (!Editor_SaveProject(0)) editor_fuzz::Fail("the project cannot be saved");
    std::string saved = editor_fuzz::ReadFile(path);
    if (!Editor_OpenProject(path.c_str())) editor_fuzz::Fail("the saved file cannot be opened");
    if (ShownInterface() != shown) editor_fuzz::Fail("the reopened project shows another interface");
    if (!Editor_SaveProject(0)) editor_fuzz::Fail("the reopened project cannot be saved");
    if (editor_fuzz::ReadFile(path) != saved) editor_fuzz::Fail("save, open, save gave other bytes");
}

inline void Run(const u8* data, size_t size)
{
    std::string path = editor_fuzz::ScratchPath("project-roundtrip-fuzz");
    if (!editor_fuzz::WriteFile(path, data, size)) return;
    {
        WORLD world;
        if (Editor_OpenProject(path.c_str())) CheckSaveOpenSave(path);
    }
    {
        WORLD world;
        EDITOR_DOCUMENT* d = &Editor_Document;
        u32 position = d->history.position;
        std::string text(reinterpret_cast<const char*>(data), size);
        Editor_PasteText("Paste", text.c_str());
        if (d->history.position != position) CheckSaveOpenSave(path);
    }
    unlink(path.c_str());
}

} // namespace project_roundtrip_fuzz
