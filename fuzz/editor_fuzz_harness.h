// The editor core over arbitrary clipboard and project texts: an engine in
// editor mode whose host window is the root design window, the classes of
// the runtime text target, a plug-in that accepts every edit, and alerts
// answered without a user. Shared by the fuzz targets and the test that
// replays their saved corpora.
//
// Paste: the input is refused with the project text unchanged, or pasted and
// then Undo gives the text back byte for byte.
// Open: the input file is refused with the project text unchanged, or opened
// and then save -> open -> save gives the same bytes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/editor_object.h"
#include "editor/editor_plugin.h"
#include "editor/module_clipboard.h"
#include "editor/project_file.h"
#include "fuzz/runtime_text_fuzz_harness.h"
#include "host/bundle_fonts.h"

namespace editor_fuzz {

class AcceptPlugin : public EditorPlugin {
public:
    void OnNewProject() override
    {
        // What the product plug-in does: the layout goes.
        WINDOW* root = Editor_Document.rootDesign;
        if (Window_IsWindow(root)) Window_DestroyChildren(root);
        ENGINE* engine = Engine_GetCurrent();
        if (!engine) return;
        engine->currentInterface = nullptr;
        // The project records go with the layout.
        Engine_ClearRootObject(engine);
    }
    u32 OnAction(const char*) override { return 1; }
};

// Saving over a modified project: no; anything else: the first button offered.
inline int Answer(const char*, const char*, u32 flags, void*)
{
    if (flags & ALERT_NO) return ALERT_NO;
    return flags & ALERT_OK ? ALERT_OK : ALERT_CANCEL;
}

// Stops the run with what went wrong (libFuzzer keeps the input).
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "editor fuzz: %s\n", what);
    std::abort();
}

inline std::string ProjectText()
{
    dstring out(1 << 16);
    if (!Editor_WriteProjectText(&out)) Fail("the project text cannot be written");
    return std::string(out.text, out.length);
}

// A fresh world around one run; everything goes when it ends.
struct WORLD {
    WINDOWGLOBALS saved = Window_Globals;
    ENGINE* savedEngine = Engine_GetCurrent();
    WINDOW* root = nullptr;
    WINDOW* host = nullptr;
    ENGINE* engine = nullptr;
    EditorObject interfaceKind{"VONDINTERFACE"}, objectKind{"FuzzObject"}, containerKind{"FuzzContainer"};
    AcceptPlugin plugin;

    WORLD()
    {
        runtime_text_fuzz::RegisterClasses();
        Window_Globals = WINDOWGLOBALS();
        root = Window_NewPlain();
        root->flags = WINDOW_VISIBLE;
        root->rect = root->clientRect = {0, 0, 1000, 800};
        Window_Globals.root = root;
        engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
        Engine_Construct(engine);
        Engine_SetCurrent(engine);
        engine->budgetCapacity = 8 << 20;
        engine->editorMode = 1;
        Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
        Parser_RegisterMathBuiltins(&engine->vm);
        host = Window_Create(nullptr, "host", root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 800, 600, 0));
        cstring<16> property;
        property.Assign("TAVIK");
        PropertyList_Set(host, &property, u64(uintptr_t(engine)));
        engine->hostWindow = engine->dialogParent = host;
        host->Message = Engine_HostMessage;
        Window_SetAutoId(host, 1);
        engine->width = 800;
        engine->height = 600;
        engine->rootObject = new OBJECT();
        engine->rootObject->engine = engine;

        Mac_SetAlertHook(Answer);
        EDITOR_DOCUMENT* d = &Editor_Document;
        d->rootDesign = host;
        d->projectOpen = 0;
        d->lastPath.Clear();
        d->projectPath.Clear();
        Undo_Clear(&d->history, 0);
        interfaceKind.container = 1;
        containerKind.container = 1;
        for (EditorObject* k : {&interfaceKind, &objectKind, &containerKind}) EditorObject_Register(k);
        EditorPlugin_LinkTail(&d->plugins, &plugin);
        // The project every run starts from, as if opened.
        Plugins_BeforeLoad(d);
        Window_ReadXml(host, runtime_text_fuzz::Tree, Editor_LoadCallback, nullptr, nullptr, 0, 0, 0);
        Undo_Clear(&d->history, 0);
    }
    WORLD(const WORLD&) = delete;
    WORLD& operator=(const WORLD&) = delete;
    ~WORLD()
    {
        EDITOR_DOCUMENT* d = &Editor_Document;
        Editor_ClearSelection();
        Window_DestroyChildren(host);
        Undo_Clear(&d->history, 0);
        EditorPlugin_Unlink(&plugin);
        for (EditorObject* k : {&interfaceKind, &objectKind, &containerKind})
            if (k->owner) List_UnlinkNode<EditorObjectList, EditorObject>(k);
        d->rootDesign = nullptr;
        d->lastObjectCreated = nullptr;
        d->lastPath.Clear();
        d->projectPath.Clear();
        Mac_SetAlertHook(nullptr);
        Window_DestroyChildren(root);
        delete engine->rootObject;
        engine->rootObject = nullptr;
        Engine_Destruct(engine);
        std::free(engine);
        delete root;
        Window_Globals = saved;
        Engine_SetCurrent(savedEngine);
    }
};

inline void RunPaste(const u8* data, size_t size)
{
    WORLD world;
    EDITOR_DOCUMENT* d = &Editor_Document;
    // The first byte picks the selection: nothing, the first interface's
    // first object, or the container.
    u8 options = size ? data[0] : 0;
    WINDOW* page = world.host->first;
    if (page && page->first && (options & 3) == 1) Editor_Select(page->first, 1);
    if (page && page->first && page->first->next && (options & 3) == 2) Editor_Select(page->first->next, 1);
    std::string text = size > 1 ? std::string(reinterpret_cast<const char*>(data + 1), size - 1) : std::string();
    std::string before = ProjectText();
    u32 position = d->history.position;
    Editor_PasteText("Paste", text.c_str());
    if (d->history.position == position) {
        if (ProjectText() != before) Fail("a refused paste changed the project");
        return;
    }
    if (d->history.position != position + 1 || !Editor_Undo(d)) Fail("the paste cannot be undone");
    if (ProjectText() != before) Fail("undoing the paste gave other bytes");
}

inline std::string ScratchPath(const char* name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name + "-" + std::to_string(getpid()) + ".vdml";
}

inline bool WriteFile(const std::string& path, const u8* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path)
{
    std::unique_ptr<dstring> text(Editor_ReadTextFile(path.c_str()));
    if (!text) Fail("the saved file cannot be read");
    return std::string(text->text, text->length);
}

inline void RunOpen(const u8* data, size_t size)
{
    std::string path = ScratchPath("editor-open-fuzz");
    if (!WriteFile(path, data, size)) return;
    {
        WORLD world;
        std::string before = ProjectText();
        if (!Editor_OpenProject(path.c_str())) {
            if (ProjectText() != before) Fail("a refused file changed the project");
        } else {
            std::string opened = ProjectText();
            if (!Editor_SaveProject(0)) Fail("the opened project cannot be saved");
            std::string saved = ReadFile(path);
            if (saved != opened) Fail("the file saved is not the project text");
            if (!Editor_OpenProject(path.c_str())) Fail("the saved file cannot be opened");
            if (!Editor_SaveProject(0)) Fail("the reopened project cannot be saved");
            if (ReadFile(path) != saved) Fail("save, open, save gave other bytes");
        }
    }
    unlink(path.c_str());
}

} // namespace editor_fuzz
