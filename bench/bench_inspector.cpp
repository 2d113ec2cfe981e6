// The object inspector over 1000 selected objects of its kinds (Fader, Knob,
// Range, Text, Container, Menu, Image, Canvas, mixed), against the anchor of
// the same design canvas's frame (every object ticked and drawn through the
// GL driver on EGL llvmpipe) with the inspector closed:
//   Build   BuildObjectPropertiesInspector_BaseFields for the new selection;
//   Refresh Inspector_Refresh with the shown pages drawn;
//   Check   the per-frame check while a script changes 100 objects per frame.
// The Pages benchmarks do the same over 1000 objects of the other 15 kinds
// (argument 1) and of all 23 kinds (argument 2), each against the canvas
// frame of those objects.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_engine_world.h"
#include "bench/gl_scene.h"
#include "controls/registration.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "foundation/math_tables.h"
#include "host/bundle_fonts.h"
#include "objects/physics.h"
#include "objects/engine_classes.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "runtime/attribute.h"
#include "windows/input.h"
#include "windows/hint.h"
#include "windows/window_xml.h"

namespace {

// An editor kind for one class. For the "Behavior" page it calls the page table's behavior
// builder; for any other page name it calls the properties builder. A null table or a null builder
// gives 0.
class RoutingKind : public EditorObject {
public:
    RoutingKind(const char* cls, const INSPECTOR_PAGES* pages) : EditorObject(cls), pages(pages) {}
    int OnUpdateInspector(WINDOW* frame, void* item, const char* pageName, u32 flag) override
    {
        if (!pages) return 0;
        INSPECTOR_BUILDER b = std::strcmp(pageName, "Behavior") == 0 ? pages->behavior : pages->properties;
        return b ? b(frame, static_cast<EditorWindowHandle*>(item), int(flag)) : 0;
    }
    const INSPECTOR_PAGES* pages;
};

// Passed to the ENGINE_WORLD constructor, so it runs before any of the world is made. The static
// flag makes a second world skip it.
void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
    Mac_InstallTextHooks();
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES);
    Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Toolkit");
    Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Fonts");
    // The plug-in's images, as the editor adds them at start-up.
    Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Bitmaps");
    Resource_SetDefaultFontName(&Resource_Manager, "tahoma");
    // The math and physics tables are built here, before any object is loaded from XML.
    Math_BuildRecipTable();
    Math_BuildTrigTables();
    Physics_BuildTables();
}

// XML attribute fragments, one per class, in the same order as Classes. Load picks entries by
// index through Sets.
const char* const Kinds[] = {
    R"(class="Fader" zoom="1")",
    R"(class="Knob")",
    R"(class="Range")",
    R"(class="Text")",
    R"(class="Container" meta="1")",
    R"(class="TavikMenu" content="a,b,c")",
    R"(class="Image")",
    R"(class="Canvas")",
    R"(class="Multiball" zoom="1")",
    R"(class="MultiSlider")",
    R"(class="RingArea")",
    R"(class="Pads")",
    R"(class="Switches")",
    R"(class="CustomButton")",
    R"(class="Breakpoint" zoom="1")",
    R"(class="StepSlider")",
    R"(class="StepSwitch")",
    R"(class="StepNote")",
    R"(class="Monitor")",
    R"(class="SurfaceLCD")",
    R"(class="Leds")",
    R"(class="SignalScope")",
    R"(class="Gesture")",
};
const char* const Classes[] = {"Fader",    "Knob",         "Range",      "Text",        "Container",  "TavikMenu",
                               "Image",    "Canvas",       "Multiball",  "MultiSlider", "RingArea",   "Pads",
                               "Switches", "CustomButton", "Breakpoint", "StepSlider",  "StepSwitch", "StepNote",
                               "Monitor",  "SurfaceLCD",   "Leds",       "SignalScope", "Gesture"};
// The kinds of a set: 0 the first eight, 1 the other fifteen, 2 all.
struct KIND_SET {
    int first, count;
};
// Each entry satisfies first + count ≤ 23: {0,8} is Fader…Canvas, {8,15} is Multiball…Gesture,
// {0,23} is every kind.
const KIND_SET Sets[] = {{0, 8}, {8, 15}, {0, 23}};

struct INSPECTOR_WORLD : ENGINE_WORLD {
    // The interface window's kind, with no page table, so it builds no inspector page.
    RoutingKind interfaceKind{"VONDINTERFACE", nullptr};
    std::vector<RoutingKind*> kinds;
    WINDOW* pages[2] = {};
    WINDOW* iface = nullptr;

    // The base constructor runs Setup and makes the engine and host. This body registers controls,
    // hints, every engine class and the script basics, then turns on editor mode before loading
    // objects.
    INSPECTOR_WORLD() : ENGINE_WORLD(1920, 1080, Setup)
    {
        Controls_RegisterClasses();
        Hint_RegisterClasses();
        Cursor_CreatePool();
        const ENGINE_CLASSES* table = Objects_EngineClasses();
        for (u32 i = 0; i < table->classCount; i++)
            if (table->classes[i].registerClass) table->classes[i].registerClass(engine);
        if (table->registerCanvasBuiltins) table->registerCanvasBuiltins(engine);
        RegisterScriptBasics();
        engine->editorMode = 1;
        host->Message = Engine_HostMessage;
        Window_SetAutoId(host, 1);
        EDITOR_DOCUMENT* d = &Editor_Document;
        d->rootDesign = host;
        interfaceKind.container = 1;
        EditorObject_Register(&interfaceKind);
        for (const char* cls : Classes) {
            // One RoutingKind per class, given that class's page table from Inspector_PagesOf.
            kinds.push_back(new RoutingKind(cls, Inspector_PagesOf(cls)));
            EditorObject_Register(kinds.back());
        }
        Editor_SetInspectors(nullptr);
        // The holder takes the rightmost 300 px of the 1920-wide root. Both pages fill the
        // holder's full 300 × 1080.
        WINDOW* holder =
            Window_Create(nullptr, "inspector", root, 0, WINDOW_INIT(), Window_MakeLayout(1620, 0, 300, 1080, 0));
        const char* names[] = {"Properties", "Behavior"};
        for (int p = 0; p < 2; p++) {
            pages[p] =
                Window_Create("FRAME", names[p], holder, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 300, 1080, 0));
            // Every benchmark draws both panels, so a missing frame ends the process.
            if (!pages[p]) std::abort();
            d->panels[p] = pages[p];
        }
        d->panelCount = 2;
        // In-class initialisers run before this body, so loaded is already -1 and Load(0) builds
        // set 0.
        Load(0);
    }
    // 1000 objects of the set's kinds on the canvas, all selected.
    void Load(int set)
    {
        // Asking for the loaded set is a no-op, so benchmarks over one set share its 1000 objects.
        // A new set first clears the selection, the inspector pages and the old interface.
        if (set == loaded) return;
        EDITOR_DOCUMENT* d = &Editor_Document;
        Editor_ClearSelection();
        Inspector_ForgetSelection();
        for (WINDOW* page : pages) Window_DestroyChildren(page);
        if (iface) Window_Destroy(iface);
        const KIND_SET k = Sets[set];
        std::string text = R"(<WINDOW class="VONDINTERFACE" text="Default" x="0" y="0" width="1920" height="1080">)";
        for (int i = 0; i < 1000; i++) {
            int x, y;
            bench::Position(i, &x, &y);
            // Object i gets Kinds[first + i % count]. For example, set 1 with i = 17 gives 8 + 17
            // % 15 = 10, RingArea, with text "o17". It is 40 × 40 at bench::Position(i).
            text += "<WINDOW " + std::string(Kinds[k.first + i % k.count]) + " text=\"o" + std::to_string(i) +
                    "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                    "\" width=\"40\" height=\"40\"></WINDOW>";
        }
        text += "</WINDOW>";
        i32 version = 0;
        // A result of zero or less means nothing was read, and the process aborts.
        if (Window_ReadXml(host, text.c_str(), Editor_LoadCallback, &version, nullptr, 0, 0, 0) <= 0) std::abort();
        // The interface just read is the host's last child.
        iface = host->last;
        engine->currentInterface = iface;
        for (WINDOW* w = iface->first; w; w = w->next) Editor_SetSelected(w, 1);
        d->anchor = 0;
        // Every child of the interface is selected, so anything other than 1000 means the load
        // went wrong.
        if (d->selectionCount != 1000) std::abort();
        loaded = set;
    }
    int loaded = -1;
    // The selection is cleared and the panels detached before the inspector forgets its selection
    // and the host's windows go. Each kind still linked into the editor list is unlinked before
    // deletion. interfaceKind is a member, so it is only unlinked.
    ~INSPECTOR_WORLD()
    {
        EDITOR_DOCUMENT* d = &Editor_Document;
        Editor_ClearSelection();
        d->panelCount = 0;
        d->panels[0] = d->panels[1] = nullptr;
        Inspector_ForgetSelection();
        Window_DestroyChildren(host);
        for (RoutingKind* k : kinds) {
            if (k->owner) List_UnlinkNode<EditorObjectList, EditorObject>(k);
            delete k;
        }
        if (interfaceKind.owner) List_UnlinkNode<EditorObjectList, EditorObject>(&interfaceKind);
        d->rootDesign = nullptr;
        Cursor_DestroyPool();
    }

    // Invisible windows are skipped together with their subtree. The driver origin is moved to
    // each window's screen position before it redraws. The window's own Redraw wins over its
    // class's, and children draw after their parent, so they land on top.
    static void Paint(WINDOW* window)
    {
        if (!Window_IsVisible(window)) return;
        WINDOWRECT r;
        Window_GetScreenRect(window, &r);
        Gfx_SetOrigin(&Gfx_Driver, r.x, r.y);
        if (window->Redraw)
            window->Redraw(window, r.width, r.height);
        else if (window->klass && window->klass->Redraw)
            window->klass->Redraw(window, r.width, r.height);
        for (WINDOW* c = window->first; c; c = c->next) Paint(c);
    }
    // One frame of the design canvas: the tick, then every object drawn.
    void CanvasFrame()
    {
        Engine_Tick(engine);
        Gles_BeginFrame(bench::Shared().context, bench::kWidth, bench::kHeight);
        Gfx_Driver.ClearRect(0, 0, bench::kWidth, bench::kHeight, 0x101010);
        Paint(iface);
        // The origin is put back so later drawing starts at the screen corner.
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        Gles_EndFrame();
    }
    // Only the two inspector pages are drawn: no tick and no clear.
    void InspectorDraw()
    {
        Gles_BeginFrame(bench::Shared().context, bench::kWidth, bench::kHeight);
        Paint(pages[0]);
        Paint(pages[1]);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        Gles_EndFrame();
    }
};

// Built on first use and kept for the whole process. The canvas frame draws through the shared EGL
// context, so without it the process aborts.
INSPECTOR_WORLD& World()
{
    static INSPECTOR_WORLD* world = nullptr;
    if (!world) {
        if (!bench::Shared().ok) std::abort();
        world = new INSPECTOR_WORLD();
    }
    return *world;
}

// glFinish makes each timed iteration include the rasteriser's work.
void Finish() { Gl.Finish(); }

// The canvas frame, the rebuild and the refresh with drawing over a set.
void Anchor(benchmark::State& state, int set)
{
    INSPECTOR_WORLD& w = World();
    // Loading happens before the loop, outside the timing.
    w.Load(set);
    for (auto _ : state) {
        w.CanvasFrame();
        Finish();
    }
}

void Build(benchmark::State& state, int set)
{
    World().Load(set);
    for (auto _ : state) {
        // Forgetting the selection first means each iteration builds the pages anew for all 1000
        // objects.
        Inspector_ForgetSelection();
        BuildObjectPropertiesInspector_BaseFields(&Editor_Document);
    }
}

void Refresh(benchmark::State& state, int set)
{
    INSPECTOR_WORLD& w = World();
    w.Load(set);
    Inspector_ForgetSelection();
    // The build runs once, untimed; the loop measures only the refresh and the drawing.
    BuildObjectPropertiesInspector_BaseFields(&Editor_Document);
    for (auto _ : state) {
        Inspector_Refresh();
        w.InspectorDraw();
        Finish();
    }
}

void BM_Anchor_CanvasFrameInspectorClosed(benchmark::State& state) { Anchor(state, 0); }
void BM_Build_1000SelectedObjects(benchmark::State& state) { Build(state, 0); }
void BM_Refresh_WithDrawing(benchmark::State& state) { Refresh(state, 0); }

// The inspector's share of a frame while a script changes 100 objects.
void BM_Check_Script100PerFrame(benchmark::State& state)
{
    INSPECTOR_WORLD& w = World();
    w.Load(0);
    Inspector_ForgetSelection();
    BuildObjectPropertiesInspector_BaseFields(&Editor_Document);
    SCRIPT_VALUE v;
    Parser_InitValue(&v);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Faders and Knobs have a precision: 100 of them change.
        int i = 0;
        for (WINDOW* o = w.iface->first; o && i < 100; o = o->next) {
            // The value (round + i) % 10 shifts every round. For example, round 5 and i = 3 give
            // 8. Only objects whose precision was set, reported as nonzero, count towards the 100.
            Parser_SetInt(&v, (round + i) % 10);
            if (Object_SetAttributeValue(Object_Cast(o), "precision", &v, 1)) i++;
        }
        round++;
        state.ResumeTiming();
        // Only the check and the page drawing are timed.
        Inspector_CheckFrames();
        w.InspectorDraw();
        Finish();
    }
}

// The same three over the set of the argument.
void BM_Pages_Anchor(benchmark::State& state) { Anchor(state, int(state.range(0))); }
// The argument picks the entry of Sets: 1 for the other fifteen kinds, 2 for all 23.
void BM_Pages_Build(benchmark::State& state) { Build(state, int(state.range(0))); }
void BM_Pages_RefreshWithDrawing(benchmark::State& state) { Refresh(state, int(state.range(0))); }

BENCHMARK(BM_Anchor_CanvasFrameInspectorClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_1000SelectedObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh_WithDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check_Script100PerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pages_Anchor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pages_Build)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pages_RefreshWithDrawing)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
