/*
 * Tests how objects and interface pages get unique names and what depends on those names, all on a
 * shared runtime fixture. Texts are cleaned into identifiers, and a numeric suffix is raised until
 * a free candidate fits the length rules for objects, tabs or resources. Renames rebuild default
 * OSC addresses, and interfaces keep a natural name order and hand on the shown page when one is
 * destroyed. Tree walks, script references to destroyed objects, and the choice of a window to
 * hold a new object are also checked.
 */
#include <string>

#include "foundation/error.h"
#include "tests/runtime/runtime_fixture.h"

class ObjectNameTest : public RuntimeTest {};

TEST_F(ObjectNameTest, FirstObjectMakesADefaultInterface)
{
    // No interface exists yet, so creating the object also makes a page titled Default and makes
    // it current.
    OBJECT* a = Create("TestObject", "Fader");
    ASSERT_NE(a, nullptr);
    WINDOW* page = a->owner;
    ASSERT_TRUE(Window_IsClass(page, INTERFACE_TAG));
    EXPECT_EQ(Str(&page->text), "Default");
    EXPECT_EQ(engine->currentInterface, page);
    // A second object reuses that page rather than making another, which is why the host ends with
    // a single child.
    OBJECT* b = Create("TestObject", "Fader");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->owner, page);
    EXPECT_EQ(host->count, 1u);
}

TEST_F(ObjectNameTest, UniqueNames)
{
    // A text without a letter or digit names the empty name, then names an
    // identifier keeps ("_2", not "2"); a suffix past 32 bits counts on
    // without a sign.
    struct CASE {
        const char* text;
        const char* name;
    } cases[] = {{"Fader", "Fader"},
                 {"Fader", "Fader2"},
                 {"Fader", "Fader3"},
                 {"Pad9", "Pad9"},
                 {"Pad9", "Pad10"},
                 {"9 lives", "_9lives"},
                 {"a b-c", "abc"},
                 {"!", ""},
                 {"?", "_2"},
                 {"\xC3\xA9", "_3"},
                 {"A2147483647", "A2147483647"},
                 {"A2147483647", "A2147483648"}};
    // Rows run in order against one fixture, so each expected name depends on the rows before it:
    // the second "Fader" finds "Fader" taken, and "Pad9" has its trailing 9 raised to 10 rather
    // than gaining a new suffix. In "9 lives" and "a b-c", blanks and punctuation are dropped, and
    // a leading digit gets an underscore.
    for (const CASE& c : cases) {
        OBJECT* o = Create("TestObject", c.text);
        ASSERT_NE(o, nullptr) << c.text;
        EXPECT_EQ(Str(&o->scope), c.name);
        // One cleaned name is stored three ways, as scope name, window text and symbol, and the
        // text read back through MSG_GETTEXT must match as well.
        EXPECT_EQ(Str(&o->text), c.name);
        EXPECT_EQ(Str(&o->symbol), c.name);
        // The 68-byte buffer fits the 67-character limit on object names.
        cstring<68> got;
        Window_SendMessage(o, MSG_GETTEXT, long(&got), 0, 0);
        EXPECT_EQ(Str(&got), c.name);
    }
}

TEST_F(ObjectNameTest, SymbolAndChildScopeNamesAreTaken)
{
    // A project variable named Knob takes the name from objects.
    ASSERT_NE(Object_CreateVariable(rootObject, "Knob", 1, VARIABLE_RUNTIME, 1), nullptr);
    // The variable already owns the symbol Knob in the root scope, so the object gets the next
    // candidate, Knob2.
    OBJECT* knob = Create("TestObject", "Knob");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(Str(&knob->scope), "Knob2");
    // A script may not take an object's name either.
    EXPECT_EQ(Object_AddScript(rootObject, "Knob2()"), nullptr);
    EXPECT_FALSE(Object_CanDefineName(rootObject, "Knob2"));
    // The check on a header such as "Other(a)" only reports whether the name is free; it defines
    // nothing, so Other is still unknown afterwards.
    EXPECT_TRUE(Object_CanDefineName(rootObject, "Other(a)"));
    EXPECT_EQ(Scope_FindSymbol(&rootObject->scope, "Other"), nullptr);
}

TEST_F(ObjectNameTest, TheThousandAndFirstTakenCandidateFails)
{
    // N, N2 ... N1001 are all taken as symbols of the root.
    cstring<68> name;
    name.Assign("N");
    // i runs from 0 to 1000, so 1001 names are taken: N first, then N2 to N1001, because raising a
    // name without digits appends 2.
    for (int i = 0; i <= 1000; i++) {
        ASSERT_NE(Object_CreateVariable(rootObject, name.text, 1, VARIABLE_RUNTIME, 1), nullptr);
        Object_IncrementNameSuffix(&name, 0);
    }
    // Clearing the error first makes the message checked below come from this Create.
    Sys_SetLastError(nullptr);
    // With every candidate from N to N1001 taken, the search stops instead of going on to N1002.
    EXPECT_EQ(Create("TestObject", "N"), nullptr);
    EXPECT_STREQ(Sys_GetLastError(), "Name already exist");
    // With the last candidate free again, it is the one taken.
    Variable_Free(rootObject->variables.last);
    OBJECT* o = Create("TestObject", "N");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Str(&o->scope), "N1001");
}

TEST_F(ObjectNameTest, IncrementNameSuffix)
{
    struct CASE {
        const char* name;
        // A nonzero blank puts a space before a suffix that is newly appended; an existing
        // trailing number is raised in place.
        int blank;
        const char* next;
    } cases[] = {{"abc12", 0, "abc13"},
                 {"9", 0, "10"},
                 {"", 0, "2"},
                 {"Page", 1, "Page 2"},
                 {"Page 2", 1, "Page 3"},
                 {"x", 0, "x2"},
                 {"A2147483647", 0, "A2147483648"},
                 {"A4294967295", 0, "A4294967296"}};
    // "9" grows to "10", the empty string gets "2", and values past 4294967295 keep counting, so
    // the suffix is not limited to 32 bits.
    for (const CASE& c : cases) {
        cstring<68> s;
        s.Assign(c.name);
        Object_IncrementNameSuffix(&s, c.blank);
        EXPECT_EQ(Str(&s), c.next) << c.name;
    }
    // At the capacity the number ends at the capacity, overwriting the end.
    cstring<8> full;
    // cstring<8> holds 7 characters and "abcdef10" would need 8, so the new number is written to
    // end at the last position and overwrites the f.
    full.Assign("abcdef9");
    Object_IncrementNameSuffix(&full, 0);
    EXPECT_EQ(Str(&full), "abcde10");
}

TEST_F(ObjectNameTest, NextFreeNameIsOneTheReaderGivesBack)
{
    // Objects: an identifier of 67 characters; tabs: 63 characters, a blank
    // before a new suffix; resources: 63 characters.
    const OBJECT_NAME_RULES tab = {63, true, false}, resource = {63, false, false};
    const std::string nines61(61, '9'), nines62(62, '9');
    struct CASE {
        std::string name;
        const OBJECT_NAME_RULES* rules;
        std::string next;
    } cases[] = {
        {"", &OBJECT_NAME_RULES_OBJECT, "_2"},
        {"_2", &OBJECT_NAME_RULES_OBJECT, "_3"},
        {"x009", &OBJECT_NAME_RULES_OBJECT, "x10"},
        {"A4294967295", &OBJECT_NAME_RULES_OBJECT, "A4294967296"},
        {"C" + std::string(66, '9'), &OBJECT_NAME_RULES_OBJECT, "C1" + std::string(65, '0')},
        {"Cab" + std::string(64, 'c'), &OBJECT_NAME_RULES_OBJECT, "Cab" + std::string(63, 'c') + "2"},
        {"", &tab, "2"},
        {"Page", &tab, "Page 2"},
        {"Page 9", &tab, "Page 10"},
        {"T " + nines61, &tab, "T1" + std::string(61, '0')},
        {"Tab " + std::string(59, 'x'), &tab, "Tab " + std::string(57, 'x') + " 2"},
        {"R" + nines62, &resource, "R1" + std::string(61, '0')},
        {"Rab" + std::string(60, '9'), &resource, "Ra1" + std::string(60, '0')},
        {"99", &resource, "100"},
    };
    // "x009" becomes "x10", dropping the leading zeros. "Cab" plus 64 c's already has 67
    // characters, so appending 2 drops one c. For "T " plus 61 nines, the successor needs 62
    // digits and is written over the blank, keeping the total at 63. For "Rab" plus 60 nines, the
    // 61 digits overwrite the b.
    for (const CASE& c : cases) {
        cstring<256> s;
        s.Assign(c.name.c_str());
        Object_NextFreeName(&s, c.rules);
        EXPECT_EQ(Str(&s), c.next) << c.name;
    }
    // Without a maximum the string's own length is the limit.
    const OBJECT_NAME_RULES own = {0, false, false};
    cstring<8> full;
    full.Assign("abcdef9");
    Object_NextFreeName(&full, &own);
    EXPECT_EQ(Str(&full), "abcde10");
}

TEST_F(ObjectNameTest, RenameRebuildsDefaultAddressesOfTheProject)
{
    OBJECT* box = Create("TestContainer", "Box");
    ASSERT_NE(box, nullptr);
    TESTOBJECT* inner = CreateTest("Inner", box);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->owner, box);
    // The parameter's default OSC address is built from the path of owner names and its own name.
    EXPECT_EQ(Str(&inner->x.oscAddress), "/Box/Inner/x");
    VARIABLE* custom = Object_CreateVariable(inner, "c", 1, VARIABLE_RUNTIME | VARIABLE_CUSTOM_OSC, 1);
    ASSERT_NE(custom, nullptr);
    Variable_SetOscAddress(custom, "/mine");
    // Renaming the container rewrites the default addresses down its subtree, while the variable
    // flagged VARIABLE_CUSTOM_OSC keeps the address set by hand.
    Window_SetText(box, "Crate");
    EXPECT_EQ(Str(&box->scope), "Crate");
    EXPECT_EQ(Str(&inner->x.oscAddress), "/Crate/Inner/x");
    EXPECT_EQ(Str(&custom->oscAddress), "/mine");
    // A refused rename leaves name and window text as they were.
    OBJECT* other = Create("TestContainer", "Other");
    // Renaming follows the same uniqueness rule as creation, so a taken Crate becomes Crate2.
    Window_SetText(other, "Crate");
    EXPECT_EQ(Str(&other->scope), "Crate2");
    Window_SetText(other, "");
    EXPECT_EQ(Str(&other->text), "Crate2");
}

// Interfaces without a name: the second one's number is a name that reads
// back as itself (a reader skips leading blanks).
TEST_F(ObjectNameTest, InterfacesWithoutANameReadBackWithTheirNames)
{
    // Window_Create with the interface class on the host makes a page directly, without an object.
    auto make = [&](const std::string& text) {
        return Window_Create("VONDINTERFACE", text.c_str(), host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 0, 0, 0));
    };
    std::vector<std::string> names;
    for (int i = 0; i < 3; i++) {
        WINDOW* w = make("");
        ASSERT_NE(w, nullptr);
        names.push_back(Str(&w->text));
    }
    // The first nameless page keeps the empty name; later ones step the way the tab rule steps "",
    // to "2" and then "3".
    EXPECT_EQ(names, (std::vector<std::string>{"", "2", "3"}));
    Window_DestroyChildren(host);
    // Recreating pages from the saved names must give each one back unchanged, since none of them
    // collides now.
    for (const std::string& name : names) {
        WINDOW* w = make(name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Str(&w->text), name);
    }
}

TEST_F(ObjectNameTest, InterfaceNames)
{
    WINDOW* a = Window_Create("VONDINTERFACE", "Page", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 0, 0, 0));
    // Surrounding blanks are trimmed, so this asks for Page again and gets Page 2.
    WINDOW* b = Window_Create("VONDINTERFACE", "  Page ", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 0, 0, 0));
    WINDOW* c = Window_Create("VONDINTERFACE", "Other", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 0, 0, 0));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Str(&a->text), "Page");
    EXPECT_EQ(Str(&b->text), "Page 2");
    // Interfaces span the full page width whatever layout is passed in.
    EXPECT_EQ(a->rect.width, 1000);
    Window_SetText(c, "Page");
    EXPECT_EQ(Str(&c->text), "Page 3");
    // Natural order: Page 9 before Page 10.
    Window_SetText(a, "Page 10");
    Window_SetText(b, "Page 9");
    std::vector<std::string> order;
    // The host's children stay sorted by name, with numbers compared by value, so renames reorder
    // the list.
    for (WINDOW* w = host->first; w; w = w->next) order.push_back(Str(&w->text));
    EXPECT_EQ(order, (std::vector<std::string>{"Page 3", "Page 9", "Page 10"}));
    EXPECT_EQ(Engine_FindInterface(engine, host, "Page 9", nullptr), b);
    // Index 2 is the third page in that order; an index of -4 resolves to the first.
    EXPECT_EQ(Engine_GetInterfaceAt(engine, host, 2), a);
    EXPECT_EQ(Engine_GetInterfaceAt(engine, host, -4), c);
    // Destroying the shown one shows the next; the last one leaves none.
    EXPECT_EQ(engine->currentInterface, a);
    Window_Destroy(a);
    EXPECT_EQ(engine->currentInterface, b);
    Window_Destroy(b);
    EXPECT_EQ(engine->currentInterface, c);
    Window_Destroy(c);
    EXPECT_EQ(engine->currentInterface, nullptr);
}

TEST_F(ObjectNameTest, TreeWalkVisitsChildrenFirst)
{
    OBJECT* box = Create("TestContainer", "Box");
    OBJECT* a = Create("TestObject", "A", box);
    OBJECT* b = Create("TestObject", "B", box);
    OBJECT* c = Create("TestObject", "C");
    ASSERT_TRUE(box && a && b && c);
    std::vector<std::string> seen;
    // Each container's children come before it, and the root, whose scope name is empty, comes
    // last.
    Object_ForEachInTree(
        rootObject,
        [](OBJECT* o, void* arg) { static_cast<std::vector<std::string>*>(arg)->push_back(Str(&o->scope)); }, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "Box", "C", ""}));
}

TEST_F(ObjectNameTest, ReferencesFormatAsNameThenNil)
{
    OBJECT* o = Create("TestObject", "Target");
    ASSERT_NE(o, nullptr);
    SCRIPT_VALUE v;
    Parser_InitValue(&v);
    // The value refers to the object's scope; the copy below is taken while the object is still
    // alive.
    Scope_MakeReferenceValue(Tavik_ScopeParserType(), &v, &o->scope);
    SCRIPT_VALUE copy;
    Parser_InitValue(&copy);
    Parser_CopyValue(&copy, &v);
    dstring text;
    Parser_FormatValues(&copy, 1, &text, 10);
    EXPECT_EQ(Str(&text), "Target");
    EXPECT_EQ(Object_ScopeFromValue(Tavik_ScopeParserType(), &v), &o->scope);
    // Destroying the object voids the original and the copy: the copy formats as nil and the
    // original no longer resolves to a scope.
    Window_Destroy(o);
    text.Clear();
    Parser_FormatValues(&copy, 1, &text, 10);
    EXPECT_EQ(Str(&text), "nil");
    EXPECT_EQ(Object_ScopeFromValue(Tavik_ScopeParserType(), &v), nullptr);
    Parser_ResetValue(&v);
    Parser_ResetValue(&copy);
}

// A container that shows tabs hands new objects to its first visible tab; an
// object whose parent holds nothing goes up to the nearest holder.
TEST_F(ObjectNameTest, HolderSelection)
{
    OBJECT* box = Create("TestContainer", "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Object_CanHoldChildren(box));
    // As a meta object the container stops holding children directly, and its tabs hold them
    // instead.
    Window_SetMeta(box, 1);
    EXPECT_TRUE(Object_IsMetaObject(box));
    EXPECT_FALSE(Object_CanHoldChildren(box));
    WINDOW* hidden = Window_Create("TestTab", "T1", box, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    WINDOW* shown = Window_Create("TestTab", "T2", box, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    ASSERT_TRUE(hidden && shown);
    // Hiding T1 leaves T2 as the first visible tab, so T2 receives the new object.
    Window_Show(hidden, 0, 0);
    OBJECT* inTab = Create("TestObject", "A", box);
    ASSERT_NE(inTab, nullptr);
    EXPECT_EQ(inTab->owner, shown);
    // The owner is the container: the name lives in its scope.
    EXPECT_EQ(Scope_Parent(&inTab->scope), &box->scope);
    EXPECT_EQ(Object_FindOwner(inTab), inTab);
    EXPECT_EQ(Object_FindOwner(shown), box);
    // A plain object cannot hold children: the new one goes to its page.
    OBJECT* leaf = Create("TestObject", "Leaf");
    // Leaf cannot hold children, so Next is placed on Leaf's owning page.
    OBJECT* next = Create("TestObject", "Next", leaf);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->owner, leaf->owner);
    EXPECT_EQ(Object_FindEngine(next), engine);
    // Interfaces keep covering the page.
    WINDOW* page = leaf->owner;
    // The layout request is overridden, and the page keeps x at 0 and width at 1000.
    Window_SetLayout(page, 5, 5, 10, 10, 0);
    EXPECT_EQ(page->rect.x, 0);
    EXPECT_EQ(page->rect.width, 1000);
    Engine_ShowInterface(engine, page);
    EXPECT_EQ(Parser_ToInt(&engine->currentInterfaceValue), 0);
}
