// The project browser's hooks: each keeps the item of one kind of project
// entity in step with the runtime. Window entities (interfaces, tabs, objects,
// aliases) are linked through their EditorWindowHandle; expressions, custom
// MIDI records and scripts through the browser's own back links (resources
// through their record's tree-item field). An item's release handler clears
// the back link, so a subtree deleted with its parent leaves none behind.
#include <unordered_map>

#include "controls/edit_undo.h"
#include "controls/tree.h"
#include "editor/canvas.h"
#include "editor/editor_document.h"
#include "editor/tavik/browser_local.h"
#include "editor/tavik/errors_panel.h"
#include "editor/tavik/items.h"
#include "editor/tavik/kinds.h"
#include "foundation/text.h"
#include "editor/mapping/mapping.h"
#include "link/midi_tables.h"
#include "render/resources/resource_manager.h"
#include "runtime/alias.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/project_resource.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "script/symbol.h"

namespace {

// The browser's shared state, one instance for the whole file. The three root pointers are cleared
// by ItemReleased when the tree releases those items, so they are null both before
// BuildProjectRoots and after the roots go.
struct BROWSER {
    TREEITEM* project = nullptr;
    TREEITEM* resources = nullptr;
    TREEITEM* internal = nullptr;
    // The Project root's link record. BuildProjectRoots fills it in directly rather than through
    // EditorWindowHandle_New; the Project item carries its address as data, and its treeItem
    // points back at that item.
    EditorWindowHandle projectRecord = {};
    // Expressions, custom MIDI records, scripts and objects without a kind.
    std::unordered_map<const void*, TREEITEM*> items;
};
BROWSER Browser;

// Marks in item texts.
constexpr char MARK_PART = 0x03, MARK_BAD = 0x04, MARK_CODE = 0x06;

// Every item NewItem inserts goes into the tree that BuildProjectRoots stored in the document.
WINDOW* Tree() { return Editor_Document.projectTree; }

// The tree calls this as each item goes, including children deleted along with their parent. Roots
// only clear their own pointer. Resource items clear their record's back link. All other items
// leave the map.
void ItemReleased(TREEITEM* item, u64 root)
{
    if (root) {
        if (item == Browser.project) Browser.project = nullptr;
        if (item == Browser.resources) Browser.resources = nullptr;
        if (item == Browser.internal) Browser.internal = nullptr;
        return;
    }
    // NewItem stored the entity's address as the item's data. RemoveHooks sets it to zero for
    // resource items.
    const void* entity = reinterpret_cast<const void*>(uintptr_t(item->data));
    // NewItem stores the kind's address in the tag, so an item of the resource kind is found by
    // that address. Its back link lives in the ProjectResource record, not in the map.
    if (item->tag == u64(uintptr_t(static_cast<EditorObject*>(&Tavik_ResourceKind)))) {
        auto* resource = static_cast<ProjectResource*>(const_cast<void*>(entity));
        // The equality test keeps a link that already points at a newer item. A null resource here
        // means RemoveHooks detached the item, so nothing is touched.
        if (resource && resource->treeItem == item) resource->treeItem = nullptr;
        return;
    }
    auto it = Browser.items.find(entity);
    // The map entry is erased only when it still names this item, so a replacement item made for
    // the same entity keeps its entry.
    if (it != Browser.items.end() && it->second == item) Browser.items.erase(it);
}

// Inserts under parent with the entity as data and the kind as tag, and installs ItemReleased as
// the release handler. A null text becomes an empty one. Returns null when the tree refuses the
// item; every caller checks for that.
TREEITEM* NewItem(TREEITEM* parent, const char* text, BROWSER_ICON open, BROWSER_ICON closed, const void* entity,
                  EditorObject* kind, int checkBox, u64 root = 0)
{
    cstring<TREEITEM_TEXT_BYTES> t;
    t.Assign(text ? text : "");
    TREEITEM* item = TreeView_InsertItemWithHandler(Tree(), &t, Browser_Icon(open), Browser_Icon(closed), parent,
                                                    u64(uintptr_t(entity)), u64(uintptr_t(kind)), ItemReleased, root);
    if (item) TreeView_SetItemCheckable(item, checkBox);
    return item;
}

// Gives the item one icon for both its open and closed states. The tree is called only when either
// image differs, so a hook repeated with unchanged state leaves the item alone.
void SetImages(TREEITEM* item, BROWSER_ICON icon)
{
    RESOURCE_ENTRY* entry = Browser_Icon(icon);
    if (item->ref1 != entry || item->ref2 != entry) TreeView_SetItemImages(item, entry, entry);
}

void SetText(TREEITEM* item, const string* text) { TreeView_SetItemText(item, text); }

// Changes only what differs. When checkBox is 0, the box is removed and the checked flag is left
// as it was.
void SetCheck(TREEITEM* item, int checkBox, int checked)
{
    if (((item->state & TREEITEM_CHECKBOX) != 0) != (checkBox != 0)) TreeView_SetItemCheckable(item, checkBox);
    if (checkBox && ((item->state & TREEITEM_CHECKED) != 0) != (checked != 0)) TreeView_SetItemChecked(item, checked);
}

// Accepts null, so hooks can pass an OwnItem result straight in for an entity that never got an
// item.
void DeleteItem(TREEITEM* item)
{
    if (item) TreeView_DeleteItem(item);
}

// The map holds live items only: their release handler takes them out.
TREEITEM* OwnItem(const void* entity)
{
    auto it = Browser.items.find(entity);
    // Null for an entity that has no item, or whose item has been released.
    return it == Browser.items.end() ? nullptr : it->second;
}

// The item of a layout window: its link record's, else the item of a window
// whose class has no kind.
TREEITEM* WindowItem(WINDOW* window)
{
    if (!window) return nullptr;
    // The root design window stands for the Project root.
    if (window == Editor_Document.rootDesign) return Browser.project;
    // A window linked through a handle has the item recorded on its handle, filtered through
    // TreeItem_Check.
    if (EditorWindowHandle* h = Editor_GetHandle(window)) return TreeItem_Check(h->treeItem);
    // Windows whose class has no kind are kept in the map under the window's address (see
    // ObjectHook).
    return OwnItem(window);
}

// InstallHooks sets engine->context to the engine itself, so a non-null context is taken as the
// engine. Otherwise the owner's engine is used, or null when there is no owner.
ENGINE* EngineOf(OBJECT* owner, void* context)
{
    if (context) return static_cast<ENGINE*>(context);
    return owner ? owner->engine : nullptr;
}

// Items of an entity of owner: under the owner's item, the project's for the root object.
TREEITEM* OwnerItem(OBJECT* owner, ENGINE* engine)
{
    // With a null engine, only a null owner maps to Project. The root object is then looked up
    // through WindowItem, which yields Project only for the root design window.
    if (!owner || (engine && owner == engine->rootObject)) return Browser.project;
    return WindowItem(owner);
}

// Returns the mapped item if the entity has one. Otherwise, with a parent, it makes a placeholder
// item with the parameter icon, which callers replace through SetImages, and maps it. created is
// true only in that case. With no parent nothing is made, so an entity whose owner has no item yet
// gets one on a later hook call.
TREEITEM* EntityItem(const void* entity, TREEITEM* parent, EditorObject* kind, bool* created)
{
    *created = false;
    if (TREEITEM* item = OwnItem(entity)) return item;
    if (!parent) return nullptr;
    TREEITEM* item = NewItem(parent, "", ICON_PARAM, ICON_PARAM, entity, kind, 0);
    if (!item) return nullptr;
    Browser.items[entity] = item;
    *created = true;
    return item;
}

// The first sibling window of the class after the window, else before it.
WINDOW* Neighbour(WINDOW* window, u32 tag)
{
    // Searches forward first. With sibling interfaces A, B, C: removing B yields C, and removing C
    // yields B, found by walking back from C.
    for (WINDOW* w = window->next; w; w = w->next)
        if (Window_IsClass(w, tag)) return w;
    for (WINDOW* w = window->prev; w; w = w->prev)
        if (Window_IsClass(w, tag)) return w;
    return nullptr;
}

void SelectItemOf(WINDOW* window)
{
    if (TREEITEM* item = WindowItem(window)) TreeView_SelectItem(item, 1);
}

// Interfaces and tabs.
void ContainerHook(WINDOW* window, long removed, ENGINE* engine, bool isInterface)
{
    if (!Window_IsWindow(window)) return;
    EDITOR_DOCUMENT* d = &Editor_Document;
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (removed) {
        // The hook runs before the window goes, so it is still linked to its siblings and
        // Neighbour can walk from it. The next container is selected and, for interfaces, shown.
        if (WINDOW* next = Neighbour(window, isInterface ? INTERFACE_TAG : TAB_TAG)) {
            SelectItemOf(next);
            if (isInterface && engine) Engine_ShowInterface(engine, next);
        }
        // Windows that reached the tree here are linked only through their handle, so the handle
        // is discarded rather than any map entry.
        if (h) EditorWindowHandle_Discard(h);
        return;
    }
    if (h) {
        // An existing handle means a rename: only the text is refreshed.
        if (TREEITEM* item = TreeItem_Check(h->treeItem)) {
            cstring<TREEITEM_TEXT_BYTES> text;
            text.Assign(window->text.text ? window->text.text : "");
            SetText(item, &text);
        }
        return;
    }
    // Interfaces always go under Project. Tabs go under the item of their parent window.
    TREEITEM* parent = isInterface ? Browser.project : WindowItem(Window_GetParent(window));
    EditorObject* kind = isInterface ? static_cast<EditorObject*>(&Tavik_InterfaceKind) : &Tavik_TabKind;
    // The data stays null: the item reaches its window through the handle, not through data or the
    // map.
    TREEITEM* item = NewItem(parent, "", ICON_CONTAINER_OPEN, ICON_CONTAINER_CLOSE, nullptr, kind, 0);
    if (!item) return;
    // Drops the ItemReleased handler that NewItem installed, since this item never enters the map.
    TreeView_SetItemHandler(item, nullptr, 0);
    // If no link record can be made, the fresh item is deleted so that no unlinked item remains.
    if (!EditorWindowHandle_New(d, window, kind, item, 0)) {
        DeleteItem(item);
        return;
    }
    // A new interface is shown, but not while a project is opened: the file
    // says which interface it showed, and the last one read would take over.
    if (isInterface && engine && d->loadMode != 2) Engine_ShowInterface(engine, window);
}

bool Compiles(const CODE_BLOCK* code) { return Parser_CodeIsValid(code); }

void ErrorsEntry(const void* entity, bool inError, OBJECT* owner, const char* name, const char* image,
                 EditorObject* kind)
{
    if (!inError) {
        // Without an error, the entity's entry is updated with 0 and null details.
        ErrorsPanel_Update(entity, 0, nullptr, nullptr, nullptr);
        return;
    }
    cstring<256> path;
    // The path is built by Scope_BuildPath from the owner's scope (null without an owner) and the
    // name, with '.' passed as the separator.
    Scope_BuildPath(owner ? &owner->scope : nullptr, name, &path, '.', 0);
    ErrorsPanel_Update(entity, 1, path.text, image, kind);
}

// The text of an expression or function: name, the compile mark, "=", the
// code mark, the expression.
void ExpressionText(VARIABLE* v, bool compiles, bool function, string* out)
{
    // Example: a variable "gain" that compiles, is not a function, has code and has expression
    // "x*2" yields "gain", MARK_PART, '=', MARK_CODE, "x*2". A function never gets MARK_CODE.
    out->Assign(v->name.text);
    out->AppendChar(compiles ? MARK_PART : MARK_BAD);
    out->AppendChar('=');
    if (!function && Parser_HasCode(&v->symbol.code)) out->AppendChar(MARK_CODE);
    out->Append(v->expression.text);
}

} // namespace

// ---- Sort order --------------------------------------------------------------------------------

namespace {

// The ranks by bitmap, in a small open-addressed table rebuilt whenever the
// icons' bitmaps change (a reload gives new ones): the compare callback asks
// for two ranks at every step of a sorted insertion.
struct RANK_TABLE {
    // A power of two, so masking with SIZE-1 wraps the probe. The table lists 18 icons, so at
    // least 46 slots stay empty and every probe loop meets an empty slot and ends.
    static constexpr int SIZE = 64;
    // Checked as well as the generation, so a changed parameter bitmap also triggers a rebuild.
    BITMAP* probe = nullptr; // the parameter icon's bitmap when built
    int generation = -1;     // of the icons when built
    // keys and ranks are parallel arrays: slot i maps bitmap keys[i] to ranks[i]. An empty key
    // ends a probe.
    BITMAP* keys[SIZE] = {};
    u8 ranks[SIZE] = {};
};
RANK_TABLE Ranks;

// Drops the four low address bits, then masks to 0..63. Example: a bitmap at 0x1230 gives 0x123 &
// 63 = 35.
int Slot(const BITMAP* image) { return int((uintptr_t(image) >> 4) & (RANK_TABLE::SIZE - 1)); }

void BuildRanks()
{
    static const struct {
        BROWSER_ICON icon;
        u8 rank;
    } Table[] = {
        {ICON_PARAM, 1},          {ICON_PARAM_SEND, 1},    {ICON_INTERNAL_VARIABLE, 2}, {ICON_VARIABLE, 3},
        {ICON_VARIABLE_BAD, 3},   {ICON_VARIABLE_SEND, 3}, {ICON_FUNCTION, 4},          {ICON_FUNCTION_BAD, 4},
        {ICON_MIDI, 5},           {ICON_MIDI_BAD, 5},      {ICON_CONTAINER_OPEN, 6},    {ICON_CONTAINER_CLOSE, 6},
        {ICON_OBJECT, 7},         {ICON_GLOBAL_CLOSE, 8},  {ICON_GLOBAL_OPEN, 8},       {ICON_INTERNAL, 9},
        {ICON_INTERNAL_CLOSE, 9}, {ICON_INTERNAL_OPEN, 9},
    };
    // Starts from an empty table, so bitmaps from an earlier icon generation cannot match.
    Ranks = RANK_TABLE{};
    Ranks.generation = Browser_IconGeneration();
    Ranks.probe = Browser_Bitmap(ICON_PARAM);
    for (const auto& r : Table) {
        BITMAP* image = Browser_Bitmap(r.icon);
        // An icon without a bitmap is skipped, and items showing no listed bitmap rank 0.
        if (!image) continue;
        int i = Slot(image);
        while (Ranks.keys[i] && Ranks.keys[i] != image) i = (i + 1) & (RANK_TABLE::SIZE - 1);
        // Linear probing. If two icons share one bitmap, the later entry's rank is the one kept.
        Ranks.keys[i] = image;
        Ranks.ranks[i] = r.rank;
    }
}

} // namespace

int ProjectTree_SortRank(BITMAP* image)
{
    // A null image ranks 0, and so sorts first.
    if (!image) return 0;
    // The table is rebuilt lazily, on the first lookup after the icons change.
    if (Ranks.generation != Browser_IconGeneration() || Ranks.probe != Browser_Bitmap(ICON_PARAM)) BuildRanks();
    // Probes from the home slot until it finds the bitmap, or an empty slot that means rank 0.
    for (int i = Slot(image);; i = (i + 1) & (RANK_TABLE::SIZE - 1)) {
        if (Ranks.keys[i] == image) return Ranks.ranks[i];
        if (!Ranks.keys[i]) return 0;
    }
}

int ProjectTree_Compare(const char* textA, const char* textB, u64, u64, BITMAP* imageA, BITMAP* imageB)
{
    // Only the images decide the rank; the data arguments are ignored. Example: a parameter (rank
    // 1) sorts before an object (rank 7) whatever their texts are.
    int a = ProjectTree_SortRank(imageA), b = ProjectTree_SortRank(imageB);
    if (a != b) return a < b ? -1 : 1;
    // Within equal ranks, texts compare naturally, with a null text treated as empty.
    return Str_CompareNatural(textA ? textA : "", textB ? textB : "");
}

// ---- Roots -------------------------------------------------------------------------------------

void TavikPlugin_BuildProjectRoots(WINDOW* tree)
{
    // A window that is not a tree view is left untouched, and no state changes.
    if (!TreeView_Cast(tree)) return;
    EDITOR_DOCUMENT* d = &Editor_Document;
    // Stored first, because NewItem inserts through Tree(), which reads this field.
    d->projectTree = tree;
    TreeView_SetCompareCallback(tree, ProjectTree_Compare);
    // The engine may be null. The record then has no window, and Internal stays empty.
    ENGINE* engine = Object_FindEngine(d->rootDesign);
    EditorWindowHandle* record = &Browser.projectRecord;
    *record = EditorWindowHandle{};
    record->document = d;
    record->window = engine ? engine->rootObject : nullptr;
    record->kind = &Tavik_ObjectKind;
    record->panelCapacity = 16;
    // Top level, marked as a root; its data is the record's address.
    Browser.project = NewItem(nullptr, "Project", ICON_GLOBAL_OPEN, ICON_GLOBAL_CLOSE, record, &Tavik_ObjectKind, 0, 1);
    record->treeItem = Browser.project;
    Browser.resources =
        NewItem(Browser.project, "Resources", ICON_INTERNAL_OPEN, ICON_INTERNAL_CLOSE, nullptr, nullptr, 0, 1);
    Browser.internal = NewItem(nullptr, "Internal", ICON_INTERNAL_OPEN, ICON_INTERNAL_CLOSE, nullptr, nullptr, 0, 1);
    // Project and Resources are made even without an engine or an Internal item.
    if (!engine || !Browser.internal) return;
    for (SYMBOL* s = engine->vm.global.symbols.first; s; s = s->next) {
        // Only named function symbols get an entry.
        if (!(s->flags & SYMBOL_FUNCTION) || !s->text || !s->text[0]) continue;
        TREEITEM* parent = Browser.internal;
        if (s->category && s->category[0]) {
            cstring<TREEITEM_TEXT_BYTES> name;
            name.Assign(s->category);
            TREEITEM* category = nullptr;
            // An existing category is found among Internal's children by its text. When Internal
            // has no children yet, a new category is made.
            if (TREEITEM* first = TreeView_GetFirstChild(Browser.internal))
                category = TreeView_FindSibling(first, &name);
            if (!category)
                category = NewItem(Browser.internal, s->category, ICON_INTERNAL_OPEN, ICON_INTERNAL_CLOSE, nullptr,
                                   nullptr, 0);
            // If the category item cannot be made, the function is placed directly under Internal.
            if (category) parent = category;
        }
        // The help text, not the symbol: the built-ins are registered anew
        // with every new project, their help texts stay.
        NewItem(parent, s->text, ICON_INTERNAL, ICON_INTERNAL, s->prototype, &Tavik_ParserHelpKind, 0, 1);
    }
}

EditorWindowHandle* TavikPlugin_ProjectRecord() { return &Browser.projectRecord; }

void TavikPlugin_ClearProjectRecord()
{
    // Only the window and tree item are forgotten; the document, kind and capacity stay.
    Browser.projectRecord.window = nullptr;
    Browser.projectRecord.treeItem = nullptr;
}

// These return whatever BuildProjectRoots made: null before it runs, or after ItemReleased clears
// the pointer.
TREEITEM* TavikPlugin_ProjectItem() { return Browser.project; }
TREEITEM* TavikPlugin_ResourcesItem() { return Browser.resources; }
TREEITEM* TavikPlugin_InternalItem() { return Browser.internal; }

TREEITEM* ProjectBrowser_ItemOf(const void* entity)
{
    if (!entity) return nullptr;
    // Looks only in the map, so it covers entities kept there.
    return OwnItem(entity);
}

// ---- Hooks -------------------------------------------------------------------------------------

void TavikPlugin_InstallHooks(ENGINE* engine)
{
    if (!engine) return;
    // The hooks receive this as their context, which EngineOf reads back.
    engine->context = engine;
    engine->onInterfaceNameChanged = TavikPlugin_InterfaceHook;
    engine->onTabNameChanged = TavikPlugin_TabHook;
    engine->onObjectChanged = TavikPlugin_ObjectHook;
    engine->onAliasLinked = TavikPlugin_AliasHook;
    engine->onVariableChanged = TavikPlugin_VariableHook;
    engine->onMidiOutputChanged = TavikPlugin_MidiHook;
    engine->onScriptChanged = TavikPlugin_ScriptHook;
    engine->onResourceLoaded = TavikPlugin_ResourceHook;
    engine->onInterfaceSelected = TavikPlugin_CurrentInterfaceHook;
    engine->onTriggerRuleChanged = TavikPlugin_TriggerRuleHook;
}

void TavikPlugin_RemoveHooks(ENGINE* engine)
{
    if (!engine) return;
    // Unhooked, the runtime frees its resources without a word (at exit): their
    // items must not point at them when the tree releases them.
    for (ProjectResource* r = ProjectResource_First(&engine->resourceSource); r; r = r->next)
        if (TREEITEM* item = TreeItem_Check(r->treeItem)) {
            // Zeroing the data makes ItemReleased see a null resource for this item later.
            TreeView_SetItemData(item, 0);
            r->treeItem = nullptr;
        }
    // Clears the same ten slots that InstallHooks filled.
    engine->onInterfaceNameChanged = nullptr;
    engine->onTabNameChanged = nullptr;
    engine->onObjectChanged = nullptr;
    engine->onAliasLinked = nullptr;
    engine->onVariableChanged = nullptr;
    engine->onMidiOutputChanged = nullptr;
    engine->onScriptChanged = nullptr;
    engine->onResourceLoaded = nullptr;
    engine->onInterfaceSelected = nullptr;
    engine->onTriggerRuleChanged = nullptr;
}

void TavikPlugin_InterfaceHook(WINDOW* interface, void*, long removed, ENGINE* engine)
{
    // Interfaces and tabs share ContainerHook; the flag picks the parent, the kind and the class
    // to search for a neighbour.
    ContainerHook(interface, removed, engine, true);
}

void TavikPlugin_TabHook(WINDOW* tab, void*, long removed, ENGINE* engine)
{
    ContainerHook(tab, removed, engine, false);
}

void TavikPlugin_ObjectHook(OBJECT* object, void*, long removed, long, long)
{
    // Each OBJECT is used here as a WINDOW.
    WINDOW* window = object;
    // Interfaces and tabs are left to their own hooks.
    if (!Window_IsWindow(window) || Window_IsClass(window, INTERFACE_TAG) || Window_IsClass(window, TAB_TAG)) return;
    EDITOR_DOCUMENT* d = &Editor_Document;
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (removed) {
        // Its field history goes with it. A deleted object's record and
        // selection are gone by now, so this does not ask whether it was current.
        EditUndo_RemoveField(EditUndo_Shared(), i32(window->id));
        // Windows with a kind are linked through their handle; the others are removed through the
        // map.
        if (h)
            EditorWindowHandle_Discard(h);
        else
            DeleteItem(OwnItem(window));
        return;
    }
    // A handle whose item is gone yields null here and ends the hook at the check below.
    TREEITEM* item = h ? TreeItem_Check(h->treeItem) : OwnItem(window);
    if (!h && !item) {
        // Made on first sight with a check box, under the parent window's item.
        item = NewItem(WindowItem(Window_GetParent(window)), "", ICON_OBJECT, ICON_OBJECT, window, nullptr, 1);
        if (!item) return;
        const char* className = window->klass ? window->klass->text.text : "";
        if (EditorObject* kind = EditorObject_FindByClass(className)) {
            // For a class with a kind, the handler and data are removed and the item is tied to
            // the window through a new handle.
            TreeView_SetItemHandler(item, nullptr, 0);
            TreeView_SetItemData(item, 0);
            h = EditorWindowHandle_New(d, window, kind, item, kind->container ? 0 : 1);
            if (!h) {
                DeleteItem(item);
                return;
            }
        } else {
            // Without a kind, the map entry is released by ItemReleased.
            Browser.items[window] = item;
        }
    }
    if (!item) return;
    cstring<TREEITEM_TEXT_BYTES> text;
    text.Assign(window->text.text ? window->text.text : "");
    SetText(item, &text);
    // The check box mirrors WINDOW_VISIBLE.
    SetCheck(item, 1, (window->flags & WINDOW_VISIBLE) != 0);
    // Only handle-linked windows hide their children while the object is locked.
    if (h) Editor_SetChildrenHidden(d, window, (object->objectFlags & OBJECT_LOCKED) != 0);
    const MAPPING_SELECTION& s = Mapping_Selection;
    // Refreshes the mapping view when its selected variable, custom MIDI record or script belongs
    // to this object.
    if ((s.variable && s.variable->owner == object) || (s.customMidi && s.customMidi->owner == object) ||
        (s.script && s.script->owner == object))
        Mapping_Refresh();
}

void TavikPlugin_AliasHook(WINDOW* alias, void*, long removed, ENGINE*)
{
    if (!Window_IsWindow(alias)) return;
    EditorWindowHandle* h = Editor_GetHandle(alias);
    if (removed) {
        if (h) EditorWindowHandle_Discard(h);
        return;
    }
    if (!h) {
        TREEITEM* item = NewItem(WindowItem(Window_GetParent(alias)), alias->text.text, ICON_ALIAS, ICON_ALIAS, nullptr,
                                 &Tavik_AliasKind, 0);
        if (!item) return;
        TreeView_SetItemHandler(item, nullptr, 0);
        h = EditorWindowHandle_New(&Editor_Document, alias, &Tavik_AliasKind, item, 1);
        if (!h) {
            DeleteItem(item);
            return;
        }
    }
    if (TREEITEM* item = TreeItem_Check(h->treeItem)) {
        // Linked only when the window is of the alias class and has a target. An unlinked alias
        // shows the bad-function icon.
        bool linked = Window_IsClass(alias, ALIAS_TAG) && Alias_GetTarget(static_cast<OBJECTALIAS*>(alias));
        SetImages(item, linked ? ICON_ALIAS : ICON_FUNCTION_BAD);
        cstring<TREEITEM_TEXT_BYTES> text;
        text.Assign(alias->text.text ? alias->text.text : "");
        SetText(item, &text);
    }
}

void TavikPlugin_VariableHook(VARIABLE* v, void* context, long removed)
{
    if (!v) return;
    // Read before removal, so a selected variable is deselected before its item goes.
    bool selected = Mapping_Selection.variable == v;
    if (removed) {
        if (selected) Tavik_VariableKind.OnDeselect();
        ErrorsEntry(v, false, nullptr, nullptr, nullptr, nullptr);
        DeleteItem(OwnItem(v));
        return;
    }
    // Built-in variables are parameters, and non-built-in runtime variables are expressions. Any
    // other variable gets no item, only a mapping refresh when it is selected.
    bool param = (v->flags & VARIABLE_BUILTIN) != 0;
    bool expression = !param && (v->flags & VARIABLE_RUNTIME);
    if (!param && !expression) {
        if (selected) Mapping_Refresh();
        return;
    }
    ENGINE* engine = EngineOf(v->owner, context);
    bool created = false;
    // The item is null when the owner has no item, but the errors entry below is still kept.
    TREEITEM* item = EntityItem(v, OwnerItem(v->owner, engine), &Tavik_VariableKind, &created);
    if (selected) Mapping_Refresh();
    bool function = (v->symbol.flags & SYMBOL_FUNCTION) != 0;
    bool compiles = Compiles(&v->symbol.code);
    bool send = (v->flags & VARIABLE_SEND) != 0;
    if (expression)
        ErrorsEntry(v, !compiles, v->owner, v->symbol.text,
                    Browser_IconName(function ? ICON_FUNCTION_BAD : ICON_VARIABLE_BAD), &Tavik_VariableKind);
    if (!item) return;
    // Room for the whole text: the tree cuts it on a character boundary.
    cstring<512> text;
    if (param) {
        text.Assign(v->name.text);
        SetImages(item, send ? ICON_PARAM_SEND : ICON_PARAM);
        SetCheck(item, 1, send);
    } else if (function) {
        ExpressionText(v, compiles, true, &text);
        SetImages(item, compiles ? ICON_FUNCTION : ICON_FUNCTION_BAD);
        SetCheck(item, 0, 0);
    } else {
        ExpressionText(v, compiles, false, &text);
        // A failed compile takes precedence over send. Example: an expression that compiles and
        // sends gets ICON_VARIABLE_SEND with its box checked.
        SetImages(item, !compiles ? ICON_VARIABLE_BAD : send ? ICON_VARIABLE_SEND : ICON_VARIABLE);
        SetCheck(item, 1, send);
    }
    SetText(item, &text);
}

void TavikPlugin_MidiHook(CUSTOMMIDI* m, void* context, long removed)
{
    if (!m) return;
    if (removed) {
        if (Mapping_Selection.customMidi == m) Tavik_MidiKind.OnDeselect();
        DeleteItem(OwnItem(m));
        return;
    }
    // A record compiles only if all three of its code blocks do.
    bool compiles = Compiles(&m->data1Code) && Compiles(&m->data2Code) && Compiles(&m->channelCode);
    bool created = false;
    TREEITEM* item = EntityItem(m, OwnerItem(m->owner, EngineOf(m->owner, context)), &Tavik_MidiKind, &created);
    if (!item) return;
    // A new record is selected only when none is; the selected record is re-selected so the view
    // shows its change.
    if (created && !Mapping_Selection.customMidi)
        Mapping_SelectCustomMidi(m);
    else if (Mapping_Selection.customMidi == m)
        Mapping_SelectCustomMidi(m);
    cstring<TREEITEM_TEXT_BYTES> text;
    text.Assign(m->text);
    text.AppendChar(compiles ? MARK_PART : MARK_BAD);
    // Only the low byte of status is shown. Example: "Note" with status 0x1B2 that compiles gives
    // "Note", MARK_PART, "=(B2) " and the short name for 0xB2.
    text.AppendFormat("=(%02X) %s", m->status & 0xFF, Midi_StatusShortName(m->status & 0xFF));
    SetImages(item, compiles ? ICON_MIDI : ICON_MIDI_BAD);
    // Bit 0 of flag drives the check box.
    SetCheck(item, 1, (m->flag & 1) != 0);
    SetText(item, &text);
}

void TavikPlugin_ScriptHook(SCRIPT* s, void* context, long removed)
{
    if (!s) return;
    if (removed) {
        if (Mapping_Selection.script == s) Mapping_SelectScript(nullptr);
        ErrorsEntry(s, false, nullptr, nullptr, nullptr, nullptr);
        DeleteItem(OwnItem(s));
        return;
    }
    // A script is bad if its function fails to compile, or if its trigger expression fails when
    // the trigger type is an expression.
    bool bad = !Compiles(&s->functionSymbol.code) ||
               (s->triggerType == TRIGGER_EXPRESSION && !Compiles(&s->triggerSymbol.code));
    // Kept before the item lookup, so a script without an owner item is still listed. The name
    // falls back to the header when the function symbol has no text.
    ErrorsEntry(s, bad, s->owner,
                s->functionSymbol.text && s->functionSymbol.text[0] ? s->functionSymbol.text : Script_Header(s),
                Browser_IconName(ICON_MIDI_BAD), &Tavik_ScriptKind);
    bool created = false;
    TREEITEM* item = EntityItem(s, OwnerItem(s->owner, EngineOf(s->owner, context)), &Tavik_ScriptKind, &created);
    if (!item) return;
    // Same selection rule as MidiHook.
    if ((created && !Mapping_Selection.script) || Mapping_Selection.script == s) Mapping_SelectScript(s);
    cstring<TREEITEM_TEXT_BYTES> text;
    text.Assign(Script_Header(s));
    SetImages(item, bad ? ICON_MIDI_BAD : ICON_MIDI);
    SetCheck(item, 1, (s->flag & 1) != 0);
    SetText(item, &text);
}

void TavikPlugin_ResourceHook(ProjectResource* r, void*, long removed)
{
    if (!r) return;
    // The resource's own back link, not the map, finds its item.
    TREEITEM* item = TreeItem_Check(r->treeItem);
    if (removed) {
        if (Mapping_Selection.resource == r) Mapping_SelectResource(nullptr);
        DeleteItem(item);
        r->treeItem = nullptr;
        return;
    }
    cstring<TREEITEM_TEXT_BYTES> text;
    text.Assign(r->name.text ? r->name.text : "");
    text.AppendChar(' ');
    text.AppendChar(MARK_PART);
    // A resource with no bytes, or a size below 1, shows "empty".
    if (!r->bytes || r->size < 1) {
        text.Append("empty");
    } else {
        i32 w = 0, h = 0;
        ProjectResource_PointSize(r, &w, &h);
        text.AppendFormat("%dx%d", w, h);
        // The shift is capped at 30 to stay within int. Example: "logo", 64 by 32, at scale 1
        // reads "logo ", MARK_PART, "64x32 (2x)".
        if (r->scale > 0) text.AppendFormat(" (%dx)", 1 << (r->scale < 30 ? r->scale : 30));
    }
    if (!item) {
        item = NewItem(Browser.resources, "", ICON_PARAM, ICON_PARAM, r, &Tavik_ResourceKind, 0);
        if (!item) return;
        r->treeItem = item;
        // The first resource seen while none is selected becomes selected.
        if (!Mapping_Selection.resource)
            Mapping_SelectResource(r);
        else if (Mapping_Selection.resource == r)
            Mapping_SelectResource(r);
    } else if (Mapping_Selection.resource == r) {
        Mapping_SelectResource(r);
    }
    SetText(item, &text);
}

void TavikPlugin_CurrentInterfaceHook(WINDOW* interface)
{
    // Ignored while a canvas drag is under way.
    if (Editor_Document.canvasDrag != 0) return;
    EditorWindowHandle* h = Editor_GetHandle(interface);
    if (h && h->kind) h->kind->OnSelect(h, 0);
}

void TavikPlugin_TriggerRuleHook(void* context)
{
    // The rule's row shows only with the project root; updating it there
    // selects the rule's entry and sets its hint.
    MIDIMappingInspector* inspector = Mapping_MidiInspector();
    // Without a context, the engine of the root design is used.
    ENGINE* engine = context ? static_cast<ENGINE*>(context) : Object_FindEngine(Editor_Document.rootDesign);
    if (inspector && engine && inspector->shownObject && inspector->shownObject == engine->rootObject)
        inspector->updateTarget(inspector->shownObject);
}
