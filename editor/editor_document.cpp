// The global document, the link records of design windows, the load callback
// and the static texts the commands share.
#include "editor/editor_document.h"

#include <algorithm>
#include <new>
#include <vector>

#include "editor/editor_filters.h"
#include "editor/mapping/mapping.h"
#include "foundation/mem.h"
#include "runtime/object.h"
#include "runtime/schema.h"
#include "windows/window.h"

// Every record block is allocated with this tag. The tag checks below use it to tell a live record
// from any other user-data value or tree-item data.
static constexpr u32 HANDLE_TAG = FOURCC("EWHD");

// Construction order matters: the texts are used by the document's users.
EDITOR_PATH Editor_LastLibrary;
cstring<256> Editor_LastCreatedKind;
dstring Editor_TitleText(256);
// The edit builders append whole element pairs to these two texts. Editor_CommitEditTexts then
// commits them.
dstring EditRedoText(131072);
dstring EditUndoText(131072);
// Makes the fixed 16-byte names used for the property globals below.
static cstring<16> Editor_Name(const char* text)
{
    cstring<16> name;
    name.Assign(text);
    return name;
}
cstring<16> Editor_PropParam = Editor_Name("PARAM");
cstring<16> Editor_PropPlugin = Editor_Name("PLUGIN");
cstring<16> Editor_PropColor = Editor_Name("color");
EDITOR_HISTORY_BUTTONS Editor_HistoryButtons;
EDITOR_DOCUMENT Editor_Document;

// These tables are installed by the tree control, the inspectors and the shell. They stay null
// until then, and every use checks both the table and the entry it calls.
static const EDITOR_TREE* Editor_TreeOps = nullptr;
static const EDITOR_INSPECTORS* Editor_InspectorOps = nullptr;
static const EDITOR_SHELL* Editor_ShellOps = nullptr;

void Editor_SetTree(const EDITOR_TREE* tree) { Editor_TreeOps = tree; }
const EDITOR_TREE* Editor_GetTree() { return Editor_TreeOps; }
void Editor_SetInspectors(const EDITOR_INSPECTORS* inspectors) { Editor_InspectorOps = inspectors; }
void Editor_SetShell(const EDITOR_SHELL* shell) { Editor_ShellOps = shell; }
const EDITOR_SHELL* Editor_GetShell() { return Editor_ShellOps; }

// Counts nested holds. InspectorWanted marks a rebuild asked for during a hold, and
// InspectorAfterHold keeps the calls to run when the last hold ends.
static int InspectorHolds;
static bool InspectorWanted;
static std::vector<void (*)()> InspectorAfterHold;

void Editor_RebuildInspector()
{
    // During a hold a rebuild is only marked, so many requests end in a single rebuild.
    if (InspectorHolds > 0) {
        InspectorWanted = true;
        return;
    }
    if (Editor_InspectorOps && Editor_InspectorOps->rebuild) Editor_InspectorOps->rebuild(&Editor_Document);
}

void Editor_HoldInspector(bool hold)
{
    if (hold) {
        InspectorHolds++;
        return;
    }
    // A release with no hold is ignored, and inner releases only count down. With two holds, the
    // first release goes from 2 to 1 and returns; the second goes from 1 to 0, rebuilds if one was
    // asked for, and then runs the queued calls.
    if (InspectorHolds <= 0 || --InspectorHolds > 0) return;
    if (InspectorWanted) {
        InspectorWanted = false;
        Editor_RebuildInspector();
    }
    // The list is swapped out before the calls run, so a call that queues itself again, or holds
    // again, does not change the vector being iterated.
    std::vector<void (*)()> calls;
    calls.swap(InspectorAfterHold);
    for (void (*call)() : calls) call();
}

void Editor_AfterInspectorHold(void (*call)())
{
    // With no hold the call runs at once. Otherwise a function already queued is not queued a
    // second time.
    if (InspectorHolds <= 0) return call();
    if (std::find(InspectorAfterHold.begin(), InspectorAfterHold.end(), call) == InspectorAfterHold.end())
        InspectorAfterHold.push_back(call);
}

void Editor_RefreshInspector()
{
    if (Editor_InspectorOps && Editor_InspectorOps->refresh) Editor_InspectorOps->refresh();
    // The mapping panels show the stored values after every edit, undo and redo.
    Mapping_Refresh();
}

EDITOR_DOCUMENT::EDITOR_DOCUMENT() { Undo_Init(&history); }

EDITOR_DOCUMENT::~EDITOR_DOCUMENT()
{
    // The category index holds pointers to kinds, so it is cleared before the kinds are unlinked.
    // The history is freed last.
    kindsByCategory.clear();
    while (plugins.first) EditorPlugin_Unlink(plugins.first);
    while (EditorObject* k = kinds.first) List_UnlinkNode<EditorObjectList, EditorObject>(k);
    Undo_Free(&history);
}

// ---- Tree items ----------------------------------------------------------------------------

static void Tree_Select(void* item, int on)
{
    // Nothing happens without an item, a tree table or its selectItem entry.
    if (item && Editor_TreeOps && Editor_TreeOps->selectItem)
        Editor_TreeOps->selectItem(Editor_Document.projectTree, item, on);
}

void EditorWindowHandle_OnTreeItemDeleted(void*, void* data)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(data);
    // The tree has already deleted the item, so a live record only forgets it. A later Release
    // then does not delete it again.
    if (Mem_IsTagged(h, HANDLE_TAG)) h->treeItem = nullptr;
}

// ---- Records -------------------------------------------------------------------------------

EditorWindowHandle* EditorWindowHandle_FromData(void* data)
{
    return data && Mem_IsTagged(data, HANDLE_TAG) ? static_cast<EditorWindowHandle*>(data) : nullptr;
}

EditorWindowHandle* Editor_GetHandle(WINDOW* window)
{
    if (!Window_IsWindow(window)) return nullptr;
    // The tag check and the back-pointer check reject a word-0 value that is not a record, or a
    // record that belongs to another window.
    void* p = reinterpret_cast<void*>(uintptr_t(Window_GetUserData(window, 0)));
    if (!p || !Mem_IsTagged(p, HANDLE_TAG)) return nullptr;
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(p);
    return h->window == window ? h : nullptr;
}

// An object window that numbers its children itself and is locked.
static bool Editor_IsLockedContainer(WINDOW* window)
{
    // Only object-class windows with automatic ids that carry OBJECT_LOCKED count here.
    if (!Window_IsWindow(window) || !Window_IsClass(window, OBJECT_TAG) || !Window_HasAutoId(window)) return false;
    return (static_cast<OBJECT*>(window)->objectFlags & OBJECT_LOCKED) != 0;
}

static bool Editor_IsSiblingOfFirstSelected(EDITOR_DOCUMENT* d, WINDOW* window)
{
    // False when the selection is empty. Otherwise it compares this window's parent with the
    // parent of the first selected entry's window.
    return d->selectionCount && Window_GetParent(d->selection[0]->window) == Window_GetParent(window);
}

EditorWindowHandle* EditorWindowHandle_New(EDITOR_DOCUMENT* d, WINDOW* window, EditorObject* kind, void* treeItem,
                                           u32 recordKind)
{
    void* block = Mem_Alloc(sizeof(EditorWindowHandle), HANDLE_TAG);
    if (!block) return nullptr;
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(block);
    // The block is zeroed, so the selection flag, work and press values and the panel count start
    // at 0. The panel capacity matches the 16-slot array.
    Mem_Set(h, 0, sizeof *h);
    h->document = d;
    h->window = window;
    h->kind = kind;
    h->treeItem = treeItem;
    h->recordKind = recordKind;
    h->panelCapacity = 16;
    // Editor_GetHandle reads this word-0 pointer back.
    Window_SetUserData(window, 0, u64(uintptr_t(h)));
    const EDITOR_TREE* tree = Editor_TreeOps;
    if (recordKind == 1) d->lastObjectCreated = window;
    if (treeItem && tree) {
        if (tree->setItemData) tree->setItemData(d->projectTree, treeItem, h, EditorWindowHandle_OnTreeItemDeleted);
        // Only container items get their text here. Object items keep the text they were added
        // with.
        if (recordKind == 0 && tree->setText) tree->setText(d->projectTree, treeItem, window->text.text);
        // Children of a locked container stay out of sight in the tree.
        if (Editor_IsLockedContainer(Window_GetParent(window)) && tree->hideItem)
            tree->hideItem(d->projectTree, treeItem);
    }
    if (recordKind == 1)
        Window_SetProcs(window, Editor_ObjectFilter, Editor_ObjectPainter, 0);
    else
        Window_SetProcs(window, Editor_ContainerFilter, Editor_ContainerPainter, 0);
    if (Editor_ShellOps && Editor_ShellOps->installEditing) Editor_ShellOps->installEditing(window, recordKind);
    // In paste (1) or opening (2) mode, a new record gets OnSelect when nothing is selected yet.
    // In paste mode it also gets OnSelect when it shares a parent with the first selected entry.
    // Normal mode (0) never selects here.
    if (kind && d->loadMode != 0 &&
        (d->selectionCount == 0 || (d->loadMode == 1 && Editor_IsSiblingOfFirstSelected(d, window))))
        kind->OnSelect(h, 0);
    return h;
}

static void Editor_RemoveFromSelection(EDITOR_DOCUMENT* d, EditorWindowHandle* h)
{
    for (u32 i = 0; i < d->selectionCount; i++) {
        if (d->selection[i] != h) continue;
        h->selected = 0;
        Tree_Select(h->treeItem, 0);
        // The last entry moves into the hole, so the order is not kept: removing A from [A,B,C]
        // leaves [C,B]. The anchor returns to 0.
        d->selection[i] = d->selection[--d->selectionCount];
        d->selection[d->selectionCount] = nullptr;
        d->anchor = 0;
        Window_Invalidate(h->window);
        return;
    }
    // A record flagged as selected but not found in the list still has its flag cleared.
    h->selected = 0;
}

void EditorWindowHandle_Release(EditorWindowHandle* h)
{
    if (!h) return;
    // A record with no document is handled against the global document, and its removal from the
    // selection does not rebuild the inspector.
    EDITOR_DOCUMENT* d = h->document ? h->document : &Editor_Document;
    if (h->selected) {
        Editor_RemoveFromSelection(d, h);
        if (h->document) Editor_RebuildInspector();
    }
    if (h->treeItem) {
        void* item = h->treeItem;
        // The item is cleared before deleteItem runs. The tree's deleted handler and any later
        // Release then find no item to delete.
        h->treeItem = nullptr;
        if (Editor_TreeOps && Editor_TreeOps->deleteItem) Editor_TreeOps->deleteItem(d->projectTree, item);
    }
    if (d->lastObjectCreated == h->window) d->lastObjectCreated = nullptr;
    // Word 0 is cleared only while it still points at this record.
    if (Window_IsWindow(h->window) && Window_GetUserData(h->window, 0) == u64(uintptr_t(h)))
        Window_SetUserData(h->window, 0, 0);
}

// Frees the block only, without unlinking it; Discard does both.
void EditorWindowHandle_Free(EditorWindowHandle* h) { Mem_Free(h, HANDLE_TAG); }

void EditorWindowHandle_Discard(EditorWindowHandle* h)
{
    EditorWindowHandle_Release(h);
    EditorWindowHandle_Free(h);
}

// ---- Load callback -------------------------------------------------------------------------

void Editor_LoadCallback(WINDOW* window, void* context, int phase)
{
    Editor_AttachLoadedWindow(window, context, phase);
}

int Editor_AttachLoadedWindow(WINDOW* window, void* context, int phase)
{
    if (!Window_IsWindow(window)) return 0;
    EDITOR_DOCUMENT* d = &Editor_Document;
    // Phase 0 attaches or updates the record, and any other phase discards it. The context's
    // module version is checked only in phase 0.
    if (phase == 0 && context) Module_CheckSchema(window, *static_cast<const i32*>(context));
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (!h) {
        // A window without a record, in a phase other than 0, is not handled.
        if (phase != 0) return 0;
        const char* className = window->klass ? window->klass->text.text : "";
        EditorObject* kind = EditorObject_FindByClass(className);
        // A window whose class has no kind gets no record and no tree item.
        if (!kind) return 0;
        EditorWindowHandle* parent = Editor_GetHandle(Window_GetParent(window));
        bool container = kind->container != 0;
        void* item = nullptr;
        if (Editor_TreeOps && Editor_TreeOps->addItem)
            item = Editor_TreeOps->addItem(d->projectTree, parent ? parent->treeItem : nullptr, window->text.text,
                                           container ? "editor/container_open" : "editor/editor_object",
                                           container ? "editor/container_close" : "editor/editor_object");
        h = EditorWindowHandle_New(d, window, kind, item, container ? 0 : 1);
        if (!h) {
            // If the record cannot be made, the item just added is removed, so no tree item is
            // left without a record.
            if (item && Editor_TreeOps->deleteItem) Editor_TreeOps->deleteItem(d->projectTree, item);
            return 0;
        }
    }
    if (phase == 0) {
        // An existing record's tree text follows the window's current name after each read.
        if (h->treeItem && Editor_TreeOps && Editor_TreeOps->setText)
            Editor_TreeOps->setText(d->projectTree, h->treeItem, window->text.text);
        return 1;
    }
    EditorWindowHandle_Discard(h);
    return 1;
}

void* Editor_WindowTreeItem(WINDOW* window)
{
    EditorWindowHandle* h = Editor_GetHandle(window);
    return h ? h->treeItem : nullptr;
}

void Editor_FreeMemory(void* block) { Mem_Free(block, 0); }

WINDOW* Editor_ShownInterface(EDITOR_DOCUMENT* d)
{
    WINDOW* root = d ? d->rootDesign : nullptr;
    // Returns the first visible interface among the root design window's direct children, in child
    // order.
    for (WINDOW* c = Window_IsWindow(root) ? root->first : nullptr; c; c = c->next)
        if (Window_IsClass(c, INTERFACE_TAG) && Window_IsVisible(c)) return c;
    return nullptr;
}
