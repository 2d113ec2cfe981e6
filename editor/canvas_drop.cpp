// Drops on the canvas: module text and files ("Import"), objects from the
// creation palette ("Create Object") and colours ("Edit Property").
#include <cstring>
#include <memory>

#include "editor/canvas_local.h"
#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/editor_object.h"
#include "editor/module_clipboard.h"
#include "editor/param_binding.h"
#include "editor/project_file.h"
#include "runtime/attribute.h"

// What every drag record starts with, and the colour control's record.
struct CANVAS_COLORDRAG {
    // Comes first, as in every record, so Drag_Type can read it.
    u32 type;
    u32 reserved;
    COLOR color;
};

// Reads the leading u32 of a record. A zero data value gives 0, which matches no drag type.
static u32 Drag_Type(long data) { return data ? *reinterpret_cast<const u32*>(data) : 0; }

static void Canvas_SetHighlight(EditorWindowHandle* h, u32 on)
{
    // Repaints only when the state changes.
    if (h->dropHighlight == on) return;
    h->dropHighlight = on;
    Window_Invalidate(h->window);
}

long Canvas_DragEnter(WINDOW* window, EditorWindowHandle* h, long data, bool container)
{
    u32 type = Drag_Type(data);
    bool layout = type == EDITOR_DRAG_XML || type == EDITOR_DRAG_OBJECT;
    // Module and palette drags are refused (0) unless the window numbers its children and has a
    // drop container.
    if (layout && (!Window_HasAutoId(window) || !Editor_FindDropContainer(window))) return 0;
    // Non-containers light up for any accepted drag, colours included. Containers light up only
    // for layout drags.
    if (!container || layout) Canvas_SetHighlight(h, 1);
    return 1;
}

long Canvas_DragLeave(WINDOW*, EditorWindowHandle* h)
{
    Canvas_SetHighlight(h, 0);
    return 1;
}

// The nearest window from this one upward that numbers its children, else the root.
static WINDOW* Canvas_CreationTarget(WINDOW* window)
{
    for (WINDOW* w = window; w; w = Window_GetParent(w))
        if (Window_HasAutoId(w)) return w;
    return Editor_Document.rootDesign;
}

WINDOW* Editor_CreateObject(EditorObject* kind, WINDOW* target, i32 x, i32 y)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!kind) return nullptr;
    // The target can die while a dialog runs (the runtime keeps ticking).
    if (!Window_IsWindow(target)) target = d->rootDesign;
    if (!Window_IsWindow(target)) return nullptr;
    EditRedoText.Clear();
    EditUndoText.Clear();
    // Cleared so that only a window made by this commit can be found afterwards.
    d->lastObjectCreated = nullptr;
    const char* name = kind->displayName.length ? kind->displayName.text : kind->className.text;
    kind->OnCreate(name, target, &EditRedoText, &EditUndoText, x, y);
    if (!EditRedoText.length) return nullptr;
    Editor_ClearSelection();
    Editor_RebuildInspector();
    // The top undo entry and the position are snapshotted, so a change in either shows that the
    // commit was recorded.
    UNDO_ENTRY* before = Undo_TopUndo(&d->history);
    u32 position = d->history.position;
    d->loadMode = 1;
    Editor_CommitAction(d, "Create Object", &EditRedoText, nullptr);
    d->loadMode = 0;
    // A refused commit has read its undo text: the window it made is gone.
    bool recorded = d->history.position != position || Undo_TopUndo(&d->history) != before;
    WINDOW* created = d->lastObjectCreated;
    EditorWindowHandle* h = Editor_GetHandle(created);
    if (!recorded || !h) {
        d->lastObjectCreated = nullptr;
        return nullptr;
    }
    // Auto-mapping can change the window, so its handle is looked up again before selecting.
    if (h->kind) h->kind->OnAutoMap(h);
    if ((h = Editor_GetHandle(created)) && h->kind) h->kind->OnSelect(h, 1);
    return Window_IsWindow(created) ? created : nullptr;
}

static void Canvas_DropColor(WINDOW* window, EditorWindowHandle* h, long data)
{
    Canvas_SetHighlight(h, 0);
    if (!Window_IsClass(window, OBJECT_TAG)) return;
    OBJECT* object = static_cast<OBJECT*>(window);
    ATTRIBUTE_LIST* attributes = Object_GetAttributes(object);
    ATTRIBUTE* color = nullptr;
    // Keeps the last integer attribute whose name matches the colour property.
    for (ATTRIBUTE* a = attributes ? attributes->first : nullptr; a; a = a->next)
        if (a->type == ATTRIBUTE_INT && std::strcmp(a->text, Editor_PropColor.text) == 0) color = a;
    if (!color) return;
    PARAM_BINDING binding = {};
    binding.name.Assign(Editor_PropColor.text);
    binding.target = window;
    binding.kind = PARAM_INTS;
    binding.value = Attribute_Field(color, object);
    binding.count = 1;
    // The dragged colour is stored as the single integer of the property.
    i32 value = i32(reinterpret_cast<const CANVAS_COLORDRAG*>(data)->color);
    if (!Editor_RecordIntListProperty(&binding, &value, 1) || !EditRedoText.length) return;
    // The undo text is passed only when it is non-empty.
    Editor_CommitAction(&Editor_Document, "Edit Property", &EditRedoText,
                        EditUndoText.length ? &EditUndoText : nullptr);
}

static void Canvas_DropModule(WINDOW* window, EditorWindowHandle* h, const EDITOR_DRAGDATA* drag, int x, int y)
{
    Canvas_SetHighlight(h, 0);
    Editor_ClearSelection();
    Editor_SetSelected(window, 1);
    WINDOW* container = Editor_FindDropContainer(window);
    int dx, dy, cx, cy;
    Window_ClientToScreen(window, x, y, &dx, &dy);
    Canvas_DeviceToChildren(container ? container : window, dx, dy, &cx, &cy);
    // The paste offset is the drop point in the container's child coordinates minus the grab
    // offset. A drop at (150, 90) with grab (20, 30) pastes at (130, 60).
    Editor_PasteOffsetX = cx - drag->grabX;
    Editor_PasteOffsetY = cy - drag->grabY;
    // Kind 1 names a file to read. A failed read shows the error instead.
    if (drag->kind == 1) {
        std::unique_ptr<dstring> text(Editor_ReadTextFile(drag->text));
        if (text)
            Editor_PasteText("Import", text->text);
        else
            Editor_ShowError();
    } else if (drag->text) {
        Editor_PasteModule("Import", drag->text);
    }
    Editor_UpdateTitle();
    // Reset so that later pastes are unaffected.
    Editor_PasteOffsetX = Editor_PasteOffsetY = 0;
}

long Canvas_Drop(WINDOW* window, EditorWindowHandle* h, long data, int x, int y, bool container)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    u32 type = Drag_Type(data);
    EditRedoText.Clear();
    EditUndoText.Clear();
    if (type == EDITOR_DRAG_COLOR) {
        // Colour drops on containers are accepted but do nothing.
        if (!container) Canvas_DropColor(window, h, data);
        return 1;
    }
    // Unknown drag types are still reported as handled (1).
    if (type != EDITOR_DRAG_XML && type != EDITOR_DRAG_OBJECT) {
        Canvas_SetHighlight(h, 0);
        return 1;
    }
    if (!Editor_FindDropContainer(window)) {
        Canvas_SetHighlight(h, 0);
        Editor_Alert("Locked Container", "Unlock the container before adding objects.", ALERT_OK);
        return 1;
    }
    const EDITOR_DRAGDATA* drag = reinterpret_cast<const EDITOR_DRAGDATA*>(data);
    if (type == EDITOR_DRAG_XML) {
        Canvas_DropModule(window, h, drag, x, y);
    } else {
        Canvas_SetHighlight(h, 0);
        // A container creates into itself. Any other window creates into the nearest ancestor that
        // numbers its children, or the root.
        WINDOW* target = container ? window : Canvas_CreationTarget(window);
        int dx, dy, cx, cy;
        Window_ClientToScreen(window, x, y, &dx, &dy);
        Canvas_DeviceToChildren(target, dx, dy, &cx, &cy);
        Editor_CreateObject(drag->object, target, cx, cy);
    }
    // Focuses whatever live window with a handle the drop left in lastObjectCreated.
    if (Window_IsWindow(d->lastObjectCreated) && Editor_GetHandle(d->lastObjectCreated))
        Window_SetFocus(d->lastObjectCreated, 0);
    return 1;
}
