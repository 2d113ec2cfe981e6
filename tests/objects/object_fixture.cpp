/*
 * Builds the shared set-up for object tests on top of the runtime fixture: resources, lookup
 * tables, a cursor pool, a host interface window and four registered object classes. FromXml reads
 * one WINDOW element into that interface and finds the new object by comparing the interface's
 * last child before and after the read. Down records each cursor it acquires in down, so Up, Clear
 * and TearDown can release whatever is still held. Frame imitates an engine frame over the
 * interface's direct children, and Incoming imitates an outside value arriving.
 */
#include "tests/objects/object_fixture.h"

#include "foundation/math_tables.h"
#include "objects/custom_button.h"
#include "objects/fader.h"
#include "objects/knob.h"
#include "objects/physics.h"
#include "objects/range.h"
#include "render/resources/sources.h"
#include "tests/support/test_fonts.h"

void ObjectTest::SetUp()
{
    RuntimeTest::SetUp();
    // Resource_Manager outlives a single test, so this function-local flag adds the directory
    // handler and the fonts path once per process rather than at every SetUp.
    static bool sources = false;
    if (!sources) {
        sources = true;
        Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
        Resource_AddSourcePath(&Resource_Manager, TestFonts_ResourcesPath());
    }
    Math_BuildRecipTable();
    Math_BuildTrigTables();
    Physics_BuildTables();
    Cursor_CreatePool();
    // The interface objects are read into (made first, as a project has one).
    WINDOWLAYOUT layout = Window_MakeLayout(0, 0, 1000, 800, 0);
    // A failing ASSERT_NE returns from SetUp at once, so the class registrations below are skipped
    // when the interface cannot be made.
    iface = Window_Create("VONDINTERFACE", "Default", host, 0, WINDOW_INIT(), layout);
    ASSERT_NE(iface, nullptr);
    Fader_Register(engine);
    Knob_Register(engine);
    CustomButton_Register(engine);
    Range_Register(engine);
}

void ObjectTest::TearDown()
{
    // Held cursors are released before the runtime is torn down, and the pool itself is destroyed
    // last.
    for (CURSOR* c : down) Cursor_Release(c);
    down.clear();
    RuntimeTest::TearDown();
    Cursor_DestroyPool();
}

OBJECT* ObjectTest::FromXml(const std::string& className, const std::string& attributes, int x, int y, int w, int h)
{
    // For a Fader at 10,10 sized 80 x 220, this gives a WINDOW element with class, x, y, width and
    // height set and the attributes text pasted in unchanged, so that text must already be valid,
    // escaped XML attributes.
    std::string text = "<WINDOW class=\"" + className + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                       "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" " + attributes +
                       "></WINDOW>";
    WINDOW* parent = Parent();
    WINDOW* last = parent ? parent->last : nullptr;
    if (!Read(text)) return nullptr;
    parent = Parent();
    // A read that succeeds but adds no child leaves last unchanged, and that case is treated as a
    // refusal.
    if (!parent || parent->last == last) return nullptr;
    WINDOW* made = parent->last;
    Window_UpdateScreenTransform(made);
    return Object_Cast(made);
}

CURSOR* ObjectTest::Down(int x, int y)
{
    CURSOR* c = Cursor_Acquire(x, y, CURSOR_LEFT, 1);
    if (c) down.push_back(c);
    return c;
}

void ObjectTest::Move(CURSOR* cursor, int x, int y) { Cursor_MoveTo(cursor, x, y); }

void ObjectTest::Up(CURSOR* cursor)
{
    Cursor_SetButtons(cursor, 0);
    Cursor_Release(cursor);
    std::erase(down, cursor);
}

WINDOW* ObjectTest::Parent() { return iface; }

void ObjectTest::Frame(int count)
{
    WINDOW* parent = Parent();
    if (!parent) return;
    for (int n = 0; n < count; n++) {
        for (WINDOW* w = parent->first; w; w = w->next) {
            OBJECT* o = Object_Cast(w);
            if (!o) continue;
            if (o->tickProc) o->tickProc(o);
            // The flag is cleared after the tick and before the variables are evaluated, so a
            // value marked as coming from outside is seen by exactly one tick.
            o->objectFlags &= ~OBJECT_PARAM_FROM_OUTSIDE;
            for (VARIABLE* v = o->variables.first; v; v = v->next) Variable_Evaluate(v);
        }
    }
}

int ObjectTest::Incoming(OBJECT* object, VARIABLE* variable, float value)
{
    if (object->objectFlags & OBJECT_IGNORE_PARAM_VALUES) return 0;
    // For example, 1.3 becomes 1 and -0.2 becomes 0; only element 0 is written.
    if (!(variable->flags & VARIABLE_UNLIMITED)) value = value < 0 ? 0 : value > 1 ? 1 : value;
    static_cast<float*>(variable->values)[0] = value;
    object->objectFlags |= OBJECT_PARAM_FROM_OUTSIDE;
    return 1;
}

std::string ObjectTest::Attributes(OBJECT* object)
{
    dstring out;
    Window_SendMessage(object, MSG_XML_WRITE, long(&out), 0, 0);
    return Str(&out);
}

float ObjectTest::Value(VARIABLE* variable, int i) { return static_cast<float*>(variable->values)[i]; }

void ObjectTest::Clear()
{
    for (CURSOR* c : down) Cursor_Release(c);
    down.clear();
    if (WINDOW* parent = Parent()) Window_DestroyChildren(parent);
}

std::string ObjectTest::WindowXml(OBJECT* object)
{
    dstring out;
    Window_WriteXml(object, &out, WINDOW_XML_ALL, 0, 0);
    return Str(&out);
}
