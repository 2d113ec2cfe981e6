/*
 * Defines the window classes the runtime tests use (TestObject, TestContainer and TestTab) and the
 * RuntimeTest fixture. TestClasses_Register fills in the prototypes and registers them once per
 * process. SetUp then builds a fresh engine for each test, with a host window that carries the
 * engine pointer and a root object. Create, Read, Elements and Tree create windows, read XML into
 * the current interface or the host, and write it back for comparison.
 */
#include <new>

#include "foundation/mem.h"
#include "render/resources/resource_manager.h"
#include "script/mathlib.h"
#include "tests/runtime/runtime_fixture.h"
#include "windows/window_xml.h"

TESTOBJECT TestObject_Prototype;
static TESTCONTAINER TestContainer_Prototype;
static WINDOW TestTab_Prototype;

// Name, label and argument text shared by the onPressed hook of every TestObject. They are filled
// once at registration and read by each hook.
static cstring<32> HookName, HookLabel, HookArgs;

// Create attaches the object to its parent and fails with 0 if that fails. XML read applies the
// common attributes and then goes on to Object_Message, while XML write stops after the common
// attributes. Change ends are counted. Mouse messages are logged as text plus the cursor in a; for
// example a move with b=5 and c=7 logs "move 5,7".
static long TestObject_Message(WINDOW* window, int message, long a, long b, long c)
{
    TESTOBJECT* self = static_cast<TESTOBJECT*>(window);
    switch (message) {
    case MSG_CREATE:
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        return Object_NotifyChanged(self, message, a, b, c);
    // break, not return, so Object_Message also handles the read.
    case MSG_XML_READ: Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1); break;
    case MSG_XML_WRITE: Object_WriteCommonXml(self, reinterpret_cast<string*>(a)); return 1;
    case MSG_CHANGE_END: self->changeEnds++; return 1;
    case MSG_LBUTTONDOWN:
    case MSG_MOUSEMOVE:
    case MSG_LBUTTONUP: {
        const char* kind = message == MSG_LBUTTONDOWN ? "down " : message == MSG_MOUSEMOVE ? "move " : "up ";
        self->touches.push_back(kind + std::to_string(b) + "," + std::to_string(c));
        self->cursors.push_back(reinterpret_cast<CURSOR*>(a));
        return 1;
    }
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

// The object is built in a block from the window budget, so creation fails with nullptr when the
// budget is used up. It gets built-in variables x (1 value) and wide (2 values, unlimited) and its
// onPressed hook. If either variable cannot be defined, the half-built object is deleted.
static WINDOW* TestObject_New()
{
    void* block = Budget_AllocWindow(sizeof(TESTOBJECT));
    if (!block) return nullptr;
    TESTOBJECT* o = ::new (block) TESTOBJECT();
    o->Message = TestObject_Message;
    o->New = TestObject_New;
    // VARIABLE_UNLIMITED is what lets wide keep 1.7 in VariableTest while x is clamped to 1.0.
    if (!Object_DefineVariable(o, &o->x, "x", 1, VARIABLE_BUILTIN, 0) ||
        !Object_DefineVariable(o, &o->wide, "wide", 2, VARIABLE_BUILTIN | VARIABLE_UNLIMITED, 0)) {
        delete o;
        return nullptr;
    }
    o->pressed = Object_AddScriptHook(&o->hooks, &HookName, &HookLabel, &HookArgs);
    return o;
}

// Like TestObject, except that on create the container turns on automatic ids for its children.
static long TestContainer_Message(WINDOW* window, int message, long a, long b, long c)
{
    OBJECT* self = static_cast<OBJECT*>(window);
    if (message == MSG_CREATE) {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        Window_SetAutoId(self, 1);
        return Object_NotifyChanged(self, message, a, b, c);
    }
    // The read falls through to Object_Message after the common attributes, while the write
    // returns at once.
    if (message == MSG_XML_READ) Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1);
    if (message == MSG_XML_WRITE) {
        Object_WriteCommonXml(self, reinterpret_cast<string*>(a));
        return 1;
    }
    return Object_Message(window, message, a, b, c);
}

static WINDOW* TestContainer_New()
{
    void* block = Budget_AllocWindow(sizeof(TESTCONTAINER));
    if (!block) return nullptr;
    TESTCONTAINER* o = ::new (block) TESTCONTAINER();
    o->Message = TestContainer_Message;
    o->New = TestContainer_New;
    return o;
}

// A plain window class that accepts creation and returns 0 for every other message.
static long TestTab_Message(WINDOW*, int message, long, long, long) { return message == MSG_CREATE ? 1 : 0; }
static WINDOW* TestTab_New()
{
    WINDOW* w = Window_NewPlain();
    if (w) w->Message = TestTab_Message;
    return w;
}

// The static guard makes registration a one-time step per process, because the prototypes and hook
// texts are process-wide.
void TestClasses_Register()
{
    static bool done = false;
    if (done) return;
    done = true;
    Object_StaticInit();
    HookName.Assign("onPressed");
    HookLabel.Assign("On Pad pressed");
    HookArgs.Assign("indices");
    TestObject_Prototype.text.Assign("TestObject");
    TestObject_Prototype.New = TestObject_New;
    TestObject_Prototype.Message = TestObject_Message;
    Object_CreateAttributeList(&TestObject_Prototype);
    Object_AddStringAttribute(&TestObject_Prototype, "label", &TestObject_Prototype.label, 0);
    Object_AddIntAttribute(&TestObject_Prototype, "steps", TestObject_Prototype.steps, 0, 10, 2, 0);
    Object_AddFloatAttribute(&TestObject_Prototype, "weights", TestObject_Prototype.weights, 2, 0, -1.0f, 1.0f);
    Object_AddCommonAttributes(&TestObject_Prototype, 1, 1, 1);
    TestContainer_Prototype.text.Assign("TestContainer");
    TestContainer_Prototype.New = TestContainer_New;
    TestContainer_Prototype.Message = TestContainer_Message;
    TestTab_Prototype.text.Assign("TestTab");
    TestTab_Prototype.New = TestTab_New;
    TestTab_Prototype.Message = TestTab_Message;
    // Registration order of an engine start: interface, object, alias, then the classes.
    Window_RegisterClass(&Interface_Prototype, INTERFACE_TAG);
    Window_RegisterClass(&Object_Prototype, OBJECT_TAG);
    Window_RegisterClass(&Alias_Prototype, ALIAS_TAG);
    Window_RegisterClass(&TestObject_Prototype, OBJECT_TAG);
    Window_RegisterClass(&TestContainer_Prototype, OBJECT_TAG);
    Window_RegisterClass(&TestTab_Prototype, TAB_TAG);
}

// The engine is malloc'd and then constructed in place, and TearDown destructs and frees it in the
// same way. Its budget is set to 0x8000000, the value that budget-limiting tests restore after
// lowering it. The host is a 1000x800 window whose TAVIK property holds the engine pointer.
void RuntimeTest::SetUp()
{
    WindowTest::SetUp();
    TestClasses_Register();
    engine = static_cast<ENGINE*>(malloc(sizeof(ENGINE)));
    Engine_Construct(engine);
    Engine_SetCurrent(engine);
    engine->budgetCapacity = 0x8000000;
    Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
    Parser_RegisterMathBuiltins(&engine->vm);
    host = Make(root, 0, 0, 1000, 800);
    cstring<16> name;
    name.Assign("TAVIK");
    PropertyList_Set(host, &name, u64(uintptr_t(engine)));
    engine->hostWindow = engine->dialogParent = host;
    engine->width = 1000;
    engine->height = 800;
    // What an engine start does for the root object.
    rootObject = new OBJECT();
    ASSERT_NE(rootObject, nullptr);
    rootObject->engine = engine;
    rootObject->objectFlags |= OBJECT_SEND;
    engine->rootObject = rootObject;
}

// Child windows are destroyed while the engine still exists. The root object is unhooked from the
// engine before it is deleted, and the engine is destructed last.
void RuntimeTest::TearDown()
{
    Window_DestroyChildren(root);
    engine->rootObject = nullptr;
    delete rootObject;
    Engine_Destruct(engine);
    free(engine);
    WindowTest::TearDown();
}

// With no parent given, the window goes under the host at 0,0 with size 100x40.
OBJECT* RuntimeTest::Create(const char* className, const char* text, WINDOW* parent)
{
    return static_cast<OBJECT*>(
        Window_Create(className, text, parent ? parent : host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 100, 40, 0)));
}

// The text is read into the current interface if there is one, otherwise into the host. Undo text
// is collected only when the caller asks for it.
int RuntimeTest::Read(const std::string& text, std::string* undo, u32 flags)
{
    dstring u;
    WINDOW* parent = engine->currentInterface ? engine->currentInterface : host;
    int r = Window_ReadXml(parent, text.c_str(), nullptr, nullptr, undo ? &u : nullptr, flags, 0, 0);
    if (undo) *undo = Str(&u);
    return r;
}

// Writes only the object's own tag content, by sending it MSG_XML_WRITE_TAG.
std::string RuntimeTest::Elements(OBJECT* object)
{
    dstring out;
    Window_SendMessage(object, MSG_XML_WRITE_TAG, long(&out), 0, 0);
    return Str(&out);
}

// Serialises every top-level window under the host with all XML options, giving a snapshot that
// before-and-after tests compare.
std::string RuntimeTest::Tree()
{
    dstring out;
    for (WINDOW* c = host->first; c; c = c->next) Window_WriteXml(c, &out, WINDOW_XML_ALL, 0, 0);
    return Str(&out);
}
