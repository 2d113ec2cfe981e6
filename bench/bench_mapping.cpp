// The mapping dock: 10^5 edit-pair builder calls against the two record
// writes a builder makes; MidiMap_Refresh and a paint of the list over 1000
// objects with four mapped expressions each against writing the same project;
// showing an object's record with 256 records (both panels refilled) against
// filling one COMBO with 256 text items; one keystroke in a 4095-character
// script in the script panel (colouring and drawing the code editor) against
// compiling the same text without a token callback.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/gl_scene.h"
#include "bench/project_world.h"
#include "controls/code_editor.h"
#include "controls/combo.h"
#include "controls/list.h"
#include "controls/registration.h"
#include "editor/editor_document.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping.h"
#include "editor/script_panel/script_panel.h"
#include "runtime/engine.h"
#include "runtime/script.h"
#include "script/compile.h"
#include "host/bundle_fonts.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "windows/render_pass.h"
#include "windows/window_xml.h"

namespace {

// A project world whose host holds one VONDINTERFACE window with the given number of LoadObject
// children, each carrying the given number of VARIABLE records; iface is that interface window and
// First gives its first object.
struct MAPPING_WORLD : project_world::WORLD {
    WINDOW* iface = nullptr;
    MAPPING_WORLD(int objects, int records)
    {
        // Resource setup runs once per process because the flag is static; later worlds only
        // register the controls and rebuild the project.
        static bool resources = false;
        if (!resources) {
            resources = true;
            // The last argument 0 keeps any value already set in the environment.
            setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 0);
            Mac_InstallTextHooks();
            Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
            Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Fonts");
            Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Toolkit");
            // The plug-in's icons: small bitmaps under their names.
            static BITMAP icon = {};
            // The bitmap is static, so the address handed to each addBitmap call stays valid for
            // the whole run; all eleven names share it.
            icon.width = icon.height = 12;
            auto* icons = new ResourceSourceMem;
            for (const char* n :
                 {"tavikplugin/vond_param", "tavikplugin/vond_variable", "tavikplugin/vond_internal_variable",
                  "tavikplugin/vond_midi", "tavikplugin/trigger_none", "tavikplugin/trigger_any",
                  "tavikplugin/trigger_up", "tavikplugin/trigger_down", "tavikplugin/trigger_both",
                  "tavikplugin/trigger_inc", "tavikplugin/trigger_dec"})
                icons->addBitmap(n, &icon);
            Resource_AddSource(&Resource_Manager, icons);
        }
        Controls_RegisterClasses();
        Editor_Document.rootDesign = host;
        std::string text = "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n";
        for (int i = 0; i < objects; i++) {
            text += "<WINDOW class=\"LoadObject\" text=\"o" + std::to_string(i) +
                    "\" x=\"0\" y=\"0\" width=\"40\" height=\"40\">\n";
            // For record k the target is k mod 8 and the third message field is k mod 128; k = 10
            // gives midi_target 2 and midi_message 0xB0,0xB3,10,127.
            for (int k = 0; k < records; k++)
                text += "<VARIABLE name=\"v" + std::to_string(k) + "=\" midi_target=\"" + std::to_string(k % 8) +
                        "\" midi_message=\"0xB0,0xB3," + std::to_string(k % 128) + ",127\"/>\n";
            text += "</WINDOW>\n";
        }
        text += "</WINDOW>\n";
        Window_ReadXml(host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        // The host's first child is taken as the interface window just read.
        iface = host->first;
    }
    ~MAPPING_WORLD() { Editor_Document.rootDesign = nullptr; }
    OBJECT* First() { return Object_Cast(iface ? iface->first : nullptr); }
};

void BM_EditPair(benchmark::State& state)
{
    MAPPING_WORLD w(1, 1);
    VARIABLE* v = w.First()->variables.first;
    dstring redo(4096), undo(4096);
    for (auto _ : state) {
        // Both strings are cleared before each call, so each call starts from empty strings rather
        // than appending; i & 7 walks targets 0 to 7, the same range the world's records use.
        for (int i = 0; i < 100000; i++) {
            redo.Clear();
            undo.Clear();
            Undo_RecordVariableMidiTarget(&redo, &undo, v, i & 7);
        }
        benchmark::DoNotOptimize(redo.length);
    }
}
BENCHMARK(BM_EditPair)->Unit(benchmark::kMillisecond);

// Anchor: the two writes of the record alone.
void BM_EditPairAnchor_TwoRecordWrites(benchmark::State& state)
{
    MAPPING_WORLD w(1, 1);
    VARIABLE* v = w.First()->variables.first;
    dstring redo(4096), undo(4096);
    for (auto _ : state) {
        for (int i = 0; i < 100000; i++) {
            redo.Clear();
            undo.Clear();
            // The same write into each string, with the mask limited to the MIDI target, so the
            // gap to BM_EditPair is what the builder adds.
            Variable_WriteXml(v, &redo, XMLMASK_MIDI_TARGET);
            Variable_WriteXml(v, &undo, XMLMASK_MIDI_TARGET);
        }
        benchmark::DoNotOptimize(redo.length);
    }
}
BENCHMARK(BM_EditPairAnchor_TwoRecordWrites)->Unit(benchmark::kMillisecond);

void BM_MidiMapRefreshAndPaint(benchmark::State& state)
{
    bench::Scene& scene = bench::Shared();
    MAPPING_WORLD w(1000, 4);
    WINDOW* list =
        Window_Create("LIST", "", w.root->first ? w.root : w.root, 10, {}, Window_MakeLayout(0, 0, 600, 400, 0));
    if (!list) {
        state.SkipWithError("no LIST");
        return;
    }
    ListBox_SetCompareCallback(list, nullptr);
    for (const char* c : {"Name", "Msg", "Ch", "Message Name", "Param 1", "Param 2", "Target"})
        ListBox_AddColumn(list, c, nullptr, 0, 0, nullptr);
    GFXRECT region[REGION_CAPACITY];
    for (auto _ : state) {
        MidiMap_Refresh(list);
        // Painting runs only when the shared scene is usable; otherwise the loop times the refresh
        // alone.
        if (scene.ok) Window_RenderTreeAt(list, region, 0, REGION_CAPACITY, {0, 0, 600, 400}, 1, 0, 0);
    }
    // The counter is 1000 × 4 = 4000 whenever the list has a first row and 0 otherwise; it is not
    // counted from the rows.
    state.counters["rows"] = double(ListBox_GetFirstRow(list) ? 4000 : 0);
    Window_Destroy(list);
}
BENCHMARK(BM_MidiMapRefreshAndPaint)->Unit(benchmark::kMillisecond);

// Anchor: the same project written.
void BM_MidiMapAnchor_WriteProject(benchmark::State& state)
{
    MAPPING_WORLD w(1000, 4);
    dstring out(1 << 20);
    // Cleared each pass, so every pass writes the whole project into an empty string.
    for (auto _ : state) {
        out.Clear();
        Window_WriteXml(w.iface, &out, WINDOW_XML_ALL, 0, 0);
        benchmark::DoNotOptimize(out.length);
    }
}
BENCHMARK(BM_MidiMapAnchor_WriteProject)->Unit(benchmark::kMillisecond);

// Two FRAME windows whose messages go to the MIDI and OSC mapping handlers; the destructor resets
// the global selection before destroying them, so no selection is left over for the next
// benchmark.
struct PANELS {
    WINDOW* midi = nullptr;
    WINDOW* osc = nullptr;
    explicit PANELS(WINDOW* parent)
    {
        midi = Window_Create("FRAME", "MIDI", parent, 0, {}, Window_MakeLayout(0, 0, 300, 600, 0));
        osc = Window_Create("FRAME", "OSC", parent, 0, {}, Window_MakeLayout(0, 0, 300, 600, 0));
        if (midi) Window_SetMessageProc(midi, MidiMapping_Message, 1);
        if (osc) Window_SetMessageProc(osc, OscMapping_Message, 1);
    }
    ~PANELS()
    {
        Mapping_Selection = MAPPING_SELECTION{};
        if (midi) Window_Destroy(midi);
        if (osc) Window_Destroy(osc);
    }
};

void BM_ShowRecord256(benchmark::State& state)
{
    MAPPING_WORLD w(1, 255); // with x, 256 records
    PANELS panels(w.host);
    // Skips when either inspector is missing, so the loop never times a selection with no panel to
    // refill.
    if (!Mapping_MidiInspector() || !Mapping_OscInspector()) {
        state.SkipWithError("no panels");
        return;
    }
    OBJECT* o = w.First();
    VARIABLE* a = o->variables.first;
    VARIABLE* b = a->next;
    int i = 0;
    // Alternating i gives b, a, b, a, and so on: each call selects a record other than the one
    // shown before it.
    for (auto _ : state) Mapping_SelectVariable(i++ & 1 ? a : b);
}
BENCHMARK(BM_ShowRecord256)->Unit(benchmark::kMicrosecond);

// Anchor: one COMBO filled with 256 text items.
void BM_ShowRecordAnchor_Combo256(benchmark::State& state)
{
    MAPPING_WORLD w(1, 0);
    WINDOW* combo = Window_Create("COMBO", "", w.host, 0, {}, Window_MakeLayout(0, 0, 200, 20, 0));
    Combo_SetCompareCallback(combo, nullptr);
    char text[16];
    for (auto _ : state) {
        // Cleared first so each pass adds all 256 items to an empty combo; text holds up to v255
        // plus its terminator within 16 bytes.
        Combo_Clear(combo);
        for (int k = 0; k < 256; k++) {
            std::snprintf(text, sizeof text, "v%d", k);
            Combo_AddItem(combo, text, nullptr, u64(k), 0);
        }
    }
    Window_Destroy(combo);
}
BENCHMARK(BM_ShowRecordAnchor_Combo256)->Unit(benchmark::kMicrosecond);

// A script of 4095 characters that compiles: a declaration, then steps.
std::string LongScript()
{
    std::string text = "decl n;\nn = 0;\n";
    const char* steps[] = {"n = n * 2 + 1; // step\n", "if (n > 100) { n = 0.5; }\n", "n = n + 'a';\n"};
    // Steps are appended in turn until the text reaches at least 4095 characters, then it is cut
    // to 4094 and a newline added, so its length is exactly 4095 and it ends in a newline.
    for (int i = 0; text.size() < 4095; i++) text += steps[i % 3];
    text.resize(4094);
    text += "\n";
    return text;
}

struct SCRIPT_WORLD : MAPPING_WORLD {
    WINDOW* dock = nullptr;
    MultilineScriptInspectorWindow* panel = nullptr;
    SCRIPT* script = nullptr;
    // Members are initialised after the base and before the constructor body, so text is ready
    // when the body assigns it to the script.
    std::string text = LongScript();
    SCRIPT_WORLD() : MAPPING_WORLD(1, 0)
    {
        script = Object_AddScript(First(), "go()");
        if (script) script->source.Assign(text.c_str());
        dock = Window_Create("FRAME", "SCRIPT", host, 0, {}, Window_MakeLayout(0, 0, 900, 1000, 0));
        panel = MultilineScriptInspectorWindow::create("", dock, 0, {}, Window_MakeLayout(0, 0, 0, 0, 0x33));
        // The selection is set first so the refresh shows this script; BM_ScriptKeystroke4095 then
        // checks that the editor holds all 4095 characters.
        Mapping_Selection.script = script;
        Mapping_Selection.owner = First();
        ScriptPanel_Refresh();
    }
    ~SCRIPT_WORLD()
    {
        Mapping_Selection = MAPPING_SELECTION{};
        if (dock) Window_Destroy(dock);
    }
};

void BM_ScriptKeystroke4095(benchmark::State& state)
{
    bench::Scene& scene = bench::Shared();
    SCRIPT_WORLD w;
    if (!w.panel || !w.script || std::string(CodeEditor_GetText(w.panel->codeEditor)).size() != 4095) {
        state.SkipWithError("no panel");
        return;
    }
    WINDOW* editor = w.panel->codeEditor;
    WINDOWRECT r;
    Window_GetScreenRect(editor, &r);
    GFXRECT region[REGION_CAPACITY];
    int i = 0;
    for (auto _ : state) {
        // A keystroke: one character changed, the text-change notification, then the frame.
        w.text[w.text.size() - 2] = (i++ & 1) ? ' ' : '\t';
        // Setting the editor text is untimed; the timed part is the change notification to the
        // editor's parent and, when range(0) is 1 and the scene is usable, the frame.
        state.PauseTiming();
        CodeEditor_SetText(editor, w.text.c_str());
        state.ResumeTiming();
        Window_SendMessage(Window_GetParent(editor), MSG_TEXT_CHANGED, long(editor->id), 0, 0);
        if (scene.ok && state.range(0))
            Window_RenderTreeAt(editor, region, 0, REGION_CAPACITY, {0, 0, r.width, r.height}, 1, 0, 0);
    }
}
// 1: colouring and drawing; 0: the colouring alone.
BENCHMARK(BM_ScriptKeystroke4095)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Anchor: the same text compiled without a callback.
void BM_ScriptKeystrokeAnchor_Compile(benchmark::State& state)
{
    SCRIPT_WORLD w;
    ENGINE* engine = Object_FindEngine(w.First());
    if (!engine || !w.script) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        CODE_BLOCK block;
        Parser_InitCode(&block);
        // Each pass starts from a fresh block, parses the same go() prototype the script was added
        // with, compiles with all callbacks null and frees the block, so nothing carries over
        // between passes.
        Parser_ParsePrototype(&engine->vm, "go()", nullptr);
        Parser_CompileScript(&engine->vm, &w.First()->scope, &block, w.text.c_str(), nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(Parser_CodeIsValid(&block));
        Parser_FreeCode(&block);
    }
}
BENCHMARK(BM_ScriptKeystrokeAnchor_Compile)->Unit(benchmark::kMillisecond);

} // namespace
