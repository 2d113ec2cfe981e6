/*
 * Holds the bodies of the EditorTest fixture, along with three test doubles: scripted modal steps,
 * an alert hook that records each alert and answers it from a queue, and a fake project tree whose
 * items live in the static treeItems map. SetUp builds on ObjectTest. It registers the Container,
 * Tab and Text classes, puts the engine in editor mode, resets the shared Editor_Document,
 * installs the doubles and links the test plug-in and the base kinds. TearDown undoes these steps
 * so the next test starts from the same state. The helpers read the project text as Save writes
 * it, paste markup, and find or select windows.
 */
#include "tests/editor/editor_fixture.h"

#include <gtest/gtest.h>

#include "editor/canvas.h"
#include "editor/edit_commit.h"
#include "editor/module_clipboard.h"
#include "editor/project_file.h"
#include "foundation/error.h"
#include "host/bundle_fonts.h"
#include "host/clipboard.h"
#include "host/panels.h"
#include "objects/container.h"
#include "objects/text_object.h"
#include "runtime/project_header.h"
#include "windows/modal.h"

std::vector<std::function<void(WINDOW*)>> EditorTest_ModalSteps;
size_t EditorTest_ModalStep = 0;

// A null modal is ignored. Each call runs at most one step and then advances the index, so a
// script of three steps takes three loop turns. A turn after the last step records a failure with
// the step count and the window's text, then ends the modal with 0 so the loop cannot spin
// forever.
void EditorTest_RunModalStep(WINDOW* modal, void*)
{
    if (!modal) return;
    if (EditorTest_ModalStep < EditorTest_ModalSteps.size()) {
        EditorTest_ModalSteps[EditorTest_ModalStep++](modal);
        return;
    }
    ADD_FAILURE() << "the modal window is still open after its script: " << EditorTest_ModalStep << " "
                  << modal->text.text;
    Window_EndModal(modal, 0);
}

std::deque<int> EditorTest::alertAnswers;
std::vector<ALERT_SHOWN> EditorTest::alerts;
std::map<void*, TEST_TREE_ITEM> EditorTest::treeItems;

namespace {

// Source of fake tree handles. SetUp clears treeItems but not this counter, so a handle is never
// reused across tests.
int g_nextItem = 1;

// Null title and message are stored as empty strings. With no queued answer, an alert that offers
// OK gets ALERT_OK and any other alert gets ALERT_CANCEL. Queued answers are used front first, one
// per alert.
int TestAlert(const char* title, const char* message, u32 flags, void*)
{
    EditorTest::alerts.push_back({title ? title : "", message ? message : "", flags});
    if (EditorTest::alertAnswers.empty()) return flags & ALERT_OK ? ALERT_OK : ALERT_CANCEL;
    int a = EditorTest::alertAnswers.front();
    EditorTest::alertAnswers.pop_front();
    return a;
}

void* Tree_Add(WINDOW*, void* parent, const char* text, const char*, const char*)
{
    // Handles are the counter times 16, so the first items are 16, 32 and 48. They are only used
    // as map keys, never dereferenced, and they stay non-null and distinct.
    void* item = reinterpret_cast<void*>(uintptr_t(g_nextItem++) * 16);
    EditorTest::treeItems[item] = TEST_TREE_ITEM{parent, text ? text : ""};
    return item;
}
void Tree_SetData(WINDOW*, void* item, void* data, void (*onDeleted)(void*, void*))
{
    EditorTest::treeItems[item].data = data;
    EditorTest::treeItems[item].onDeleted = onDeleted;
}
void Tree_Delete(WINDOW*, void* item)
{
    auto it = EditorTest::treeItems.find(item);
    if (it == EditorTest::treeItems.end()) return;
    // The entry is copied and erased before onDeleted runs, so a callback that touches treeItems
    // again does not work on an erased entry.
    TEST_TREE_ITEM copy = it->second;
    EditorTest::treeItems.erase(it);
    if (copy.onDeleted) copy.onDeleted(item, copy.data);
}
// SetText, Select, Hide and Show use operator[], so an unknown handle creates an empty entry
// instead of failing.
void Tree_SetText(WINDOW*, void* item, const char* text) { EditorTest::treeItems[item].text = text ? text : ""; }
void Tree_Select(WINDOW*, void* item, int on) { EditorTest::treeItems[item].selected = on != 0; }
// Only the selection flags are dropped; the items stay in the map.
void Tree_Clear(WINDOW*)
{
    for (auto& [k, v] : EditorTest::treeItems) v.selected = false;
}
void Tree_Hide(WINDOW*, void* item) { EditorTest::treeItems[item].hidden = true; }
void Tree_Show(WINDOW*, void* item) { EditorTest::treeItems[item].hidden = false; }

// Aggregate initialisation is positional, so the functions must be in the order of EDITOR_TREE's
// fields.
const EDITOR_TREE TestTree = {Tree_Add,    Tree_SetData, Tree_Delete, Tree_SetText,
                              Tree_Select, Tree_Clear,   Tree_Hide,   Tree_Show};

// Lets OnNewProject reach the running test's engine, since the plug-in holds no fixture pointer.
ENGINE* g_engine = nullptr;

} // namespace

void TestPlugin::OnNewProject()
{
    Note("NewProject");
    // What the product plug-in does: the layout and the project records go.
    WINDOW* root = Editor_Document.rootDesign;
    // The root may already have been destroyed, so it is checked before its children are
    // destroyed.
    if (Window_IsWindow(root)) Window_DestroyChildren(root);
    if (g_engine) g_engine->currentInterface = nullptr;
}

u32 TestPlugin::OnAction(const char*)
{
    Note("Action");
    // A veto sets the last error only when it has a text. Returning 0 refuses the action either
    // way.
    if (!accept && !veto.empty()) Sys_SetLastError("%s", veto.c_str());
    return accept ? 1 : 0;
}

void EditorTest::SetUp()
{
    ObjectTest::SetUp();
    Container_Register(engine);
    Tab_Register(engine);
    Text_Register(engine);
    g_engine = engine;
    engine->editorMode = 1;
    host->Message = Engine_HostMessage;
    Window_SetAutoId(host, 1);
    alerts.clear();
    alertAnswers.clear();
    treeItems.clear();
    Mac_SetAlertHook(TestAlert);
    Editor_SetTree(&TestTree);
    HostPanels_ClearAnswers();
    // The document is one global shared by every test, so each field a test can change is reset
    // here rather than trusting the previous TearDown.
    EDITOR_DOCUMENT* d = &Editor_Document;
    d->rootDesign = host;
    d->projectOpen = 0;
    d->lastPath.Clear();
    d->projectPath.Clear();
    d->loadMode = 0;
    Undo_Clear(&d->history, 0);
    Undo_SetLimit(&d->history, 100);
    d->history.byteBudget = UNDO_BYTE_BUDGET;
    interfaceKind.container = 1;
    for (EditorObject* k : {&interfaceKind, &faderKind, &knobKind, &containerKind, &textKind}) EditorObject_Register(k);
    plugin.log = &calls;
    EditorPlugin_LinkTail(&d->plugins, &plugin);
    // Attaches the ObjectTest interface window as the loaded design.
    Editor_AttachLoadedWindow(iface, nullptr, 0);
}

void EditorTest::TearDown()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // Canvas images and the selection are released before the windows they refer to are destroyed.
    Editor_ReleaseCanvasImages();
    Editor_ClearSelection();
    Window_DestroyChildren(host);
    Undo_Clear(&d->history, 0);
    EditorPlugin_Unlink(&plugin);
    // A kind is unlinked only if it still has an owner, because InspectorTest already unlinks the
    // Fader, Knob, Container and Text kinds in its SetUp.
    for (EditorObject* k : {&interfaceKind, &faderKind, &knobKind, &containerKind, &textKind})
        if (k->owner) List_UnlinkNode<EditorObjectList, EditorObject>(k);
    d->rootDesign = nullptr;
    d->lastObjectCreated = nullptr;
    Editor_SetTree(nullptr);
    Mac_SetAlertHook(nullptr);
    g_engine = nullptr;
    // The class unregistrations mirror the registrations at the start of SetUp.
    Text_Unregister();
    Tab_Unregister();
    Container_Unregister();
    ObjectTest::TearDown();
}

std::string EditorTest::ProjectText()
{
    // Reserves 64 KiB up front. If the write fails, EXPECT_EQ records the failure and whatever
    // text was written is still returned.
    dstring out(65536);
    EXPECT_EQ(Editor_WriteProjectText(&out), 1);
    return Str(&out);
}

void EditorTest::Paste(const std::string& text, const char* label) { Editor_PasteText(label, text.c_str()); }

WINDOW* EditorTest::Find(const std::string& text, WINDOW* under)
{
    // Searches depth first, children before the next sibling, so the first match in that order
    // wins. The starting window itself is never compared.
    for (WINDOW* c = (under ? under : host)->first; c; c = c->next) {
        if (text == c->text.text) return c;
        if (WINDOW* w = Find(text, c)) return w;
    }
    return nullptr;
}

void EditorTest::SelectOnly(std::initializer_list<WINDOW*> windows)
{
    // Replaces the whole selection rather than adding to it.
    Editor_ClearSelection();
    for (WINDOW* w : windows) Editor_SetSelected(w, 1);
}
