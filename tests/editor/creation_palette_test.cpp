// The control kinds, the creation palette, the "Create Object" dialog and
// the project panel, on the real controls: sections and rows, creation at
// (20, 20) in the selected container, the dialog's rectangle and name checks,
// the tree's commands, and creations refused by a plug-in.
#include <functional>
#include <string>
#include <vector>

#include "controls/table_view.h"
#include "controls/text_field.h"
#include "controls/tree.h"
#include "editor/canvas.h"
#include "editor/creation_palette.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/tavik/kinds.h"
#include "foundation/keys.h"
#include "foundation/start.h"
#include "host/clipboard.h"
#include "render/resources/resource_manager.h"
#include "runtime/afterload.h"
#include "runtime/object.h"
#include "tests/editor/editor_fixture.h"
#include "tests/controls/skin_fixture.h"
#include "tests/support/control_skins.h"
#include "tests/support/test_font_source.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/modal.h"

namespace {

constexpr u32 KEY_COMMAND = 2, KEY_ALT = 4;

// A kind that records the calls the panel makes; its send toggle moves the
// window to x = 100 + state, so the edit is a real one.
class RecordingKind : public TavikObject {
public:
    using TavikObject::TavikObject;
    // Each kind callback appends one line here in call order; the panel tests compare the whole
    // vector, so they clear it before each case.
    std::vector<std::string> calls;
    void OnRename(void* item) override { calls.push_back("Rename " + Name(item)); }
    void OnEdit(void* item) override { calls.push_back("Edit " + Name(item)); }
    // Logs the call, then writes an edit pair. Redo moves the window to x = 100 + on and undo
    // restores the current rectangle. With on = 1 the window lands at x = 101, which the Alt-check
    // test expects.
    void OnToggleSend(void* item, int on, string* redo, string* undo) override
    {
        calls.push_back("Send " + Name(item) + " " + std::to_string(on));
        // The item the panel passes is an EditorWindowHandle, read the same way as in Name.
        WINDOW* w = static_cast<EditorWindowHandle*>(item)->window;
        WINDOWRECT r = w->rect;
        // Only the copy changes, so y, width and height stay as they are, and w->rect still holds
        // the old geometry for the undo text below.
        r.x = 100 + on;
        EditText_Element(redo, w, EDIT_GEOMETRY, &r);
        EditText_Element(undo, w, EDIT_GEOMETRY, &w->rect);
    }
    // The logged name is the window's text, so the panel object "t1" logs as "Send t1 1".
    static std::string Name(void* item) { return static_cast<EditorWindowHandle*>(item)->window->text.text; }
};

// Holds the last bytes the editor wrote. The flag separately records that a write happened, so an
// empty copy differs from no copy; SetUp and each cut case reset it.
std::string g_clipboard;
bool g_clipboardSet = false;
// The read lambda returns the flag, so an unwritten clipboard reads as absent. The write lambda
// keeps exactly n bytes, so a terminating zero passed in would show up in the string, which the
// copy test checks for.
const HOSTCLIPBOARD_BACKEND RecordingClipboard = {
    [](std::string* text) {
        *text = g_clipboard;
        return g_clipboardSet;
    },
    [](const char* bytes, size_t n) {
        g_clipboard.assign(bytes, n);
        g_clipboardSet = true;
    },
};

// Steps run one per modal-loop turn with the modal window.
std::vector<std::function<void(WINDOW*)>>& g_steps = EditorTest_ModalSteps;
// Counts the steps the idle hook has run; tests compare it after a modal loop to prove each step
// ran once.
size_t& g_step = EditorTest_ModalStep;
constexpr auto RunStep = EditorTest_RunModalStep;

class CreationTest : public EditorTest {
protected:
    // The base setup runs first, and the fixture's kinds are unlinked before the product kinds
    // register. The recording kind registers after the product kinds, so it ends up last in the
    // kinds list.
    void SetUp() override
    {
        EditorTest::SetUp();
        // The product's kinds replace the fixture's; interfaces have no kind in the list.
        for (EditorObject* k : {&interfaceKind, &faderKind, &knobKind, &containerKind, &textKind})
            List_UnlinkNode<EditorObjectList, EditorObject>(k);
        AddSkinImages(); // the tree's arrows and check boxes
        TestControls_Register();
        Resource_AddSource(&Resource_Manager, &fonts);
        // The layer hooks are replaced with stubs for the test and copied back from saved in
        // TearDown, so modal loops here run without a real host.
        saved = *Sys_GetLayers();
        Sys_GetLayers()->pumpEvents = [] { return 1; };
        Sys_GetLayers()->renderFrame = [](int) {};
        Sys_GetLayers()->fileSystemPoll = [] {};
        // Registers the product kinds and gives the fixture's interface kind its shown name
        // "Interface", which the kinds test checks.
        TavikKinds_Register(&interfaceKind);
        EditorObject_Register(&recording);
        HostClipboard_SetBackend(&RecordingClipboard);
        g_clipboard.clear();
        g_clipboardSet = false;
        g_steps.clear();
        g_step = 0;
        // Every modal loop turn calls RunStep, which hands the next queued step the modal window.
        Window_SetIdleHook(RunStep, nullptr);
        // Clears any dialog rectangle remembered by an earlier test; the dialog test checks that
        // the rectangle carries from one run to the next within a test.
        CreateObject_ForgetRectangle();
    }

    // The idle hook is removed first, so no queued step runs while windows are torn down. Both
    // modifier keys are released so an assertion that stopped a test midway leaves none held.
    void TearDown() override
    {
        Window_SetIdleHook(nullptr, nullptr);
        for (int k : {KEY_COMMAND, KEY_ALT}) Sys_SetKeyDown(u32(k), false);
        if (Window_IsWindow(palette)) Window_Destroy(palette);
        if (Window_IsWindow(panel)) Window_Destroy(panel);
        HostClipboard_SetBackend(nullptr);
        if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
        Window_Globals.defaultFont = nullptr;
        EditorTest::TearDown();
        TavikKinds_Unregister();
        // Unlinks the recording kind only while it still sits in a list.
        if (recording.owner) List_UnlinkNode<EditorObjectList, EditorObject>(&recording);
        *Sys_GetLayers() = saved;
        Resource_RemoveSource(&Resource_Manager, &fonts);
    }

    // Makes a 260 by 600 top-level frame at the origin; the message proc is installed from the
    // init callback inside Window_Create.
    WINDOW* MakePanel(const char* text, WINDOW_MESSAGEPROC proc)
    {
        WINDOW* w = Window_Create(
            "FRAME", text, nullptr, 0, [proc](WINDOW* f) { Window_SetMessageProc(f, proc, 1); },
            Window_MakeLayout(0, 0, 260, 600, 0));
        // EXPECT rather than ASSERT because the helper returns a value; callers get null on
        // failure.
        EXPECT_NE(w, nullptr);
        return w;
    }

    WINDOW* MakePalette()
    {
        // Stored in palette so TearDown destroys it. The palette test also checks that the
        // document records this window as its palette panel.
        palette = MakePanel("Palette", CreationPalette_Message);
        Editor_BuildCreationTable(Editor_Document.creationTable);
        return palette;
    }

    // A double-click on the palette row with the key.
    void DoubleClickRow(const std::string& key)
    {
        // Rows are matched by their key, the kind's class name (such as "Multiball"), not by the
        // title shown. The table is scrolled so the row's top sits 10 pixels below the view's top,
        // clamped at 0. The scroll actually applied is read back, and the double-click goes to the
        // row's centre in view coordinates. For a row at y = 300 with height 40, the scroll is 290
        // and the click lands at y = 300 + 20 − 290 = 30.
        WINDOW* table = Editor_Document.creationTable;
        TABLEVIEWWINDOW* t = TableView_Cast(table);
        ASSERT_NE(t, nullptr);
        for (const TABLEVIEWSECTION& s : t->sections)
            for (const auto& row : s.rows)
                if (row.first == key) {
                    const GFXRECT& f = row.second->frame;
                    Window_SetScrollPos(table, 0, std::max(0, f.y - 10));
                    int sx = 0, sy = 0;
                    Window_GetScrollPos(table, &sx, &sy);
                    Window_SendMessage(table, MSG_LBUTTONDBLCLK, 0, f.x + f.width / 2 - sx, f.y + f.height / 2 - sy);
                    // The button-up follows the double-click, as a mouse delivers it.
                    Window_SendMessage(table, MSG_LBUTTONUP, 0, 0, 0);
                    return;
                }
        // Reached only when no section has the key; FAIL returns from this helper.
        FAIL() << "no row " << key;
    }

    // Matches on the text shown in the tree, so the menu kind is "Menu", not its class name. When
    // nothing matches, the selection is left as it was.
    static void SelectKind(WINDOW* dialog, const char* shown)
    {
        WINDOW* kinds = Window_FindById(dialog, CREATE_OBJECT_KINDS_ID);
        for (TREEITEM* i = TreeView_GetFirstItem(kinds); i; i = TreeView_GetNextItem(i))
            if (std::string(i->text.text) == shown) TreeView_SelectItem(i, 1);
    }
    static WINDOW* Field(WINDOW* dialog) { return Window_FindById(dialog, CREATE_OBJECT_NAME_ID); }
    // Sets the text, then sends the change notice with the field's id and text, so the dialog
    // rechecks the name as it would after typing.
    static void Type(WINDOW* dialog, const char* text)
    {
        TextField_SetText(Field(dialog), text);
        Window_SendMessage(dialog, MSG_TEXT_CHANGED, CREATE_OBJECT_NAME_ID, long(TextField_GetText(Field(dialog))), 0);
    }
    // The tests push 1 for OK and 2 to close the dialog without creating anything.
    static void Push(WINDOW* dialog, long id) { Window_SendMessage(dialog, MSG_BUTTON_PUSHED, id, 0, 0); }
    // Runs the dialog once: (what happens first), the kind chosen, the name typed, OK.
    static void CreateWithDialog(const char* kind, const char* name, std::function<void()> first = {})
    {
        // Captures by value because the step runs later, inside the dialog's modal loop.
        g_steps = {[=](WINDOW* d) {
            if (first) first();
            SelectKind(d, kind);
            Type(d, name);
            Push(d, 1);
        }};
        g_step = 0;
        Editor_RunCreateObjectDialog();
        // A count of one proves the step ran inside the dialog's loop, exactly once.
        EXPECT_EQ(g_step, 1u);
    }

    std::string TopUndo()
    {
        // Returns "" when the history is empty, so a command with no undo entry compares equal to
        // "".
        UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
        return e ? e->label.text : "";
    }

    // Pastes container "box" at (300, 100), 200 by 200, with knob "k" inside. The paste's entry is
    // then dropped, so the test's own actions are the only undo entries.
    WINDOW* PasteContainerWithKnob()
    {
        Paste(
            R"(<WINDOW class="Container" text="box" x="300" y="100" width="200" height="200"><WINDOW class="Knob" text="k" x="5" y="5" width="64" height="64"/></WINDOW>)");
        WINDOW* box = Find("box");
        EXPECT_NE(box, nullptr);
        if (box) {
            EXPECT_NE(Find("k", box), nullptr);
        }
        Undo_Clear(&Editor_Document.history, 0);
        return box;
    }

    // Registered under class name "TestObject", which is the class the project panel's t1 and t2
    // are pasted with.
    RecordingKind recording{"TestObject"};
    TestFontSource fonts;
    SYS_LAYERS saved{};
    // Null until made; TearDown destroys them only if they are still live windows.
    WINDOW* palette = nullptr;
    WINDOW* panel = nullptr;
};

// ---- Kinds ---------------------------------------------------------------------------------

TEST_F(CreationTest, KindsRegisterInOrderWithTheirSizesAndGestureLastAndHidden)
{
    struct EXPECTED {
        const char* className;
        const char* shown;
        i32 width, height;
    };
    const EXPECTED expected[] = {
        {"Breakpoint", "", 120, 80},
        {"Canvas", "", 128, 128},
        {"Container", "", 200, 200},
        {"CustomButton", "", 65, 52},
        {"Fader", "", 60, 120},
        {"Image", "", 80, 80},
        {"Knob", "", 64, 64},
        {"Leds", "", 32, 32},
        {"TavikMenu", "Menu", 160, 60},
        {"Monitor", "", 160, 60},
        {"Multiball", "MultiBall", 200, 200},
        {"MultiSlider", "", 40, 80},
        {"Pads", "", 60, 60},
        {"Range", "", 40, 120},
        {"RingArea", "", 120, 120},
        {"SignalScope", "", 180, 120},
        {"StepNote", "", 360, 60},
        {"StepSlider", "", 400, 60},
        {"StepSwitch", "", 360, 60},
        {"SurfaceLCD", "", 770, 60},
        {"Switches", "", 60, 60},
        {"Text", "", 160, 48},
        {"Gesture", "", 160, 60},
    };
    // Walks the kinds list from its head; the table gives the order, shown name, default size and
    // hidden flag each kind must have.
    EditorObject* k = Editor_Document.kinds.first;
    for (const EXPECTED& e : expected) {
        ASSERT_NE(k, nullptr);
        EXPECT_STREQ(k->className.text, e.className);
        EXPECT_STREQ(k->displayName.text, e.shown);
        EXPECT_EQ(k->defaultWidth, e.width) << e.className;
        EXPECT_EQ(k->defaultHeight, e.height) << e.className;
        // Gesture is the only kind expected to be hidden.
        EXPECT_EQ(k->hidden, std::string(e.className) == "Gesture" ? 1 : 0) << e.className;
        k = k->next;
    }
    // The recording kind follows the product kinds because SetUp registers it after them.
    EXPECT_EQ(k, &recording);
    EXPECT_STREQ(interfaceKind.displayName.text, "Interface");
    // Registering again adds nothing.
    TavikKinds_Register(nullptr);
    // The count stays at the product kinds plus the recording kind.
    EXPECT_EQ(Editor_Document.kinds.count, u32(TAVIK_CONTROL_KINDS + 1));
}

TEST_F(CreationTest, NamesAreCheckedWithoutLeadingBlanksUpTo66Characters)
{
    // Pastes a Fader named "taken" so the duplicate-name cases below are refused.
    Paste(R"(<WINDOW class="Fader" text="taken" x="0" y="0" width="60" height="120"/>)");
    TavikObject* fader = TavikKinds_Find("Fader");
    ASSERT_NE(fader, nullptr);
    struct CASE {
        std::string name;
        int accepted;
    };
    // 66 characters pass and 67 fail. Leading blanks, tabs and commas are skipped, trailing blanks
    // pass, a leading digit or an inner blank fails, and " taken" fails because it matches the
    // existing name once the blank is skipped.
    const CASE cases[] = {
        {std::string(66, 'a'), 1},
        {std::string(67, 'a'), 0},
        {" \t,name", 1},
        {"name  ", 1},
        {"_x9", 1},
        {"9x", 0},
        {"a b", 0},
        {"", 0},
        {"taken", 0},
        {" taken", 0},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(fader->OnCheckName(c.name.c_str(), iface), c.accepted) << "'" << c.name << "'";
    // With no interface, even a valid name is refused.
    EXPECT_EQ(fader->OnCheckName("fine", nullptr), 0);
}

TEST_F(CreationTest, CreatingWhereNothingHoldsObjectsMakesAnInterfaceDefault)
{
    // Leaves no interface at all, so creation must make a holder.
    Window_Destroy(iface);
    iface = nullptr;
    engine->currentInterface = nullptr;
    TavikObject* knob = TavikKinds_Find("Knob");
    ASSERT_NE(Editor_CreateObject(knob, Editor_Document.rootDesign, 20, 20, " 1st knob"), nullptr);
    EXPECT_EQ(LastAlert(), "");
    // The given name " 1st knob" comes out as "_1stknob": the blanks are dropped and an underscore
    // is put before the leading digit.
    WINDOW* made = Find("_1stknob");
    ASSERT_NE(made, nullptr);
    WINDOW* holder = Window_GetParent(made);
    EXPECT_TRUE(Window_IsClass(holder, INTERFACE_TAG));
    EXPECT_STREQ(holder->text.text, "Default");
    EXPECT_EQ(made->rect.x, 20);
    // The Knob kind's default width, since creation passes no size.
    EXPECT_EQ(made->rect.width, 64);
    EXPECT_EQ(TopUndo(), "Create Object");
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, made);
}

TEST_F(CreationTest, ALockedContainerRefusesNewObjects)
{
    WINDOW* box = PasteContainerWithKnob();
    // The lock is set directly on the container's object flags. The project text is taken before
    // the attempt and compared after it, to show nothing changed.
    static_cast<OBJECT*>(box)->objectFlags |= OBJECT_LOCKED;
    std::string before = ProjectText();
    EXPECT_EQ(Editor_CreateObject(TavikKinds_Find("Fader"), box, 20, 20, "f"), nullptr);
    EXPECT_EQ(alerts.back().title, "Locked Container");
    EXPECT_EQ(LastAlert(), "Unlock the container before adding objects.");
    EXPECT_EQ(ProjectText(), before);
    // Clears the lock again before teardown.
    static_cast<OBJECT*>(box)->objectFlags &= ~OBJECT_LOCKED;
}

TEST_F(CreationTest, DeletingAnObjectWithAliasesAsksFirst)
{
    Paste(R"(<WINDOW class="Fader" text="f" x="0" y="0" width="60" height="120"/>)");
    WINDOW* f = Find("f");
    OBJECT* object = Object_Cast(f);
    ASSERT_NE(object, nullptr);
    // Two links on the stack are appended to the fader's alias list, so the warning counts 2
    // aliases.
    ALIAS_LINK links[2];
    for (ALIAS_LINK& l : links) List_Append<ALIAS_LINK_LIST, ALIAS_LINK>(&object->aliases, &l);
    EditorWindowHandle* h = Editor_GetHandle(f);
    dstring redo(1024), undo(1024);
    // The first deletion is answered Cancel and must leave both texts empty; the second is
    // answered OK and must write a delete.
    alertAnswers = {ALERT_CANCEL};
    h->kind->OnDelete(h, &redo, &undo);
    EXPECT_EQ(alerts.back().title, "Warning");
    EXPECT_EQ(LastAlert(), "Object \"f\" has 2 aliases. Deleting will delete all its aliases. Are you sure ?");
    EXPECT_EQ(redo.length, 0u);
    EXPECT_EQ(undo.length, 0u);
    alertAnswers = {ALERT_OK};
    h->kind->OnDelete(h, &redo, &undo);
    EXPECT_NE(std::string(redo.text).find("<DELETE>"), std::string::npos);
    // The links live on the stack, so they are taken off the object's list before the frame ends.
    for (ALIAS_LINK& l : links) List_UnlinkNode<ALIAS_LINK_LIST, ALIAS_LINK>(&l);
}

TEST_F(CreationTest, SelectingAnObjectBringsItsInterfaceAndTabForward)
{
    // A second interface, "Two", gets a container with two tabs; knob "inner" sits in the second
    // tab.
    WINDOW* two = Window_Create("VONDINTERFACE", "Two", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 1000, 800, 0));
    ASSERT_NE(two, nullptr);
    const char* xml = R"(<WINDOW class="Container" text="box" x="0" y="0" width="300" height="200" meta="1">)"
                      R"(<WINDOW class="Tab" text="Tab 1" x="0" y="0" width="0" height="0"></WINDOW>)"
                      R"(<WINDOW class="Tab" text="Tab 2" x="0" y="0" width="0" height="0">)"
                      R"(<WINDOW class="Knob" text="inner" x="10" y="10" width="60" height="60"/></WINDOW></WINDOW>)";
    ASSERT_EQ(Window_ReadXml(two, xml, Editor_LoadCallback, nullptr, nullptr, 0, 0, 0), 1);
    // Makes the first interface current, so "Two" is in the background.
    Engine_SelectInterface(engine, iface, 0);
    WINDOW* inner = Find("inner", two);
    ASSERT_NE(inner, nullptr);
    WINDOW* tab2 = Window_GetParent(inner);
    WINDOW* box = Window_GetParent(tab2);
    // Shows tab 1, which hides tab 2 and so hides the knob before it is selected.
    Window_SendMessage(box, MSG_ITEM_SELECTED, long(box->first), 0, 0);
    EXPECT_FALSE(tab2->flags & WINDOW_VISIBLE);
    EditorWindowHandle* h = Editor_GetHandle(inner);
    ASSERT_NE(h, nullptr);
    // Selecting the hidden knob must switch to "Two", show tab 2 and hide tab 1.
    h->kind->OnSelect(h, 1);
    EXPECT_EQ(engine->currentInterface, two);
    EXPECT_TRUE(tab2->flags & WINDOW_VISIBLE);
    EXPECT_FALSE(box->first->flags & WINDOW_VISIBLE);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, inner);
}

// ---- Palette -------------------------------------------------------------------------------

TEST_F(CreationTest, PaletteListsTheSixSectionsInKindOrderWithoutGesture)
{
    MakePalette();
    TABLEVIEWWINDOW* t = TableView_Cast(Editor_Document.creationTable);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Editor_Document.palettePanel, palette);
    // Each row shows the kind's display name when it has one ("Menu", "MultiBall"), otherwise its
    // class name. Neither Gesture (hidden) nor the recording kind has a row.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Continuous Controls", {"Breakpoint", "Fader", "Knob", "MultiBall", "MultiSlider", "Range", "RingArea"}},
        {"Discrete Controls", {"CustomButton", "Menu", "Pads", "Switches"}},
        {"Display", {"Leds", "Monitor", "SignalScope", "SurfaceLCD", "Text"}},
        {"Graphics", {"Canvas", "Image"}},
        {"Sequencer", {"StepNote", "StepSlider", "StepSwitch"}},
        {"Utility", {"Container"}},
    };
    ASSERT_EQ(t->sections.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(t->sections[i].title, expected[i].first);
        std::vector<std::string> shown;
        for (const auto& row : t->sections[i].rows) {
            shown.push_back(row.second->normal.title);
            // Every row key must name a registered kind.
            EXPECT_NE(TavikKinds_Find(row.first.c_str()), nullptr) << row.first;
        }
        EXPECT_EQ(shown, expected[i].second) << expected[i].first;
    }
}

// What a drop target saw of a palette drag.
u32 g_dropType = 0;
// What the drop target saw: the drag data's type and its object pointer as a number; each test
// resets both.
u64 g_dropValue = 0;
// Accepts entry with 1 and records the drop data. Returns 7 to the dropper as a distinct result.
long DropTarget(WINDOW*, int message, long a, long, long)
{
    if (message == MSG_DRAG_ENTER) return 1;
    if (message != MSG_DRAG_DROP) return 0;
    const EDITOR_DRAGDATA* data = reinterpret_cast<const EDITOR_DRAGDATA*>(a);
    g_dropType = data->type;
    g_dropValue = u64(uintptr_t(data->object));
    return 7;
}

TEST_F(CreationTest, DraggingARowCarriesItsKindAsObjectData)
{
    MakePalette();
    // The target covers x 500 to 700 and y 100 to 300 in the top window's coordinates, so the
    // cursor's move to (600, 200) ends over it.
    WINDOW* top = Make(nullptr, 400, 0, 500, 500); // top-level windows are never drop targets
    WINDOW* target = Make(top, 100, 100, 200, 200);
    target->Message = DropTarget;
    g_dropType = 0;
    g_dropValue = 0;
    // The table reports a row dragged out with the row's key and the pointer.
    CURSOR* cursor = Cursor_Acquire(420, 10, CURSOR_LEFT, 0);
    // The three steps run on three modal turns: move the pointer, release the button, then one
    // idle turn.
    g_steps = {[&](WINDOW*) { Cursor_MoveTo(cursor, 600, 200); }, [&](WINDOW*) { Cursor_SetButtons(cursor, 0); },
               [](WINDOW*) {}};
    // The row key is passed as a C string in the first argument and the cursor in the second; the
    // drag must report 1.
    EXPECT_EQ(Window_SendMessage(palette, MSG_ITEM_DRAGGED, CREATION_TABLE_ID, long("Multiball"), long(cursor)), 1);
    Cursor_Release(cursor);
    EXPECT_EQ(g_dropType, EDITOR_DRAG_OBJECT);
    // The drop carries the Multiball kind's own pointer.
    EXPECT_EQ(g_dropValue, u64(uintptr_t(static_cast<EditorObject*>(TavikKinds_Find("Multiball")))));
    Window_Destroy(top);
}

TEST_F(CreationTest, DoubleClickCreatesAt20_20InTheSelectedContainer)
{
    MakePalette();
    WINDOW* box = PasteContainerWithKnob();
    // Selecting the knob inside the box makes the box the creation target.
    SelectOnly({Find("k", box)});
    DoubleClickRow("Knob");
    EXPECT_EQ(LastAlert(), "");
    // With no name given, the object is named after the kind and takes its default 64 by 64 size.
    WINDOW* made = Find("Knob", box);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Window_GetParent(made), box);
    EXPECT_EQ(made->rect.x, 20);
    EXPECT_EQ(made->rect.y, 20);
    EXPECT_EQ(made->rect.width, 64);
    EXPECT_EQ(made->rect.height, 64);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, made);
    EXPECT_EQ(TopUndo(), "Create Object");
    // Nothing selected: into the shown interface, under its display name.
    Editor_ClearSelection();
    // With nothing selected, Range lands in the shown interface under its name.
    DoubleClickRow("Range");
    WINDOW* range = Find("Range");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(Window_GetParent(range), iface);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, range);
}

// ---- Create Object dialog ------------------------------------------------------------------

TEST_F(CreationTest, DialogKeepsItsRectangleRefusesEmptyNamesAndColoursRefusedOnes)
{
    WINDOWRECT first{}, moved{};
    std::vector<std::string> listed;
    g_steps = {
        [&](WINDOW* d) {
            first = d->rect;
            // The first run offers "MyNewObject" with Breakpoint, the first listed kind, selected.
            EXPECT_STREQ(TextField_GetText(Field(d)), "MyNewObject");
            WINDOW* kinds = Window_FindById(d, CREATE_OBJECT_KINDS_ID);
            for (TREEITEM* i = TreeView_GetFirstItem(kinds); i; i = TreeView_GetNextItem(i))
                listed.push_back(i->text.text);
            TREEITEM* selected = TreeView_GetSelectedItem(kinds, 0);
            ASSERT_NE(selected, nullptr);
            EXPECT_STREQ(selected->text.text, "Breakpoint");
            // An empty name keeps the dialog open.
            Type(d, "");
            Push(d, 1);
            // The dialog is still the modal window after an empty name and OK.
            EXPECT_EQ(Window_GetModal(), d);
            Type(d, "9lives");
            // The field keeps the colour as its renderer rounds it: 0x800000 reads back as 0x7F0000.
            u32 refused = Window_GetStyle(Field(d)) & 0xFFFFFF;
            // The red part must be at least 0x7F and green and blue must be zero.
            EXPECT_GE(refused >> 16, 0x7Fu);
            EXPECT_EQ(refused & 0xFFFF, 0u);
            Type(d, "lives9");
            // An accepted name clears the colour to zero.
            EXPECT_EQ(Window_GetStyle(Field(d)) & 0xFFFFFF, 0u);
            Window_Move(d, 17, 23, 0);
            Window_SetSize(d, d->rect.width + 30, d->rect.height + 10, 0);
            moved = d->rect;
            // Cancels after moving and resizing; the second run below must open at the moved
            // rectangle.
            Push(d, 2);
        },
        [&](WINDOW* d) {
            EXPECT_EQ(d->rect.x, moved.x);
            EXPECT_EQ(d->rect.y, moved.y);
            EXPECT_EQ(d->rect.width, moved.width);
            EXPECT_EQ(d->rect.height, moved.height);
            Push(d, 2);
        },
    };
    Editor_RunCreateObjectDialog();
    Editor_RunCreateObjectDialog();
    // Both runs reached their step.
    EXPECT_EQ(g_step, 2u);
    EXPECT_GT(first.width, 120);
    EXPECT_EQ(listed.size(), size_t(TAVIK_CONTROL_KINDS)); // 22 kinds and the test kind; no Gesture
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Gesture"), 0);
    // Neither run created anything: no undo entry and no "lives9".
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(Find("lives9"), nullptr);
}

TEST_F(CreationTest, DialogCreatesInTheSelectedContainerAt20_20)
{
    WINDOW* box = PasteContainerWithKnob();
    SelectOnly({Find("k", box)});
    CreateWithDialog("Knob", "made");
    WINDOW* made = Find("made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Window_GetParent(made), box);
    EXPECT_EQ(made->rect.x, 20);
    EXPECT_EQ(made->rect.y, 20);
    EXPECT_EQ(made->rect.width, 64);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, made);
    EXPECT_EQ(TopUndo(), "Create Object");
    // The dialog records the last kind it created.
    EXPECT_STREQ(Editor_LastCreatedKind.text, "Knob");
}

// ---- Refused creations ----------------------------------------------------------------------

TEST_F(CreationTest, ARefusedCreationFollowsNothingUp)
{
    MakePalette();
    // The plug-in refuses every creation; both the palette and the dialog must leave the project,
    // selection, last object and history untouched.
    plugin.accept = false;
    std::string before = ProjectText();
    DoubleClickRow("Fader");
    EXPECT_EQ(LastAlert(), "Action Canceled");
    CreateWithDialog("Knob", "refused");
    EXPECT_EQ(ProjectText(), before);
    EXPECT_EQ(Editor_Document.selectionCount, 0u);
    EXPECT_EQ(Editor_Document.lastObjectCreated, nullptr);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(CreationTest, ATargetThatDiesUnderTheDialogGivesWayToTheRootDesignWindow)
{
    WINDOW* box = PasteContainerWithKnob();
    SelectOnly({Find("k", box)});
    // The container goes while the dialog runs, as with a peer's reset.
    CreateWithDialog("Knob", "survivor", [box] { Window_Destroy(box); });
    WINDOW* made = Find("survivor");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Window_GetParent(made), iface);
}

// ---- Project panel -------------------------------------------------------------------------

class ProjectPanelTest : public CreationTest {
protected:
    void SetUp() override
    {
        CreationTest::SetUp();
        // Makes the project panel, then pastes faders f1, f2 and test objects t1, t2. History and
        // selection are cleared so each test starts with neither.
        panel = MakePanel("PROJECT", ProjectPanel_Message);
        tree = Editor_Document.projectTree;
        ASSERT_NE(TreeView_Cast(tree), nullptr);
        Paste(R"(<WINDOW class="Fader" text="f1" x="40" y="10" width="60" height="120"/>
<WINDOW class="Fader" text="f2" x="140" y="10" width="60" height="120"/>
<WINDOW class="TestObject" text="t1" x="40" y="200" width="20" height="20"/>
<WINDOW class="TestObject" text="t2" x="80" y="200" width="20" height="20"/>)");
        ASSERT_EQ(LastAlert(), "");
        Undo_Clear(&Editor_Document.history, 0);
        Editor_ClearSelection();
    }

    TREEITEM* Item(const char* text)
    {
        EditorWindowHandle* h = Editor_GetHandle(Find(text));
        // Null when the window has no handle.
        return h ? TreeItem_Check(h->treeItem) : nullptr;
    }
    long Command(const char* code)
    {
        // Packs the four characters high byte first, so "dupl" puts 'd' in the top byte and 'l' in
        // the bottom one. The u8 casts keep bytes above 0x7F from spreading sign bits.
        u32 id = u32(u8(code[0])) << 24 | u32(u8(code[1])) << 16 | u32(u8(code[2])) << 8 | u8(code[3]);
        return Window_SendMessage(panel, MSG_COMMAND, long(id), 0, 0);
    }

    WINDOW* tree = nullptr;
};

TEST_F(ProjectPanelTest, TreeItemsCarryTheirRecordAndKindAndSelectThroughIt)
{
    TREEITEM* f1 = Item("f1");
    ASSERT_NE(f1, nullptr);
    EXPECT_STREQ(f1->text.text, "f1");
    // The item's data is the window's handle and its tag is the kind, which is how the panel
    // reaches both.
    EXPECT_EQ(f1->data, u64(uintptr_t(Editor_GetHandle(Find("f1")))));
    EXPECT_EQ(f1->tag, u64(uintptr_t(TavikKinds_Find("Fader"))));
    Window_SendMessage(panel, MSG_ITEM_SELECTED, PROJECT_TREE_ID, long(f1), 0);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, Find("f1"));
    EXPECT_TRUE(f1->state & TREEITEM_SELECTED);
    // The button and its hint.
    WINDOW* button = Window_FindById(panel, FOURCC("nobj"));
    ASSERT_NE(button, nullptr);
    // Opening an item calls its kind's OnEdit, here the recording kind's.
    Window_SendMessage(panel, MSG_ITEM_OPENED, PROJECT_TREE_ID, long(Item("t1")), 0);
    EXPECT_EQ(recording.calls, std::vector<std::string>{"Edit t1"});
}

TEST_F(ProjectPanelTest, CopyPutsTheModuleTextWithoutItsTerminatingZero)
{
    SelectOnly({Find("f1")});
    Sys_SetKeyDown(KEY_COMMAND, true);
    // Command-C sent to the panel must be handled (return 1) and write the clipboard.
    EXPECT_EQ(Window_SendMessage(panel, MSG_KEYDOWN, 'C', 0, 0), 1);
    Sys_SetKeyDown(KEY_COMMAND, false);
    ASSERT_TRUE(g_clipboardSet);
    EXPECT_EQ(g_clipboard.find('\0'), std::string::npos);
    EXPECT_EQ(g_clipboard.substr(0, 7), "<VDML>\n");
    EXPECT_EQ(g_clipboard.substr(g_clipboard.size() - 8), "</VDML>\n");
    // f1 sits at (40, 10) but is written at (0, 0), and the copy origin stays 0.
    EXPECT_NE(g_clipboard.find("text=\"f1\" x=\"0\" y=\"0\""), std::string::npos);
    EXPECT_EQ(Editor_Document.copyOriginX, 0);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(ProjectPanelTest, CutDeleteDuplicateAndRenameActOnTheTreeSelection)
{
    struct CASE {
        const char* command;
        const char* label; // the undo entry, "" for none
        int faders;        // Faders afterwards
    };
    // Duplicate gives three faders; Delete and Cut leave one and Cut also writes the clipboard.
    // Rename on a fader adds no undo entry and leaves two faders.
    const CASE cases[] = {{"dupl", "Duplicate", 3}, {"del ", "Delete", 1}, {"cut ", "Cut", 1}, {"rena", "", 2}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.command);
        Undo_Clear(&Editor_Document.history, 0);
        SelectOnly({Find("f1")});
        g_clipboardSet = false;
        Command(c.command);
        EXPECT_EQ(LastAlert(), "");
        EXPECT_EQ(TopUndo(), c.label);
        int faders = 0;
        for (WINDOW* w = iface->first; w; w = w->next) faders += std::string(w->klass->text.text) == "Fader";
        EXPECT_EQ(faders, c.faders);
        EXPECT_EQ(g_clipboardSet, std::string(c.command) == "cut ");
        if (std::string(c.command) == "del " || std::string(c.command) == "cut ") {
            EXPECT_EQ(Editor_Document.selectionCount, 0u);
        }
        // Each labelled case is undone, so the next case starts again from f1 and f2 with an empty
        // history.
        if (*c.label) {
            ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
            EXPECT_NE(Find("f1"), nullptr);
            EXPECT_NE(Find("f2"), nullptr);
            EXPECT_EQ(UndoCount(), 0u);
        }
    }
    SelectOnly({Find("t2")});
    Command("rena");
    // Rename on t2 reaches the recording kind's OnRename.
    EXPECT_EQ(recording.calls, std::vector<std::string>{"Rename t2"});
}

TEST_F(ProjectPanelTest, AltCheckTogglesEverySiblingInOneEntry)
{
    struct CASE {
        bool alt;
        std::vector<std::string> calls;
    };
    // A plain check toggles only t1. With Alt held, the sibling t2 is toggled too, in the same
    // single undo entry.
    const CASE cases[] = {{false, {"Send t1 1"}}, {true, {"Send t1 1", "Send t2 1"}}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.alt ? "alt" : "plain");
        recording.calls.clear();
        Undo_Clear(&Editor_Document.history, 0);
        Sys_SetKeyDown(KEY_ALT, c.alt);
        Window_SendMessage(panel, MSG_ITEM_CHECKED, PROJECT_TREE_ID, long(Item("t1")), 1);
        Sys_SetKeyDown(KEY_ALT, false);
        EXPECT_EQ(recording.calls, c.calls);
        EXPECT_EQ(UndoCount(), 1u);
        EXPECT_EQ(TopUndo(), "Edit Property");
        // 100 + 1, from the recording kind's toggle.
        EXPECT_EQ(Find("t1")->rect.x, 101);
        EXPECT_EQ(Find("t2")->rect.x, c.alt ? 101 : 80);
        // Undoing puts t1 back at 40 and t2 at 80 before the next case.
        ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    }
}

} // namespace
