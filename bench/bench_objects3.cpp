// The control objects of every kind per frame and per painted page: 1000
// objects of all classes mixed (a quarter touched) against 1000 Faders in
// the same run; and one interface page of 200 objects (16 x 16 Pads,
// Switches and Leds grids among them) painted through the GL driver on EGL
// llvmpipe (labels in one DejaVu Sans atlas), against the same number of
// plain FillRect calls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/gl_scene.h"
#include "foundation/list.h"
#include "foundation/math_tables.h"
#include "objects/knob_images.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "objects/ring_images.h"
#include "objects/stand_ins.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "render/text/freetype_font_atlas.h"
#include "render/text_hooks.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/variable.h"
#include "script/mathlib.h"
#include "windows/input.h"
#include "windows/window.h"
#include "windows/window_xml.h"

namespace {

// The reference: a plain runtime object with two PARAMs and no tick of its own.
struct PLAINOBJECT : OBJECT {
    VARIABLE x, z;
};
PLAINOBJECT PlainClass;

long Plain_Message(WINDOW* window, int message, long a, long b, long c)
{
    PLAINOBJECT* self = static_cast<PLAINOBJECT*>(window);
    if (message == MSG_CREATE) {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        return Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) &&
               Object_DefineVariable(self, &self->z, "z", 1, VARIABLE_BUILTIN, 0);
    }
    return Object_Message(window, message, a, b, c);
}

WINDOW* Plain_New()
{
    PLAINOBJECT* o = new PLAINOBJECT();
    if (o) {
        o->New = Plain_New;
        o->Message = Plain_Message;
    }
    return o;
}

// The build's resources folder, beside the folder of this executable.
std::string ResourcesPath()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "resources";
    exe[n] = 0;
    std::string path(exe);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/resources";
}

void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    Resource_AddSourcePath(&Resource_Manager, ResourcesPath().c_str());
    Math_BuildRecipTable();
    Math_BuildTrigTables();
    Physics_BuildTables();
    Object_StaticInit();
    Window_RegisterClass(&Interface_Prototype, INTERFACE_TAG);
    Window_RegisterClass(&Object_Prototype, OBJECT_TAG);
    PlainClass.text.Assign("PlainObject");
    PlainClass.New = Plain_New;
    PlainClass.Message = Plain_Message;
    Window_RegisterClass(&PlainClass, OBJECT_TAG);
}

// An engine on a host window with one interface, as the editor runs it.
struct WORLD {
    WINDOW* root = nullptr;
    WINDOW* host = nullptr;
    WINDOW* iface = nullptr;
    ENGINE* engine = nullptr;
    OBJECT* rootObject = nullptr;
    std::vector<CURSOR*> touches;

    WORLD()
    {
        Setup();
        Window_Globals = WINDOWGLOBALS();
        root = Window_NewPlain();
        root->flags = WINDOW_VISIBLE;
        root->rect = root->clientRect = {0, 0, 4000, 4000};
        Window_Globals.root = root;
        engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
        Engine_Construct(engine);
        Engine_SetCurrent(engine);
        engine->budgetCapacity = 0xFFFFFFFFu;
        Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
        Parser_RegisterMathBuiltins(&engine->vm);
        host = Window_Create(nullptr, "host", root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 4000, 4000, 0));
        cstring<16> property;
        property.Assign("TAVIK");
        PropertyList_Set(host, &property, u64(uintptr_t(engine)));
        engine->hostWindow = engine->dialogParent = host;
        engine->width = engine->height = 4000;
        rootObject = new OBJECT();
        rootObject->engine = engine;
        engine->rootObject = rootObject;
        // Every class as the engine's start registers them.
        const ENGINE_CLASSES* table = Objects_EngineClasses();
        for (u32 i = 0; i < table->classCount; i++)
            if (table->classes[i].registerClass) table->classes[i].registerClass(engine);
        if (table->registerCanvasBuiltins) table->registerCanvasBuiltins(engine);
        iface = Window_Create("VONDINTERFACE", "Main", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 4000, 4000, 0));
    }
    ~WORLD()
    {
        for (CURSOR* c : touches) {
            List_UnlinkNode<CURSORLIST, CURSOR>(c);
            Cursor_Free(c);
        }
        Window_DestroyChildren(root);
        engine->rootObject = nullptr;
        delete rootObject;
        Engine_Destruct(engine);
        std::free(engine);
        delete root;
        Window_Globals = WINDOWGLOBALS();
        KnobImages_Clear();
        RingImage_Clear();
    }
    // A tagged touch held in the object's middle (a record of its own: the
    // pool's 64 would not cover a quarter of a thousand objects).
    void Touch(OBJECT* o)
    {
        CURSOR* c = Cursor_Alloc();
        if (!c) return;
        Cursor_Init(c);
        c->flags = CURSOR_LEFT;
        c->ownerTag = OBJECT_TOUCH_TAG;
        c->x = c->screenX = Window_GetScreenX(o) + o->rect.width / 3;
        c->y = c->screenY = Window_GetScreenY(o) + o->rect.height / 3;
        c->window = o;
        List_Append<CURSORLIST, CURSOR>(&o->cursors, c);
        o->objectFlags |= OBJECT_TOUCHED;
        touches.push_back(c);
    }
    void Frame()
    {
        for (WINDOW* w = iface->first; w; w = w->next) {
            OBJECT* o = static_cast<OBJECT*>(w);
            if (o->tickProc) o->tickProc(o);
            o->objectFlags &= ~OBJECT_PARAM_FROM_OUTSIDE;
            for (VARIABLE* v = o->variables.first; v; v = v->next) Variable_Evaluate(v);
        }
    }
};

struct KIND {
    const char* className;
    const char* attributes;
    int width, height;
};

const KIND MixedKinds[] = {
    {"Fader", "physic=\"1\"", 80, 140},
    {"Multiball", "nbr=\"10\" physic=\"2\"", 140, 140},
    {"Pads", "row=\"4\" column=\"4\" label=\"2\"", 140, 140},
    {"Switches", "row=\"4\" column=\"4\"", 140, 140},
    {"Leds", "row=\"4\" column=\"4\" bargraph=\"1\"", 140, 140},
    {"MultiSlider", "nbr=\"16\" physic=\"1\"", 140, 140},
    {"RingArea", "", 140, 140},
    {"SignalScope", "", 140, 80},
    {"Container", "meta=\"1\"", 140, 140},
    {"SurfaceLCD", "", 400, 60},
    {"Knob", "physic=\"2\"", 80, 80},
    {"CustomButton", "", 80, 80},
    {"Range", "physic=\"1\"", 80, 140},
    {"Image", "bitmap=\"object/led\"", 40, 40},
    {"Breakpoint", "nbr=\"3\" physic=\"1\"", 140, 140},
    {"StepSwitch", "", 192, 48},
    {"StepSlider", "", 192, 100},
    {"StepNote", "", 192, 60},
    {"Monitor", "", 100, 40},
    {"Text", "content=\"label\"", 100, 30},
    {"Gesture", "", 140, 140},
    {"TavikMenu", "content=\"one, two, three\"", 100, 30},
    {"Canvas", "", 100, 50},
};
constexpr u32 KindCount = u32(sizeof MixedKinds / sizeof MixedKinds[0]);

// count objects: every kind in turn when mixed, else only Faders; a quarter
// touched when touch is set.
int Populate(WORLD& world, const KIND* kinds, u32 kindCount, int count, bool touch, int cell)
{
    for (int i = 0; i < count; i++) {
        const KIND& k = kinds[u32(i) % kindCount];
        int x = (i % 20) * cell, y = (i / 20) * cell;
        std::string text = std::string("<WINDOW class=\"") + k.className + "\" x=\"" + std::to_string(x) + "\" y=\"" +
                           std::to_string(y) + "\" width=\"" + std::to_string(k.width) + "\" height=\"" +
                           std::to_string(k.height) + "\" " + k.attributes + "/>";
        Window_ReadXml(world.host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    }
    int n = 0;
    for (WINDOW* w = world.iface->first; w; w = w->next, n++) {
        Window_UpdateScreenTransform(w);
        if (touch && n % 4 == 1) world.Touch(static_cast<OBJECT*>(w));
    }
    return n;
}

void BM_EngineFrameEveryClassMix(benchmark::State& state)
{
    WORLD world;
    int n = Populate(world, MixedKinds, KindCount, 1000, true, 200);
    if (n != 1000) state.SkipWithError("objects missing: skins not found");
    state.counters["objects"] = n;
    world.Frame();
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EngineFrameEveryClassMix)->Unit(benchmark::kMicrosecond);

void BM_EngineFrameFadersReference(benchmark::State& state)
{
    WORLD world;
    int n = Populate(world, MixedKinds, 1, 1000, true, 200);
    if (n != 1000) state.SkipWithError("objects missing: skins not found");
    state.counters["objects"] = n;
    world.Frame();
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EngineFrameFadersReference)->Unit(benchmark::kMicrosecond);

// The page: the drawing kinds of the mix with 16 x 16 grids among them.
const KIND PageKinds[] = {
    {"Pads", "row=\"16\" column=\"16\"", 384, 384},
    {"Switches", "row=\"16\" column=\"16\"", 384, 384},
    {"Leds", "row=\"16\" column=\"16\"", 384, 384},
    {"Fader", "", 80, 140},
    {"Knob", "", 80, 80},
    {"CustomButton", "", 80, 80},
    {"Range", "", 80, 140},
    {"Multiball", "nbr=\"4\"", 140, 140},
    {"MultiSlider", "nbr=\"16\"", 140, 140},
    {"Pads", "row=\"4\" column=\"4\"", 140, 140},
    {"Switches", "row=\"4\" column=\"4\"", 140, 140},
    {"Leds", "row=\"4\" column=\"4\"", 140, 140},
    {"RingArea", "", 140, 140},
    {"SignalScope", "", 140, 80},
    {"Breakpoint", "nbr=\"3\"", 140, 140},
    {"StepSwitch", "", 192, 48},
    {"StepSlider", "", 192, 100},
    {"Image", "bitmap=\"object/led\"", 40, 40},
    {"Container", "", 140, 140},
    {"Gesture", "", 140, 140},
    {"Monitor", "", 100, 40},
    {"Text", "content=\"label\"", 100, 30},
    {"TavikMenu", "content=\"one, two, three\"", 100, 30},
    {"Fader", "label=\"1\" value=\"1\"", 80, 140},
    {"Pads", "row=\"4\" column=\"4\" label=\"2\"", 140, 140},
};

// One atlas serves every font the page asks for.
std::shared_ptr<zvinternal::FontAtlas> PageAtlas;

void PageFont(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font&)
{
    if (!PageAtlas) {
        zvinternal::FontAtlas::Source s;
        s.family = "Tahoma";
        s.size = 12;
        s.charSet = zv::CharSet::latin1();
        s.baseResolution = 72;
        s.resolution = 72;
        PageAtlas = zvinternal::FontAtlas::create(zvinternal::FilePath(TAVIK_DEJAVU_DIR "/DejaVuSans.ttf"), s);
    }
    out = PageAtlas;
}

void PaintPage(WORLD& world)
{
    for (WINDOW* w = world.iface->first; w; w = w->next) {
        Gfx_SetOrigin(&Gfx_Driver, w->rect.x, w->rect.y);
        if (w->Redraw) w->Redraw(w, w->rect.width, w->rect.height);
    }
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
}

void BM_PaintPageOf200Objects(benchmark::State& state)
{
    bench::Scene& s = bench::Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    Text_Hooks.loadFont = PageFont;
    WORLD world;
    int n = Populate(world, PageKinds, u32(sizeof PageKinds / sizeof PageKinds[0]), 200, false, 96);
    if (n != 200) state.SkipWithError("objects missing: skins not found");
    state.counters["objects"] = n;
    world.Frame();
    GlContext_MakeCurrent(s.surface);
    for (auto _ : state) {
        Gles_SetCurrentContext(s.context);
        Gles_BeginFrame(s.context, bench::kWidth, bench::kHeight);
        Gfx_Driver.ClearRect(0, 0, bench::kWidth, bench::kHeight, 0x101010);
        PaintPage(world);
        Gles_EndFrame();
        Gl.Finish();
    }
    Text_Hooks.loadFont = nullptr;
}
BENCHMARK(BM_PaintPageOf200Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintFillRectReference(benchmark::State& state)
{
    bench::Scene& s = bench::Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    GlContext_MakeCurrent(s.surface);
    for (auto _ : state) {
        Gles_SetCurrentContext(s.context);
        Gles_BeginFrame(s.context, bench::kWidth, bench::kHeight);
        Gfx_Driver.ClearRect(0, 0, bench::kWidth, bench::kHeight, 0x101010);
        for (int i = 0; i < 200; i++) Gfx_Driver.FillRect((i % 20) * 96, (i / 20) * 96, 80, 80, 0x305070);
        Gles_EndFrame();
        Gl.Finish();
    }
}
BENCHMARK(BM_PaintFillRectReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
