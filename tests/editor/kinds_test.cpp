// The product's object kinds: names, creation, deletion with aliases, menus,
// automatic MIDI mapping and the kind list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/edit_commit.h"
#include "editor/tavik/kinds.h"
#include "objects/multislider.h"
#include "runtime/afterload.h"
#include "runtime/project_resource.h"
#include "runtime/variable.h"
#include "tests/editor/mapping_fixture.h"

namespace {

// Registers the kind table with the mapping fixture's interfaceKind and the MultiSlider class on
// the engine. Teardown runs the base teardown first, then unregisters both.
class KindsTest : public MappingTest {
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        TavikKinds_Register(&interfaceKind);
        MultiSlider_Register(engine);
    }
    void TearDown() override
    {
        MappingTest::TearDown();
        MultiSlider_Unregister();
        TavikKinds_Unregister();
    }

    // Turns the first n menu entries into their texts. Here n is the count a menu builder returns,
    // so e must hold at least that many entries.
    static std::vector<std::string> Texts(const EDITOR_MENU_ENTRY* e, int n)
    {
        std::vector<std::string> out;
        for (int i = 0; i < n; i++) out.push_back(e[i].text);
        return out;
    }
    // Runs the kind's OnCreate at position 5,6 and returns the redo text. Creation must write no
    // undo text, and an empty result means the kind refused to create anything.
    std::string Created(const char* kind, const char* name, WINDOW* parent)
    {
        dstring redo, undo;
        TavikKinds_Find(kind)->OnCreate(name, parent, &redo, &undo, 5, 6);
        EXPECT_EQ(undo.length, 0u);
        return Str(&redo);
    }
    // Creates the kind as the palette does, then maps it: the new window.
    WINDOW* CreateAndMap(const char* kind, const char* name)
    {
        dstring redo, undo;
        TavikKinds_Find(kind)->OnCreate(name, iface, &redo, &undo, 5, 6);
        // The redo is committed before mapping so the new window exists for Find and has an editor
        // handle. OnAutoMap is skipped when no handle is found.
        Editor_CommitAction(&Editor_Document, "Create Object", &redo, nullptr);
        WINDOW* made = Find(name);
        EditorWindowHandle* h = made ? Editor_GetHandle(made) : nullptr;
        EXPECT_NE(h, nullptr) << name;
        if (h) TavikKinds_Find(kind)->OnAutoMap(h);
        return made;
    }
    // Searches the object's variable list for an exact name match and returns null when there is
    // none.
    static VARIABLE* Param(WINDOW* w, const char* name)
    {
        for (VARIABLE* v = Object_Cast(w)->variables.first; v; v = v->next)
            if (v->name.Compare(name) == 0) return v;
        return nullptr;
    }
};

TEST_F(KindsTest, NamesAreCheckedCleanedUpTo66Characters)
{
    // Each case pairs a candidate with OnCheckName's answer. 66 characters pass and 67 fail.
    // Leading tab, comma and spaces and trailing spaces do not block a name. A leading digit, an
    // inner space or an empty name is refused, as are F's own symbols v and f.
    struct CASE {
        std::string name;
        int accepted;
    } cases[] = {
        {std::string(66, 'a'), 1},
        {std::string(67, 'a'), 0},
        {" level7", 1},
        {"\t, level7  ", 1},
        {"9lives", 0},
        {"two words", 0},
        {"", 0},
        {"v", 0}, // F's expression
        {"f", 0},
        {"m", 1}, // a custom MIDI name is no symbol
    };
    TavikObject* fader = TavikKinds_Find("Fader");
    WINDOW* f = Find("F");
    // Names are checked against F itself, so F's own symbols count as taken.
    for (const CASE& c : cases) EXPECT_EQ(fader->OnCheckName(c.name.c_str(), f), c.accepted) << "'" << c.name << "'";
    // The owner of the interface is the project: its child objects' names are taken.
    EXPECT_EQ(fader->OnCheckName("F", iface), 0);
    EXPECT_EQ(fader->OnCheckName("G", iface), 1);
    // With no owner, even a free name is refused.
    EXPECT_EQ(fader->OnCheckName("G", nullptr), 0);
}

TEST_F(KindsTest, ObjectsCreatedWhereNothingHoldsThemLandInANewInterfaceDefault)
{
    // On the canvas of a project with an interface, the shown interface takes it.
    EXPECT_EQ(Created("Knob", "k", host), "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<COPY>\n"
                                          "<WINDOW class=\"Knob\" text=\"k\" x=\"5\" y=\"6\" width=\"64\" "
                                          "height=\"64\" group=\"0\"/>\n</COPY>\n</WINDOW>\n");
    // Once the host has no children and the engine no current interface, the result nests the
    // other way: COPY wraps a new Default interface holding the object. The space is dropped from
    // the name, and Fader gets 60 by 120 where Knob got 64 by 64.
    Window_DestroyChildren(host);
    engine->currentInterface = nullptr;
    std::string created = Created("Fader", " My Fader", host);
    EXPECT_EQ(created,
              "<COPY>\n<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n"
              "<WINDOW class=\"Fader\" text=\"MyFader\" x=\"5\" y=\"6\" width=\"60\" height=\"120\" group=\"0\"/>\n"
              "</WINDOW>\n</COPY>\n");
    dstring redo;
    redo.Assign(created.c_str());
    // Committing that redo must really create the Default interface with the fader inside it.
    Editor_CommitAction(&Editor_Document, "Create Object", &redo, nullptr);
    WINDOW* made = Find("MyFader");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(Window_IsClass(Window_GetParent(made), INTERFACE_TAG));
    EXPECT_STREQ(Window_GetParent(made)->text.text, "Default");
}

TEST_F(KindsTest, ALockedContainerRefusesNewObjectsWithAnAlert)
{
    // Locking b1 is enough for creation in b2 to be refused, with the alert checked below.
    Object_Cast(Find("b1"))->objectFlags |= OBJECT_LOCKED;
    EXPECT_EQ(Created("Fader", "x", Find("b2")), "");
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, "Locked Container");
    EXPECT_EQ(alerts.back().message, "Unlock the container before adding objects.");
    // With the flag cleared again, the same creation goes through.
    Object_Cast(Find("b1"))->objectFlags &= ~u32(OBJECT_LOCKED);
    EXPECT_NE(Created("Fader", "x", Find("b2")), "");
}

TEST_F(KindsTest, DeletingAnObjectWithAliasesAsksFirstAndDecliningChangesNothing)
{
    // Two aliases with path F raise F's alias count to 2, which the warning text reports.
    Paste(R"(<WINDOW class="ALIAS" text="a1" x="0" y="0" width="80" height="200" path="F"/>
<WINDOW class="ALIAS" text="a2" x="0" y="0" width="80" height="200" path="F"/>
)");
    ASSERT_EQ(Object_Cast(Find("F"))->aliases.count, 2u);
    EditorWindowHandle* h = Editor_GetHandle(Find("F"));
    TavikObject* fader = TavikKinds_Find("Fader");
    dstring redo, undo;
    // Supplies the answer to the confirmation. Cancelling must leave both texts empty.
    alertAnswers = {ALERT_CANCEL};
    fader->OnDelete(h, &redo, &undo);
    EXPECT_EQ(redo.length + undo.length, 0u);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, "Warning");
    EXPECT_EQ(alerts.back().message,
              "Object \"F\" has 2 aliases. Deleting will delete all its aliases. Are you sure ?");
    EXPECT_EQ(alerts.back().buttons, u32(ALERT_OK | ALERT_CANCEL));
    alertAnswers = {ALERT_OK};
    // The same buffers are reused. They are still empty after the cancelled attempt, so the redo
    // now holds only the DELETE of F.
    fader->OnDelete(h, &redo, &undo);
    EXPECT_NE(Str(&redo).find("<DELETE>\n<WINDOW class=\"Fader\" text=\"F\""), std::string::npos) << Str(&redo);
}

TEST_F(KindsTest, MenusOfferGroupUnlessEverySelectedWindowSharesTheFirstsGroup)
{
    Editor_ClearSelection();
    Paste("<WINDOW class=\"Fader\" text=\"G\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>\n");
    WINDOW *f = Find("F"), *b1 = Find("b1"), *d = Find("G");
    // 24 entries is the buffer size shared by every menu builder called below.
    EDITOR_MENU_ENTRY e[24];
    SelectOnly({f});
    EXPECT_EQ(Texts(e, TavikKinds_ObjectMenu(f, e)),
              (std::vector<std::string>{"Copy", "Cut", "Paste", "Delete", "Duplicate", "-", "Import", "Export", "-",
                                        "Create Alias", "-", "Bring to Front", "Send to Back"}));
    SelectOnly({b1});
    std::vector<std::string> container = Texts(e, TavikKinds_ContainerMenu(b1, e));
    EXPECT_EQ(std::vector<std::string>(container.end() - 2, container.end()),
              (std::vector<std::string>{"-", "Make tabbed"}));
    // Each case sets the groups of F, b1 and G. UnGroup is offered only when all three share the
    // first's group and that group is nonzero. So 0,0,0 still offers Group, and 5,6,5 offers Group
    // because b1 differs.
    struct CASE {
        u32 groups[3];
        const char* offered;
    } cases[] = {{{5, 5, 0}, "Group"}, {{5, 5, 5}, "UnGroup"}, {{0, 0, 0}, "Group"}, {{5, 6, 5}, "Group"}};
    for (const CASE& c : cases) {
        f->group = c.groups[0];
        b1->group = c.groups[1];
        d->group = c.groups[2];
        SelectOnly({f, b1, d});
        ASSERT_EQ(Editor_Document.selectionCount, 3u);
        std::vector<std::string> texts = Texts(e, TavikKinds_ObjectMenu(f, e));
        // Index 6 holds the Group/UnGroup item for this three-window selection, after the
        // clipboard block and a separator. Create Alias does not appear for it.
        EXPECT_EQ(texts[6], c.offered) << c.groups[0] << c.groups[1] << c.groups[2];
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Create Alias"), 0);
    }
    EXPECT_EQ(Texts(e, TavikKinds_InterfaceMenu(e)),
              (std::vector<std::string>{"Copy", "Cut", "Paste", "Delete", "Duplicate", "-", "Import", "Export"}));
    SelectOnly({f});
    std::vector<std::string> tab = Texts(e, TavikKinds_TabMenu(e));
    // Only the tail of the tab menu is checked: the ordering items, a separator, then Add tab and
    // Untab.
    EXPECT_EQ(std::vector<std::string>(tab.end() - 7, tab.end()),
              (std::vector<std::string>{"Bring to Front", "Bring Up", "Bring Down", "Send to Back", "-", "Add tab",
                                        "Untab"}));
}

TEST_F(KindsTest, GestureIsListedButNeverOffered)
{
    // Gesture must be hidden, be the last kind in the document's list and appear in no category.
    // Counting table entries with a group of 0 or more must give one fewer than
    // TAVIK_CONTROL_KINDS.
    EditorObject* gesture = EditorObject_FindByClass("Gesture");
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gesture->hidden, 1);
    EXPECT_EQ(Editor_Document.kinds.last, gesture);
    for (auto& [group, kinds] : Editor_Document.kindsByCategory)
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), gesture), 0) << group;
    int offered = 0;
    for (const TAVIK_KIND_ENTRY& k : TavikKinds_Table) offered += k.group >= 0;
    EXPECT_EQ(offered, TAVIK_CONTROL_KINDS - 1);
}

TEST_F(KindsTest, AutoMapTakesTheFirstFreeRunOfEveryParameter)
{
    // taken gives the first status, last status, first number and last number held by fader T's x.
    // In the first case T holds 0-1, so the three sliders get 2-4. In the second, only 126 and 127
    // are free, too few for three, so the run starts at 0 on the next status. An automap status of
    // 0xB3 maps as 0xB0.
    struct CASE {
        const char* taken; // the MIDI message of the fader T's x, taking values
        u32 status;
        u32 firstStatus, first, last; // of the new MultiSlider's x; 0 status: unmapped
    } cases[] = {
        {"0x90,0x90,0,1", 0x90, 0x90, 2, 4},
        {"0x90,0x90,0,125", 0x90, 0x91, 0, 2}, // 126 and 127 are left: the run moves on
        {"0xB0,0xB0,0,1", 0xB3, 0xB0, 2, 4},   // only the type counts
        {"0x90,0x90,0,1", 0xC0, 0, 0, 0},      // program change maps nothing
    };
    int n = 0;
    for (const CASE& c : cases) {
        std::string name = "M" + std::to_string(n++);
        Paste("<WINDOW class=\"Fader\" text=\"T" + name +
              "\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"><PARAM name=\"x\" " + "midi_target=\"0\" midi_message=\"" +
              c.taken + "\"/></WINDOW>\n");
        // History is cleared after the fader paste so UndoCount sees only the MultiSlider's
        // creation and its mapping.
        Undo_Clear(&Editor_Document.history, 0);
        // automap[0] switches mapping on, [1] is the target mapped parameters get (3, checked
        // below), and [2] the status to map with.
        engine->automap[0] = 1;
        engine->automap[1] = 3;
        engine->automap[2] = c.status;
        std::string xml = "<WINDOW class=\"MultiSlider\" text=\"" + name +
                          "\" x=\"0\" y=\"0\" width=\"40\" "
                          "height=\"80\" nbr=\"3\"/>";
        // The palette's creation with the three sliders set by the kind's size.
        Paste(xml, "Create Object");
        WINDOW* made = Find(name);
        ASSERT_NE(made, nullptr);
        VARIABLE* x = Param(made, "x");
        // A capacity of 3 follows nbr="3": one value per slider, so x needs a run of three numbers
        // and z starts right after it.
        ASSERT_EQ(x->symbol.capacity, 3u);
        i32 before = x->midi.target;
        TavikKinds_Find("MultiSlider")->OnAutoMap(Editor_GetHandle(made));
        x = Param(made, "x");
        // Program change maps nothing. The single history entry is the creation, and x keeps its
        // previous target.
        if (!c.firstStatus) {
            EXPECT_EQ(UndoCount(), 1u);
            EXPECT_EQ(x->midi.target, before);
        } else {
            EXPECT_EQ(UndoCount(), 1u) << "one entry for the object and its mapping";
            EXPECT_EQ(x->midi.target, 3);
            EXPECT_EQ(x->midi.firstStatus, c.firstStatus);
            EXPECT_EQ(x->midi.lastStatus, c.firstStatus);
            EXPECT_EQ(x->midi.firstNumber, c.first);
            EXPECT_EQ(x->midi.lastNumber, c.last);
            // The second parameter follows the first.
            VARIABLE* z = Param(made, "z");
            EXPECT_EQ(z->midi.firstNumber, c.last + 1);
        }
        // One Undo removes both the object and its mapping, so the mapping is folded into the
        // creation's history entry.
        ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
        EXPECT_EQ(Find(name), nullptr) << "one Undo removes the object and its mapping";
    }
}

TEST_F(KindsTest, AutoMapLeavesParametersWithoutValuesOrWhenOff)
{
    Paste("<WINDOW class=\"MultiSlider\" text=\"S\" x=\"0\" y=\"0\" width=\"40\" height=\"80\" nbr=\"3\"/>");
    Undo_Clear(&Editor_Document.history, 0);
    WINDOW* s = Find("S");
    // With automap[0] at 0, OnAutoMap records nothing at all.
    engine->automap[0] = 0;
    engine->automap[2] = 0x90;
    TavikKinds_Find("MultiSlider")->OnAutoMap(Editor_GetHandle(s));
    EXPECT_EQ(UndoCount(), 0u);
    engine->automap[0] = 1;
    VARIABLE* x = Param(s, "x");
    u32 kept = x->symbol.capacity;
    i32 before = x->midi.target;
    // With x's capacity set to 0, x is left unmapped and claims no numbers, so z takes 0-2. The
    // capacity is restored before the checks.
    x->symbol.capacity = 0;
    TavikKinds_Find("MultiSlider")->OnAutoMap(Editor_GetHandle(s));
    x->symbol.capacity = kept;
    EXPECT_EQ(Param(s, "x")->midi.target, before);
    EXPECT_EQ(Param(s, "z")->midi.firstNumber, 0);
    EXPECT_EQ(Param(s, "z")->midi.lastNumber, 2);
}

} // namespace

namespace {

TEST_F(KindsTest, AResourceIsDeletedByItsQuotedName)
{
    // The name holds a quote and a backslash. The DELETE tag escapes each with a backslash, and
    // the undo holds a RESOURCE element to bring it back.
    ProjectResource resource;
    resource.name.Assign("a\"b\\c");
    dstring redo, undo;
    Tavik_ResourceKind.OnDelete(&resource, &redo, &undo);
    EXPECT_EQ(Str(&redo), "<DELETE><RESOURCE name=\"a\\\"b\\\\c\"/></DELETE>");
    EXPECT_NE(Str(&undo).find("<RESOURCE"), std::string::npos) << Str(&undo);
    // Selecting stores the resource in Mapping_Selection, and deselecting clears it back to null.
    Tavik_ResourceKind.OnSelect(&resource, 1);
    EXPECT_EQ(Mapping_Selection.resource, &resource);
    Tavik_ResourceKind.OnDeselect();
    EXPECT_EQ(Mapping_Selection.resource, nullptr);
}

} // namespace
