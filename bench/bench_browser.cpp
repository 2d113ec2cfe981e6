// The project browser: 1000 expressions of one object changed in one edit,
// their items kept through the variable hook (texts, images, ERRORS: every
// other one goes in and out of error), against the anchor that sets the same
// 1000 texts and images on the TREE directly; and 1000 new items under one
// object (each insertion sorted).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/editor_world.h"
#include "controls/dock.h"
#include "controls/registration.h"
#include "controls/tree.h"
#include "editor/creation_palette.h"
#include "editor/tavik/errors_panel.h"
#include "editor/tavik/project_browser.h"
#include "host/bundle_fonts.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "runtime/afterload.h"
#include "runtime/variable.h"
#include "windows/window_xml.h"

namespace {

// The number of VARIABLE entries the world's XML gives the one object.
constexpr int EXPRESSIONS = 1000;

struct BROWSER_WORLD : editor_world::EDITOR_WORLD {
    WINDOW* dock = nullptr;
    WINDOW* panel = nullptr;
    WINDOW* tree = nullptr;
    OBJECT* object = nullptr;
    std::vector<VARIABLE*> variables;

    // The resource set-up runs once per process, guarded by the static flag, because the resource
    // manager keeps its handlers, paths and sources; the dock, panel, tree, hooks and the object
    // are made anew for each world.
    BROWSER_WORLD()
    {
        static bool icons = false;
        if (!icons) {
            icons = true;
            // The 0 overwrite flag keeps a TAVIK_RESOURCES that is already set in the environment.
            setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 0);
            Mac_InstallTextHooks();
            Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
            Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Fonts");
            Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Toolkit");
            // The toolbar's button images, where the editor finds them.
            Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Bitmaps");
            // Static so that they outlive the constructor, since addBitmap is handed their
            // addresses; 17 of the 24 slots are used, each an empty 12x12 bitmap.
            static BITMAP images[24] = {};
            auto* source = new ResourceSourceMem;
            int i = 0;
            for (const char* n :
                 {"tavikplugin/vond_param", "tavikplugin/vond_param_send", "tavikplugin/vond_variable",
                  "tavikplugin/vond_variable_bad", "tavikplugin/vond_variable_send", "tavikplugin/vond_function",
                  "tavikplugin/vond_function_bad", "tavikplugin/vond_midi", "tavikplugin/vond_midi_bad",
                  "tavikplugin/vond_global_open", "tavikplugin/vond_global_close", "tavikplugin/vond_internal",
                  "tavikplugin/vond_internal_open", "tavikplugin/vond_internal_close", "editor/editor_object",
                  "editor/container_open", "editor/container_close"}) {
                images[i].width = images[i].height = 12;
                source->addBitmap(n, &images[i++]);
            }
            Resource_AddSource(&Resource_Manager, source);
        }
        Controls_RegisterClasses();
        dock = Window_Create("DOCK", "", nullptr, 0, {}, Window_MakeLayout(0, 0, 400, 800, 0));
        panel = Window_Create(
            "FRAME", "PROJECT", dock, 0, [this](WINDOW* w) { Dock_DockWindowBeside(dock, w, 2, -1, 0); },
            Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
        tree = Window_Create("TREE", "", panel, PROJECT_TREE_ID, {}, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
        TreeView_SetStyle(tree, 23);
        Editor_Document.projectTree = tree;
        Editor_Document.projectPanel = panel;
        Editor_SetTree(&ProjectTree_Table);
        TavikPlugin_LoadIcons();
        TavikPlugin_CreateErrorsPanel(dock, panel);
        TavikPlugin_BuildProjectRoots(tree);
        TavikPlugin_InstallHooks(engine);
        std::string text = "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">"
                           "<WINDOW class=\"LoadObject\" text=\"o\" x=\"0\" y=\"0\" width=\"40\" height=\"40\">";
        // Each variable carries its expression in its name, from "v0=x*2" to "v999=x*2".
        for (int i = 0; i < EXPRESSIONS; i++) text += "<VARIABLE name=\"v" + std::to_string(i) + "=x*2\"/>";
        text += "</WINDOW></WINDOW>";
        Window_ReadXml(host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        // As after a load: every entity reported, the items made.
        Engine_NotifyAllChanged(engine);
        // The object is the first child of the host's first child, the LoadObject inside the
        // VONDINTERFACE; only its variables flagged VARIABLE_RUNTIME are kept for timing.
        object = Object_Cast(host->first ? host->first->first : nullptr);
        for (VARIABLE* v = object ? object->variables.first : nullptr; v; v = v->next)
            if (v->flags & VARIABLE_RUNTIME) variables.push_back(v);
    }
    ~BROWSER_WORLD()
    {
        // The host's children are destroyed first, then the hooks removed, then the dock and its
        // tree; the document's tree pointers are cleared before the icons are released.
        Window_DestroyChildren(host);
        TavikPlugin_RemoveHooks(engine);
        Window_Destroy(dock);
        Editor_Document.projectTree = Editor_Document.projectPanel = nullptr;
        Editor_SetTree(nullptr);
        TavikPlugin_ReleaseIcons();
    }

    // Every expression's text set with the hook out of the way: round 0 all
    // compile, round 1 every other one does not.
    void SetExpressions(int round)
    {
        // With the hook cleared, the expression changes are not reported here; each benchmark
        // calls TavikPlugin_VariableHook itself inside its timed span.
        ENGINE_VARIABLE_CB hook = engine->onVariableChanged;
        engine->onVariableChanged = nullptr;
        for (size_t i = 0; i < variables.size(); i++)
            Variable_SetExpression(variables[i], round && (i & 1) ? "x*" : round ? "x*3" : "x*2");
        engine->onVariableChanged = hook;
    }
};

// One world for the whole run; after the loop the counters hold the errors panel's count and the
// number of timed variables.
void BM_BrowserExpressionChanges(benchmark::State& state)
{
    BROWSER_WORLD w;
    int round = 0;
    for (auto _ : state) {
        // The round flips 1, 0, 1, … so every iteration changes every expression from the one
        // before.
        round ^= 1;
        w.SetExpressions(round);
        // Only the hook calls are timed; with UseManualTime this span is what is reported, not the
        // SetExpressions before it.
        auto start = std::chrono::steady_clock::now();
        for (VARIABLE* v : w.variables) TavikPlugin_VariableHook(v, w.engine, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["errors"] = ErrorsPanel_Count();
    state.counters["expressions"] = double(w.variables.size());
}
BENCHMARK(BM_BrowserExpressionChanges)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor: the same texts and images, set on the items directly.
void BM_BrowserAnchor_TreeTexts(benchmark::State& state)
{
    BROWSER_WORLD w;
    std::vector<TREEITEM*> items;
    // The items are looked up once, before any timing.
    for (VARIABLE* v : w.variables) items.push_back(ProjectBrowser_ItemOf(v));
    RESOURCE_ENTRY* good = TavikPlugin_Icon("tavikplugin/vond_variable");
    RESOURCE_ENTRY* bad = TavikPlugin_Icon("tavikplugin/vond_variable_bad");
    int round = 0;
    for (auto _ : state) {
        round ^= 1;
        w.SetExpressions(round);
        auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < items.size(); i++) {
            VARIABLE* v = w.variables[i];
            bool broken = round && (i & 1);
            cstring<TREEITEM_TEXT_BYTES> text;
            text.Assign(v->name.text);
            // The separator byte is 0x04 for a broken expression and 0x03 otherwise, and a working
            // one also gets 0x06 after the "=".
            text.AppendChar(broken ? 0x04 : 0x03);
            text.AppendChar('=');
            if (!broken) text.AppendChar(0x06);
            text.Append(v->expression.text);
            TreeView_SetItemText(items[i], &text);
            RESOURCE_ENTRY* image = broken ? bad : good;
            // Images are set only when the item's ref1 is not already the image wanted.
            if (items[i]->ref1 != image) TreeView_SetItemImages(items[i], image, image);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_BrowserAnchor_TreeTexts)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1000 items made under one object, each put in its sorted place.
void BM_BrowserNewItems(benchmark::State& state)
{
    BROWSER_WORLD w;
    for (auto _ : state) {
        for (VARIABLE* v : w.variables)
            if (TREEITEM* item = ProjectBrowser_ItemOf(v)) TreeView_DeleteItem(item);
        auto start = std::chrono::steady_clock::now();
        for (VARIABLE* v : w.variables) TavikPlugin_VariableHook(v, w.engine, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_BrowserNewItems)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
