// The project browser on a real TREE: every hook's items (texts with their
// marks, images, check boxes, parents), the ERRORS list and the two titles,
// the sort order, resources, interfaces going away, a new project, the
// icons loaded one by one and the toolbar.
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/combo.h"
#include "controls/dock.h"
#include "controls/edit_undo.h"
#include "controls/tree.h"
#include "editor/creation_palette.h"
#include "editor/edit_builders.h"
#include "editor/tavik/errors_panel.h"
#include "editor/tavik/items.h"
#include "editor/tavik/kinds.h"
#include "editor/tavik/project_browser.h"
#include "editor/tavik/resolutions.h"
#include "foundation/text.h"
#include "host/keys.h"
#include "link/midi_tables.h"
#include "render/resources/resource_manager.h"
#include "runtime/afterload.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/project_resource.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "tests/controls/skin_fixture.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/control_skins.h"
#include "tests/support/golden_image.h"
#include "tests/support/test_font_source.h"

namespace {

// Every tree icon and a few later ones; "trigger_none" is left out so that
// the loading has a gap to step over.
const char* const GivenIcons[] = {
    "tavikplugin/alias_object",
    "tavikplugin/vond_param",
    "tavikplugin/vond_param_send",
    "tavikplugin/vond_internal_variable",
    "tavikplugin/vond_variable",
    "tavikplugin/vond_variable_bad",
    "tavikplugin/vond_variable_send",
    "tavikplugin/vond_function",
    "tavikplugin/vond_function_bad",
    "tavikplugin/vond_midi",
    "tavikplugin/vond_midi_bad",
    "tavikplugin/vond_global_close",
    "tavikplugin/vond_global_open",
    "tavikplugin/vond_internal",
    "tavikplugin/vond_internal_close",
    "tavikplugin/vond_internal_open",
    "editor/container_open",
    "editor/container_close",
    "editor/editor_object",
    "tavikplugin/magic_wand",
    "tavikplugin/connect_off",
    "tavikplugin/connect_on",
    "tavikplugin/new_int_off",
    "tavikplugin/new_int_on",
    "tavikplugin/icon_button_plugins",
};

// Registers a blank memory bitmap under each name in GivenIcons, once per process: the static flag
// keeps a later SetUp from adding the names twice, and the static array keeps the bitmaps alive
// for as long as the resource manager points at them. Afterwards every resource is reloaded.
void AddIconImages()
{
    static BITMAP images[sizeof GivenIcons / sizeof GivenIcons[0]];
    static bool added = false;
    if (added) return;
    added = true;
    for (size_t i = 0; i < sizeof GivenIcons / sizeof GivenIcons[0]; i++) {
        // Only the size is set and the pixels stay zero; the tests compare image pointers, never
        // pixels.
        images[i].width = images[i].height = 16;
        Resource_AddMemoryBitmap(&Resource_Manager, GivenIcons[i], &images[i]);
    }
    Resource_ReloadAll(&Resource_Manager);
}

// Looks up a plug-in icon by its short name, adding the "tavikplugin/" prefix; returns null when
// the plug-in holds no entry, as for "trigger_none".
BITMAP* Icon(const char* name)
{
    std::string full = std::string("tavikplugin/") + name;
    RESOURCE_ENTRY* e = TavikPlugin_Icon(full.c_str());
    return e ? static_cast<BITMAP*>(e->data) : nullptr;
}

std::string Text(TREEITEM* item) { return item ? item->text.text : "<none>"; }

// Builds the project browser as the plug-in does: a dock holding a PROJECT frame with the tree,
// the ERRORS panel beside it, the plug-in's object kinds in place of the fixture's, its root items
// and its engine hooks. TearDown removes windows, hooks, icons and kinds before the fixture's own
// teardown runs.
class BrowserTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        AddSkinImages();
        AddIconImages();
        TestControls_Register();
        // The test font source stays registered until after the fixture's teardown, which may
        // still release fonts from it.
        Resource_AddSource(&Resource_Manager, &fonts);
        EDITOR_DOCUMENT* d = &Editor_Document;
        // The fixture's interface record goes: the browser makes its own.
        if (EditorWindowHandle* h = Editor_GetHandle(iface)) EditorWindowHandle_Discard(h);
        // The fixture's kinds are unlinked, so only the kinds that TavikKinds_Register links are
        // in the list.
        for (EditorObject* k : {&interfaceKind, &faderKind, &knobKind, &containerKind, &textKind})
            List_UnlinkNode<EditorObjectList, EditorObject>(k);
        TavikKinds_Register(nullptr);
        dock = Window_Create("DOCK", "", nullptr, 0, {}, Window_MakeLayout(0, 0, 600, 600, 0));
        // The frame is docked beside the dock while it is being created, by the lambda handed to
        // Window_Create.
        panel = Window_Create(
            "FRAME", "PROJECT", dock, 0, [this](WINDOW* w) { Dock_DockWindowBeside(dock, w, 2, -1, 0); },
            Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
        tree = Window_Create("TREE", "", panel, PROJECT_TREE_ID, {}, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
        ASSERT_NE(tree, nullptr);
        TreeView_SetStyle(tree, 23);
        d->projectPanel = panel;
        d->projectTree = tree;
        Editor_SetTree(&ProjectTree_Table);
        // missing counts the icons that failed to load; with "trigger_none" absent from GivenIcons
        // it is above zero.
        missing = TavikPlugin_LoadIcons();
        // The ERRORS panel is made beside the PROJECT frame; its title and the PROJECT title carry
        // the error count the tests check.
        errors = TavikPlugin_CreateErrorsPanel(dock, panel);
        TavikPlugin_BuildProjectRoots(tree);
        TavikPlugin_InstallHooks(engine);
        // The mapping selection is a global; it is reset here and in TearDown so that one test's
        // selection never reaches the next.
        Mapping_Selection = MAPPING_SELECTION{};
        // The fixture's interface is reported as the runtime reports a new one.
        TavikPlugin_InterfaceHook(iface, engine, 0, engine);
    }

    void TearDown() override
    {
        EDITOR_DOCUMENT* d = &Editor_Document;
        // The host's children are destroyed while the hooks are still installed, so the hooks
        // remove their items and ERRORS entries before they go.
        Window_DestroyChildren(host);
        TavikPlugin_RemoveHooks(engine);
        Mapping_Selection = MAPPING_SELECTION{};
        if (Window_IsWindow(dock)) Window_Destroy(dock);
        d->projectPanel = d->projectTree = nullptr;
        TavikPlugin_ReleaseIcons();
        TavikKinds_Unregister();
        // The default font may have come from the test font source; it is released and cleared
        // before that source is removed below.
        if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
        Window_Globals.defaultFont = nullptr;
        EditorTest::TearDown();
        Resource_RemoveSource(&Resource_Manager, &fonts);
    }

    // The tree item the editor records for a window, passed through TreeItem_Check.
    TREEITEM* ItemOf(WINDOW* w) { return TreeItem_Check(Editor_WindowTreeItem(w)); }
    // The child of parent with exactly this text.
    static TREEITEM* Child(TREEITEM* parent, const std::string& text)
    {
        for (TREEITEM* c = parent ? parent->first : nullptr; c; c = c->next)
            if (text == c->text.text) return c;
        return nullptr;
    }
    // Texts of parent's direct children in tree order; empty for a null parent.
    static std::vector<std::string> Children(TREEITEM* parent)
    {
        std::vector<std::string> out;
        for (TREEITEM* c = parent ? parent->first : nullptr; c; c = c->next) out.push_back(c->text.text);
        return out;
    }
    // Texts of the tree's root items in order.
    std::vector<std::string> TopLevel()
    {
        std::vector<std::string> out;
        for (TREEITEM* c = TreeView_GetFirstItem(tree); c; c = c->next) out.push_back(c->text.text);
        return out;
    }
    // Matches the symbol, which is the name without its definition: "v10" for "v10=x*2", "half"
    // for "half(n)=n/2". The window must be an OBJECT.
    static VARIABLE* Var(WINDOW* object, const char* name)
    {
        for (VARIABLE* v = static_cast<OBJECT*>(object)->variables.first; v; v = v->next)
            if (std::string(v->symbol.text) == name) return v;
        return nullptr;
    }
    std::string Title(WINDOW* w) { return w && w->text.text ? w->text.text : ""; }

    TestFontSource fonts;
    WINDOW* dock = nullptr;
    WINDOW* panel = nullptr;
    WINDOW* tree = nullptr;
    WINDOW* errors = nullptr;
    int missing = 0;
};

TEST_F(BrowserTest, IconsLoadOneByOneAndEveryImageRanks)
{
    // "trigger_none" is missing; the images after it still load.
    EXPECT_GT(missing, 0);
    EXPECT_EQ(Icon("trigger_none"), nullptr);
    for (const char* later : {"magic_wand", "connect_on", "new_int_off", "icon_button_plugins"})
        EXPECT_NE(Icon(later), nullptr) << later;
    // Sort ranks by image: parameters 1, internal variables 2, expressions 3, functions 4, MIDI 5,
    // global roots 8, internal roots 9; the alias and magic wand images rank 0, as does null. The
    // editor's container and object images give 6 and 7 below.
    struct {
        const char* name;
        int rank;
    } ranks[] = {{"vond_param", 1},    {"vond_param_send", 1},     {"vond_internal_variable", 2},
                 {"vond_variable", 3}, {"vond_variable_bad", 3},   {"vond_variable_send", 3},
                 {"vond_function", 4}, {"vond_function_bad", 4},   {"vond_midi", 5},
                 {"vond_midi_bad", 5}, {"vond_global_close", 8},   {"vond_global_open", 8},
                 {"vond_internal", 9}, {"vond_internal_close", 9}, {"vond_internal_open", 9},
                 {"alias_object", 0},  {"magic_wand", 0}};
    for (const auto& r : ranks) EXPECT_EQ(ProjectTree_SortRank(Icon(r.name)), r.rank) << r.name;
    EXPECT_EQ(ProjectTree_SortRank(nullptr), 0);
    // The editor's own images come from the resource manager, not from the plug-in's icon table,
    // so they are fetched here and released after use.
    RESOURCE_ENTRY* object = Resource_GetBitmap(&Resource_Manager, "editor/editor_object");
    RESOURCE_ENTRY* container = Resource_GetBitmap(&Resource_Manager, "editor/container_close");
    EXPECT_EQ(ProjectTree_SortRank(static_cast<BITMAP*>(object->data)), 7);
    EXPECT_EQ(ProjectTree_SortRank(static_cast<BITMAP*>(container->data)), 6);
    Resource_Release(&Resource_Manager, object);
    Resource_Release(&Resource_Manager, container);
}

TEST_F(BrowserTest, RootsAndInternalFunctionsByCategory)
{
    std::vector<std::string> top = TopLevel();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0], "Project"); // rank 8 before 9
    EXPECT_EQ(top[1], "Internal");
    TREEITEM* project = TavikPlugin_ProjectItem();
    EXPECT_NE(Child(project, "Resources"), nullptr);
    EXPECT_EQ(TreeItem_FirstImage(project), Icon("vond_global_open"));
    EXPECT_FALSE(TreeView_IsItemCheckable(project));
    // Every named built-in function is listed once, under its category.
    int functions = 0;
    // Walks the VM's global symbols; each one flagged as a function must have an item under the
    // Internal child named after its category or, without a category, directly under Internal.
    for (SYMBOL* s = engine->vm.global.symbols.first; s; s = s->next) {
        if (!(s->flags & SYMBOL_FUNCTION)) continue;
        functions++;
        TREEITEM* parent = TavikPlugin_InternalItem();
        if (s->category && *s->category) parent = Child(parent, s->category);
        TREEITEM* item = Child(parent, s->text);
        ASSERT_NE(item, nullptr) << s->text << " in " << (s->category ? s->category : "-") << " parent "
                                 << (parent ? parent->text.text : "none");
        EXPECT_EQ(TreeItem_FirstImage(item), Icon("vond_internal"));
        // The kind is cast to EditorObject* first, so the address compared is the one the browser
        // stores in the tag.
        EXPECT_EQ(item->tag, u64(uintptr_t(static_cast<EditorObject*>(&Tavik_ParserHelpKind))));
    }
    // More than ten shows that the walk met real built-ins and did not pass on an empty list.
    EXPECT_GT(functions, 10);
}

// A Fader with four records: each item's text, image, check box and parent, then the ERRORS list
// as the broken expression is fixed and broken again.
TEST_F(BrowserTest, ExpressionItemsTextsImagesChecksAndErrors)
{
    // v10 is sent, v2 is not, bad does not compile, and half is a function with a parameter.
    Paste(R"(<WINDOW class="Fader" text="f" x="10" y="10" width="40" height="100">)"
          R"(<VARIABLE name="v10=x*2" send="1"/><VARIABLE name="v2=1" send="0"/><VARIABLE name="bad=x+"/>)"
          R"(<VARIABLE name="half(n)=n/2"/></WINDOW>)");
    WINDOW* f = Find("f");
    ASSERT_NE(f, nullptr);
    TREEITEM* item = ItemOf(f);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(TreeItem_Parent(item), ItemOf(iface));
    EXPECT_EQ(Text(item), "f");
    EXPECT_TRUE(TreeView_IsItemCheckable(item));
    EXPECT_TRUE(TreeView_IsItemChecked(item));
    // The marks in the texts differ by state: v10 and v2 share the mark after the name, bad has
    // another, and only a sent, compiling expression carries a mark before its expression.
    // Functions get no check box.
    struct {
        const char* name;
        std::string text;
        const char* image;
        int checkable, checked;
    } cases[] = {
        {"v10", "v10\x03=\x06x*2", "vond_variable_send", 1, 1},
        {"v2", "v2\x03=1", "vond_variable", 1, 0},
        {"bad", "bad\x04=x+", "vond_variable_bad", 1, 1},
        {"half", "half(n)\x03=n/2", "vond_function", 0, 0},
    };
    for (const auto& c : cases) {
        VARIABLE* v = Var(f, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        TREEITEM* vi = ProjectBrowser_ItemOf(v);
        ASSERT_NE(vi, nullptr) << c.name;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(vi), c.text) << c.name;
        EXPECT_EQ(TreeItem_FirstImage(vi), Icon(c.image)) << c.name;
        // Compared as booleans, since the tree may return any nonzero value for true.
        EXPECT_EQ(TreeView_IsItemCheckable(vi) != 0, c.checkable != 0) << c.name;
        if (c.checkable) {
            EXPECT_EQ(TreeView_IsItemChecked(vi) != 0, c.checked != 0) << c.name;
        }
        EXPECT_EQ(TreeItem_Parent(vi), item) << c.name;
        // data holds the variable's address, the link from item back to record.
        EXPECT_EQ(vi->data, u64(uintptr_t(v)));
    }
    // Parameters first, then expressions in natural order (2 before 10), then functions.
    std::vector<std::string> order = Children(item);
    ASSERT_GE(order.size(), 5u);
    // The first child is one of the Fader's parameters, rank 1, ahead of the pasted records.
    EXPECT_EQ(ProjectTree_SortRank(TreeItem_FirstImage(item->first)), 1) << Text(item->first);
    // The last four: bad first, since "b" comes before "v"; then v2 before v10 in natural order,
    // although "1" sorts before "2" as text; then the function half, rank 4, last.
    std::vector<std::string> tail(order.end() - 4, order.end());
    EXPECT_EQ(tail, (std::vector<std::string>{cases[2].text, cases[1].text, cases[0].text, cases[3].text}));
    // The bad one is listed in ERRORS by its path; the titles say so.
    ASSERT_EQ(ErrorsPanel_Count(), 1);
    TREEITEM* entry = ErrorsPanel_Find(Var(f, "bad"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Text(entry), "f.bad");
    EXPECT_EQ(TreeItem_FirstImage(entry), Icon("vond_variable_bad"));
    EXPECT_EQ(Title(panel), "PROJECT <!>");
    EXPECT_EQ(Title(errors), "ERRORS (1)");
    // Fixed: out of ERRORS, the marks change.
    Variable_SetExpression(Var(f, "bad"), "x+1");
    // The fixed expression shows the same marks as a sent v10, since bad never set send="0".
    EXPECT_EQ(Text(ProjectBrowser_ItemOf(Var(f, "bad"))), "bad\x03=\x06x+1");
    EXPECT_EQ(ErrorsPanel_Count(), 0);
    EXPECT_EQ(Title(panel), "PROJECT");
    EXPECT_EQ(Title(errors), "ERRORS");
    // Broken again, then the object goes: items and entry go with it.
    Variable_SetExpression(Var(f, "bad"), "(");
    EXPECT_EQ(ErrorsPanel_Count(), 1);
    VARIABLE* v2 = Var(f, "v2");
    // Destroying the window goes through the removal hooks: the item lookup then returns null and
    // the ERRORS entry is gone.
    Window_Destroy(f);
    EXPECT_EQ(ProjectBrowser_ItemOf(v2), nullptr);
    EXPECT_EQ(ErrorsPanel_Count(), 0);
    EXPECT_EQ(Title(panel), "PROJECT");
}

TEST_F(BrowserTest, CustomMidiAndScriptItems)
{
    // m's data1 compiles and n's does not; s runs on trigger type 4 without a trigger expression,
    // while t's trigger expression "x >" does not compile.
    Paste(
        R"(<WINDOW class="Fader" text="f" x="10" y="10" width="40" height="100">)"
        R"(<MIDIOUT name="m" message="0xB0" data1="x*127" data2="1" channel="1" trigger_script="" flag="1"/>)"
        R"(<MIDIOUT name="n" message="0x90" data1="x*" data2="1" channel="1" trigger_script="" flag="0"/>)"
        R"(<SCRIPT name="s" trigger_type="4" script="x=1;"/><SCRIPT name="t" trigger_type="0" trigger_script="x &gt;" script="x=1;"/>)"
        R"(</WINDOW>)");
    OBJECT* f = static_cast<OBJECT*>(Find("f"));
    ASSERT_NE(f, nullptr);
    CUSTOMMIDI* m = Object_FindCustomMidi(f, "m");
    CUSTOMMIDI* n = Object_FindCustomMidi(f, "n");
    ASSERT_TRUE(m && n);
    // A MIDI item reads: name, the valid or broken mark, the status byte in hex in brackets, then
    // the short name Midi_StatusShortName gives for it.
    std::string good = std::string("m\x03=(B0) ") + Midi_StatusShortName(0xB0);
    std::string bad = std::string("n\x04=(90) ") + Midi_StatusShortName(0x90);
    EXPECT_EQ(Text(ProjectBrowser_ItemOf(m)), good);
    EXPECT_EQ(Text(ProjectBrowser_ItemOf(n)), bad);
    EXPECT_EQ(TreeItem_FirstImage(ProjectBrowser_ItemOf(m)), Icon("vond_midi"));
    EXPECT_EQ(TreeItem_FirstImage(ProjectBrowser_ItemOf(n)), Icon("vond_midi_bad"));
    // flag="1" checks the item, flag="0" leaves it unchecked.
    EXPECT_TRUE(TreeView_IsItemChecked(ProjectBrowser_ItemOf(m)));
    EXPECT_FALSE(TreeView_IsItemChecked(ProjectBrowser_ItemOf(n)));
    EXPECT_EQ(TreeItem_Parent(ProjectBrowser_ItemOf(m)), ItemOf(f));
    // With no record selected, a new one becomes the selected one.
    Mapping_Selection = MAPPING_SELECTION{};
    // Each item is deleted and the hook called again as for a new record: n, reported first, takes
    // the empty selection, and m, reported second, leaves it on n.
    TreeView_DeleteItem(ProjectBrowser_ItemOf(n));
    TavikPlugin_MidiHook(n, engine, 0);
    EXPECT_EQ(Mapping_Selection.customMidi, n);
    TreeView_DeleteItem(ProjectBrowser_ItemOf(m));
    TavikPlugin_MidiHook(m, engine, 0);
    EXPECT_EQ(Mapping_Selection.customMidi, n);
    SCRIPT* s = nullptr;
    SCRIPT* t = nullptr;
    // Splits the two scripts by header: "s()" goes to s, every other header to t.
    for (SCRIPT* x = f->scripts.first; x; x = x->next) (std::string(Script_Header(x)) == "s()" ? s : t) = x;
    ASSERT_TRUE(s && t);
    EXPECT_EQ(Text(ProjectBrowser_ItemOf(s)), "s()");
    // Scripts use the same images as custom MIDI records.
    EXPECT_EQ(TreeItem_FirstImage(ProjectBrowser_ItemOf(s)), Icon("vond_midi"));
    // A trigger expression that does not compile puts the script in error.
    EXPECT_EQ(TreeItem_FirstImage(ProjectBrowser_ItemOf(t)), Icon("vond_midi_bad"));
    TREEITEM* entry = ErrorsPanel_Find(t);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Text(entry), "f.t");
    EXPECT_EQ(TreeItem_FirstImage(entry), Icon("vond_midi_bad"));
    EXPECT_EQ(ErrorsPanel_Count(), 1); // custom MIDI records are never listed
    // Removal through the hooks: items and entry go.
    Window_Destroy(f);
    EXPECT_EQ(ProjectBrowser_ItemOf(m), nullptr);
    EXPECT_EQ(ProjectBrowser_ItemOf(s), nullptr);
    EXPECT_EQ(ErrorsPanel_Count(), 0);
    // Removing the object leaves no script selected.
    EXPECT_EQ(Mapping_Selection.script, nullptr);
}

TEST_F(BrowserTest, ObjectCheckBoxFollowsVisibilityAndAliasImageItsTarget)
{
    Paste(R"(<WINDOW class="Fader" text="f" x="10" y="10" width="40" height="100"/>)");
    WINDOW* f = Find("f");
    ASSERT_NE(f, nullptr);
    // After hiding, the object hook is called as the runtime calls it, and the check box follows
    // the hidden state; a rename then reaches the item the same way.
    Window_Show(f, 0, 0);
    TavikPlugin_ObjectHook(static_cast<OBJECT*>(f), engine, 0, 0, 0);
    EXPECT_FALSE(TreeView_IsItemChecked(ItemOf(f)));
    Window_SetText(f, "g");
    TavikPlugin_ObjectHook(static_cast<OBJECT*>(f), engine, 0, 0, 0);
    EXPECT_EQ(Text(ItemOf(f)), "g");
    // An alias: its own image while linked, the broken one without a target.
    WINDOW* alias = Window_Create("ALIAS", "a", iface, 0, {}, Window_MakeLayout(0, 0, 10, 10, 0));
    // Skipped where no ALIAS window class is registered.
    if (!alias) GTEST_SKIP() << "no alias class";
    // Reported with 0 the alias is added; with no target it shows the broken function image.
    // Reported again with 1 it is removed along with its handle.
    TavikPlugin_AliasHook(alias, engine, 0, engine);
    TREEITEM* ai = ItemOf(alias);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(TreeItem_FirstImage(ai), Icon("vond_function_bad"));
    EXPECT_FALSE(TreeView_IsItemCheckable(ai));
    EXPECT_EQ(Editor_GetHandle(alias)->recordKind, 1u);
    TavikPlugin_AliasHook(alias, engine, 1, engine);
    EXPECT_EQ(Editor_GetHandle(alias), nullptr);
}

TEST_F(BrowserTest, DeletingAnObjectForgetsItsFieldHistory)
{
    Paste(R"(<WINDOW class="Fader" text="f" x="10" y="10" width="40" height="100"/>)"
          R"(<WINDOW class="Fader" text="g" x="60" y="10" width="40" height="100"/>)");
    WINDOW* f = Find("f");
    WINDOW* g = Find("g");
    ASSERT_TRUE(f && g);
    // Ids 41 and 42 key the shared field-history store, so the two objects' histories can be told
    // apart.
    Window_SetId(f, 41);
    Window_SetId(g, 42);
    EditUndo* store = EditUndo_Shared();
    for (u32 id : {41u, 42u}) {
        // Histories are planted directly in the shared store with a last-use time; f's is made the
        // current one.
        store->histories[id] = std::make_unique<EditUndoField>();
        store->histories[id]->id = id;
        store->lastUse[id] = std::chrono::steady_clock::now();
    }
    store->current = store->histories[41].get();
    SelectOnly({f});
    // Deleting f must drop its history, its last-use entry and the current pointer, and leave g's
    // history alone.
    Editor_DeleteSelection();
    EXPECT_EQ(Find("f"), nullptr);
    EXPECT_EQ(store->current, nullptr);
    EXPECT_EQ(store->histories.count(41), 0u);
    EXPECT_EQ(store->lastUse.count(41), 0u);
    EXPECT_EQ(store->histories.count(42), 1u) << "another object's field stays";
    // g's history is removed by hand, since the store is shared across tests.
    EditUndo_RemoveField(store, 42);
}

TEST_F(BrowserTest, ResourcesTextsAndTheFirstIsSelected)
{
    // A 2048x1536 RGBA image, all zero, written as PNG and read back as bytes; the browser labels
    // it 1024x768 at 2x, half of each side.
    std::vector<u8> rgba(size_t(2048) * 1536 * 4, 0);
    std::string path = testing::TempDir() + "/browser_retina.png";
    ASSERT_TRUE(WritePng(path, rgba, 2048, 1536));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<u8> bytes(1 << 20);
    // The buffer is trimmed to the bytes actually read.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::remove(path.c_str());
    cstring<64> name;
    name.Assign("back");
    ProjectResource* retina =
        ProjectResource_Set(&engine->resourceSource, &name, 0, 1, bytes.data(), i32(bytes.size()));
    ASSERT_NE(retina, nullptr);
    // The load callback is called directly: 0 as the last argument reports a resource as added, 1
    // (below) as removed.
    engine->onResourceLoaded(retina, engine->context, 0);
    name.Assign("none");
    ProjectResource* empty = ProjectResource_Set(&engine->resourceSource, &name, 0, 0, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    engine->onResourceLoaded(empty, engine->context, 0);
    // The text is the name, a space, a mark, then the size and scale, or "empty" for a resource
    // without data.
    EXPECT_EQ(Text(TreeItem_Check(retina->treeItem)), "back \x03"
                                                      "1024x768 (2x)");
    EXPECT_EQ(Text(TreeItem_Check(empty->treeItem)), "none \x03"
                                                     "empty");
    EXPECT_EQ(TreeItem_Parent(TreeItem_Check(retina->treeItem)), TavikPlugin_ResourcesItem());
    EXPECT_EQ(TreeItem_FirstImage(TreeItem_Check(retina->treeItem)), Icon("vond_param"));
    // The first resource is selected without a click; the second is not.
    EXPECT_EQ(Mapping_Selection.resource, retina);
    // Removing the selected one clears the selection and the back link.
    engine->onResourceLoaded(retina, engine->context, 1);
    EXPECT_EQ(Mapping_Selection.resource, nullptr);
    EXPECT_EQ(retina->treeItem, nullptr);
    // The removal callback only drops the browser's side; the resource itself is deleted here.
    ProjectResource_Delete(&engine->resourceSource, retina);
}

TEST_F(BrowserTest, RemovingTheCurrentInterfaceSelectsTheNextOrThePrevious)
{
    // Each interface created under host is reported through the interface hook, which adds an item
    // under Project.
    WINDOW* two = Window_Create("VONDINTERFACE", "Two", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    WINDOW* three = Window_Create("VONDINTERFACE", "Three", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    ASSERT_TRUE(two && three);
    for (WINDOW* w : {iface, two, three}) {
        ASSERT_NE(ItemOf(w), nullptr) << w->text.text;
        EXPECT_EQ(TreeItem_Parent(ItemOf(w)), TavikPlugin_ProjectItem());
        EXPECT_EQ(Text(ItemOf(w)), w->text.text);
        EXPECT_FALSE(TreeView_IsItemCheckable(ItemOf(w)));
    }
    // A new interface became the current one.
    EXPECT_EQ(engine->currentInterface, three);
    // The middle one goes: the next one (in window order) follows.
    std::vector<WINDOW*> order;
    // The host's children in window order, which decides which interface follows a removed one.
    for (WINDOW* c = host->first; c; c = c->next) order.push_back(c);
    ASSERT_EQ(order.size(), 3u);
    // The middle interface is shown first, so its removal is that of the current one.
    Engine_ShowInterface(engine, order[1]);
    Window_Destroy(order[1]);
    EXPECT_EQ(engine->currentInterface, order[2]);
    EXPECT_TRUE(ItemOf(order[2])->state & TREEITEM_SELECTED);
    // The last one goes: the previous one follows.
    Window_Destroy(order[2]);
    EXPECT_EQ(engine->currentInterface, order[0]);
    EXPECT_TRUE(ItemOf(order[0])->state & TREEITEM_SELECTED);
    // iface is pointed at the survivor, so the fixture's teardown does not reach a destroyed
    // window.
    iface = order[0];
}

TEST_F(BrowserTest, TabsAndRenamesFollowTheirWindows)
{
    Paste(R"(<WINDOW class="Container" text="box" meta="1" x="10" y="10" width="200" height="200"/>)");
    WINDOW* box = Find("box");
    ASSERT_NE(box, nullptr);
    // Tabs created under the container get items under the container's item, tagged with the tab
    // kind.
    WINDOW* a = Window_Create("Tab", "A", box, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 0, 0, 0));
    WINDOW* b = Window_Create("Tab", "B", box, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 0, 0, 0));
    ASSERT_TRUE(a && b);
    for (WINDOW* t : {a, b}) {
        ASSERT_NE(ItemOf(t), nullptr);
        EXPECT_EQ(TreeItem_Parent(ItemOf(t)), ItemOf(box));
        EXPECT_EQ(Text(ItemOf(t)), t->text.text);
        EXPECT_EQ(ItemOf(t)->tag, u64(uintptr_t(static_cast<EditorObject*>(&Tavik_TabKind))));
    }
    // Renames reach the items.
    Window_SetText(a, "Z");
    EXPECT_EQ(Text(ItemOf(a)), "Z");
    // An interface is renamed through Interface_Rename, a plain window through Window_SetText;
    // both reach the tree.
    Interface_Rename(iface, "Main");
    EXPECT_EQ(Text(ItemOf(iface)), "Main");
    // The last tab goes: the one before it is selected.
    WINDOW* last = box->last;
    // With two tabs, other is whichever of a and b is not last.
    WINDOW* other = last == a ? b : a;
    Window_Destroy(last);
    EXPECT_TRUE(ItemOf(other)->state & TREEITEM_SELECTED);
}

TEST_F(BrowserTest, ANewProjectLeavesTheThreeRoots)
{
    // A broken variable "v=(" gives one ERRORS entry, alongside a MIDI record, a script and a
    // resource, all of which the new project must clear.
    Paste(R"(<WINDOW class="Fader" text="f" x="10" y="10" width="40" height="100"><VARIABLE name="v=("/>)"
          R"(<MIDIOUT name="m" message="0x90"/><SCRIPT name="s" script="x=1;"/></WINDOW>)");
    cstring<64> name;
    name.Assign("r");
    ProjectResource* r = ProjectResource_Set(&engine->resourceSource, &name, 0, 0, nullptr, 0);
    engine->onResourceLoaded(r, engine->context, 0);
    ASSERT_EQ(ErrorsPanel_Count(), 1);
    // What a new project does: the layout goes, the built-ins and resources are registered anew.
    Window_DestroyChildren(host);
    // Cleared so that neither the test nor the teardown reaches the destroyed interface.
    iface = nullptr;
    Engine_RegisterBuiltins(engine);
    // The three roots are Project and Internal at the top, and Resources, now empty, as Project's
    // only child.
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"Project", "Internal"}))
        << TopLevel().size() << " " << TopLevel()[0];
    EXPECT_EQ(Children(TavikPlugin_ProjectItem()), (std::vector<std::string>{"Resources"}));
    EXPECT_TRUE(Children(TavikPlugin_ResourcesItem()).empty());
    EXPECT_EQ(ErrorsPanel_Count(), 0);
    EXPECT_EQ(Title(panel), "PROJECT");
}

TEST_F(BrowserTest, ToolbarButtonsAndCombosCarryThePlugin)
{
    WINDOW* main = Window_Create("FRAME", "main", nullptr, 0, {}, Window_MakeLayout(0, 0, 800, 600, 0));
    ASSERT_NE(main, nullptr);
    // The factory records link into one list at a time: the plug-in's for this test only.
    bool link = !Tavik_Resolutions.factory.first;
    // Linked only when the factory list is empty, and detached at the end only in that case, so a
    // list linked elsewhere is left as found.
    if (link) Resolution_LinkFactory(&Tavik_Resolutions);
    TavikPlugin_BuildToolbar(main, panel);
    struct {
        WINDOW* parent;
        const char* id;
        i32 x, y, width;
        std::string hint;
    } controls[] = {
        {main, "conn", 58, 2, 24, std::string("Tavik Connection\n\x03(") + Mac_GetKeyName(4) + "+C)"},
        {main, "sync", 86, 2, 24, std::string("Tavik Synchro\n\x03(") + Mac_GetKeyName(2) + "+R)\n(Refresh : F5)"},
        {main, "mmap", 114, 2, 24, std::string("Midi Map\n\x03(") + Mac_GetKeyName(4) + "+M)"},
        {main, "size", 142, 7, 130, ""},
        {main, "zoom", 276, 7, 70, ""},
        {panel, "nint", 10, 6, 24,
         std::string("Create Interface\n\x03(") + Mac_GetKeyName(2) + "+" + Mac_GetKeyName(1) + "+I)"},
        {panel, "nscr", 160, 6, 24,
         std::string("Create Script\n\x03(") + Mac_GetKeyName(2) + "+" + Mac_GetKeyName(1) + "+X)"},
    };
    for (const auto& c : controls) {
        // Packs the four characters into an id, first character in the top byte: "conn" becomes
        // 'c'<<24 | 'o'<<16 | 'n'<<8 | 'n'.
        u32 id = u32(u8(c.id[0])) << 24 | u32(u8(c.id[1])) << 16 | u32(u8(c.id[2])) << 8 | u8(c.id[3]);
        WINDOW* w = Window_FindById(c.parent, id);
        ASSERT_NE(w, nullptr) << c.id;
        // The three 24-wide buttons step by 28 from x 58; size at 142 ends at 272, and zoom starts
        // 4 later at 276. On the panel, nint and nscr sit at 10 and 160.
        EXPECT_EQ(w->layout.x, c.x) << c.id;
        EXPECT_EQ(w->layout.y, c.y) << c.id;
        EXPECT_EQ(w->layout.width, c.width) << c.id;
        // Each control carries the plug-in property, so its buttons and items are routed to the
        // plug-in alone.
        EXPECT_NE(Window_GetProperty(w, &Editor_PropPlugin), 0u) << c.id;
        // Only controls with a hint are checked; the key names come from Mac_GetKeyName, so the
        // expected text follows the platform's names for the modifiers.
        if (!c.hint.empty()) {
            EXPECT_EQ(std::string(w->hint.text ? w->hint.text : ""), c.hint) << c.id;
        }
    }
    EXPECT_NE(Combo_GetFirstItem(Window_FindById(main, FOURCC("zoom"))), nullptr);
    // The resolution combo is filled when it is made, not first by the Manage dialog.
    WINDOW* size = Window_FindById(main, FOURCC("size"));
    int entries = 0;
    COMBOITEM* last = nullptr;
    for (COMBOITEM* i = Combo_GetFirstItem(size); i; i = ComboItem_GetNext(i)) entries++, last = i;
    int records = 0;
    for (const DEVICE_RESOLUTION_LIST* list : {&Tavik_Resolutions.factory, &Tavik_Resolutions.user})
        for (DeviceResolution* r = list->first; r; r = r->next) records++;
    EXPECT_GE(records, RESOLUTION_FACTORY_COUNT);
    // One entry per factory and user record, plus the trailing "Manage..." entry.
    EXPECT_EQ(entries, records + 1);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->text.text, "Manage...");
    // The record of the project's size is selected; without one the field reads the size.
    DeviceResolution* match = Resolution_FindSize(&Tavik_Resolutions, engine->width, engine->height);
    // Which branch runs depends on whether the engine's size matches a record.
    if (match) {
        ASSERT_NE(Combo_GetSelectedItem(size), nullptr);
        EXPECT_EQ(ComboItem_GetData(Combo_GetSelectedItem(size)), u64(uintptr_t(match)));
    } else {
        EXPECT_EQ(Combo_GetSelectedItem(size), nullptr);
        // Without a match, the field reads the size as "width x height", e.g. "667 x 331".
        EXPECT_EQ(std::string(size->text.text), std::to_string(engine->width) + " x " + std::to_string(engine->height));
    }
    Window_Destroy(main);
    if (link) List_DetachAll<DEVICE_RESOLUTION_LIST, DeviceResolution>(&Tavik_Resolutions.factory);
}

} // namespace
