// Rename, group, alignment, distribution, stacking order and delete of the
// selection. A window that cannot be named makes the whole edit void.
#include <algorithm>
#include <climits>
#include <vector>

#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "runtime/object.h"
#include "windows/window.h"
#include "windows/window_xml.h"

// Empties both edit texts before an edit builds them, so pieces from an earlier edit never leak
// in.
static void Arrange_Clear()
{
    EditRedoText.Clear();
    EditUndoText.Clear();
}

// Nothing is committed: the reason is shown.
static void Arrange_Fail()
{
    Arrange_Clear();
    Editor_ShowError();
}

// Builds one RENAME piece per selected window, each wrapped in its parent path and closing tags,
// and commits it with redo text only. An empty name just refreshes the inspector.
void Editor_RenameSelection(const char* name)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount || !name) return;
    if (!*name) {
        // The field goes back to the anchor's name (the shell's field shows it).
        Editor_RefreshInspector();
        return;
    }
    Arrange_Clear();
    for (u32 i = 0; i < d->selectionCount; i++) {
        WINDOW* w = d->selection[i]->window;
        dstring piece(512);
        int depth = EditText_ParentPath(&piece, w);
        // A window without a parent path, or with neither text nor id, aborts the whole rename;
        // pieces already built are discarded.
        if (depth < 0 || (!w->text.length && !w->id)) return Arrange_Fail();
        piece.Append("<RENAME text=\"");
        EditText_AppendQuoted(&piece, name);
        piece.Append("\">\n");
        Window_XmlWriteIdentity(&piece, w->klass ? w->klass->text.text : "", &w->text, w->id);
        piece.Append("</RENAME>\n");
        Window_XmlWriteCloseTags(&piece, depth);
        EditRedoText.AppendString(&piece);
    }
    Editor_CommitAction(d, "Rename", &EditRedoText, nullptr);
}

// A selection that is already one group is ungrouped to group 0. Otherwise it gets a free group
// number, with a negative result clamped to 0, which then commits as "UnGroup". Undo restores each
// window's own former group.
void Editor_GroupSelection()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount) return;
    u32 group = Editor_SelectionIsOneGroup() ? 0 : u32(std::max(0, Window_FindFreeGroup(d->selection[0]->window)));
    Arrange_Clear();
    for (u32 i = 0; i < d->selectionCount; i++) {
        WINDOW* w = d->selection[i]->window;
        if (!EditText_Element(&EditRedoText, w, EDIT_GROUP, nullptr, group) ||
            !EditText_Element(&EditUndoText, w, EDIT_GROUP, nullptr, w->group))
            return Arrange_Fail();
    }
    Editor_CommitEditTexts(group ? "Group" : "UnGroup");
}

// One window's geometry pair; false when it cannot be named.
static bool Arrange_Geometry(WINDOW* w, const WINDOWRECT& next)
{
    // Redo records the new rectangle; undo records the current one.
    return EditText_Element(&EditRedoText, w, EDIT_GEOMETRY, &next) &&
           EditText_Element(&EditUndoText, w, EDIT_GEOMETRY, &w->rect);
}

// Aligns every selected window, the anchor included, to the anchor's edge or size. A value other
// than ALIGN_OWN_VALUE replaces that edge or size first. Example: anchor x 10, width 50 gives
// right 60, so 'alir' moves a 20-wide window to x 40.
void Editor_AlignSelection(u32 command, i32 value)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    EditorWindowHandle* ref = Editor_AnchorEntry();
    if (!ref || !ref->kind) return;
    WINDOWRECT r = ref->window->rect;
    i32 x0 = r.x, y0 = r.y, w0 = r.width, h0 = r.height;
    const char* label = nullptr;
    if (value != ALIGN_OWN_VALUE) {
        if (command == FOURCC("alil")) x0 = value;
        if (command == FOURCC("alit")) y0 = value;
        if (command == FOURCC("aliw") || command == FOURCC("alir")) w0 = value;
        if (command == FOURCC("alih") || command == FOURCC("alib")) h0 = value;
    }
    i32 right = x0 + w0, bottom = y0 + h0;
    if (command == FOURCC("alil")) label = "Align Left";
    if (command == FOURCC("alir")) label = "Align Right";
    if (command == FOURCC("alit")) label = "Align Top";
    if (command == FOURCC("alib")) label = "Align Bottom";
    if (command == FOURCC("aliw")) label = "Align Width";
    if (command == FOURCC("alih")) label = "Align Height";
    // An unknown command returns before the texts are touched.
    if (!label) return;
    Arrange_Clear();
    for (u32 i = 0; i < d->selectionCount; i++) {
        WINDOW* w = d->selection[i]->window;
        WINDOWRECT n = w->rect;
        if (command == FOURCC("alil")) n.x = x0;
        if (command == FOURCC("alir")) n.x = right - n.width;
        if (command == FOURCC("alit")) n.y = y0;
        if (command == FOURCC("alib")) n.y = bottom - n.height;
        if (command == FOURCC("aliw")) n.width = w0;
        if (command == FOURCC("alih")) n.height = h0;
        if (!Arrange_Geometry(w, n)) return Arrange_Fail();
    }
    Editor_CommitEditTexts(label);
}

// Spreads the windows so the gaps between neighbours are equal; the first and last keep their
// places. Fewer than three windows do nothing.
void Editor_DistributeSelection(int axis)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    u32 count = d->selectionCount;
    if (count < 3) return;
    auto edge = [axis](WINDOW* w) { return axis ? w->rect.y : w->rect.x; };
    auto size = [axis](WINDOW* w) { return axis ? w->rect.height : w->rect.width; };
    // Each window once, by its edge before the command; equal edges by selection index.
    std::vector<u32> order(count);
    i64 total = 0, minEdge = INT_MAX, maxEdge = 0;
    for (u32 i = 0; i < count; i++) {
        WINDOW* w = d->selection[i]->window;
        order[i] = i;
        total += size(w);
        minEdge = std::min<i64>(minEdge, edge(w));
        maxEdge = std::max<i64>(maxEdge, i64(edge(w)) + size(w));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](u32 a, u32 b) { return edge(d->selection[a]->window) < edge(d->selection[b]->window); });
    // gap = (span - total size) / (count - 1). Example: x 0, 50, 100, each 10 wide: (110 - 30) / 2
    // = 40, so the middle window goes to 0 + 10 + 40 = 50. The truncated remainder is left before
    // the last window.
    i64 gap = (maxEdge - (total + minEdge)) / i64(count - 1);
    Arrange_Clear();
    WINDOW* current = d->selection[order[0]]->window;
    i64 currentEdge = edge(current);
    // Stops before the last window, which stays where it is.
    for (u32 k = 1; k + 1 < count; k++) {
        WINDOW* next = d->selection[order[k]]->window;
        i64 e = currentEdge + size(current) + gap;
        WINDOWRECT n = next->rect;
        (axis ? n.y : n.x) = i32(e);
        if (!Arrange_Geometry(next, n)) return Arrange_Fail();
        current = next;
        currentEdge = e;
    }
    Editor_CommitEditTexts(axis ? "Distribute Y" : "Distribute X");
}

// Changes the stacking order of the selected siblings of the first selected non-interface window.
// Unknown commands and selections of interfaces only do nothing.
void Editor_StackSelection(u32 command)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount) return;
    const char* label = nullptr;
    if (command == FOURCC("fron")) label = "Bring to Front";
    if (command == FOURCC("back")) label = "Send to Back";
    if (command == FOURCC("up  ")) label = "Bring Up";
    if (command == FOURCC("down")) label = "Bring Down";
    if (!label) return;
    // Interfaces stay where they are: the reader orders them by name, so a
    // new order would not survive a save and a reopen. Of a selection that
    // mixes them with objects, the objects move.
    WINDOW* first = nullptr;
    for (u32 i = 0; i < d->selectionCount && !first; i++)
        if (!Window_IsClass(d->selection[i]->window, INTERFACE_TAG)) first = d->selection[i]->window;
    if (!first) return;
    std::vector<WINDOW*> windows;
    // Collects the windows in sibling order and records their indexes before any move is written.
    for (WINDOW* s = Window_GetFirstSibling(first); s; s = s->next) {
        EditorWindowHandle* h = Editor_GetHandle(s);
        if (h && h->selected && h->kind) windows.push_back(s);
    }
    std::vector<i32> index(windows.size());
    for (size_t i = 0; i < windows.size(); i++) index[i] = Window_GetIndex(windows[i]);
    // 'back' and 'up  ' go last to first so that each move keeps the others' order.
    bool backwards = command == FOURCC("back") || command == FOURCC("up  ");
    Arrange_Clear();
    for (size_t k = 0; k < windows.size(); k++) {
        size_t i = backwards ? windows.size() - 1 - k : k;
        // Example: 'fron' sends each window to the end, first to last, so they keep their order
        // there. 'back' inserts each at 0, last to first, with the same effect.
        i32 z = command == FOURCC("fron")   ? INT_MAX
                : command == FOURCC("back") ? 0
                : command == FOURCC("up  ") ? index[i] + 1
                                            : index[i] - 1;
        cstring<32> attr;
        attr.Format("z=\"%d\"", z);
        if (!EditText_Element(&EditRedoText, windows[i], EDIT_IDENTITY_ATTRS, nullptr, 0, attr.text))
            return Arrange_Fail();
    }
    // Undo takes the windows to the end, then puts them back in ascending
    // former index: each then lands among windows already in their places.
    for (size_t i = 0; i < windows.size(); i++)
        if (!EditText_Element(&EditUndoText, windows[i], EDIT_IDENTITY_ATTRS, nullptr, 0, "z=\"2147483647\""))
            return Arrange_Fail();
    for (size_t i = 0; i < windows.size(); i++) {
        cstring<32> attr;
        attr.Format("z=\"%d\"", index[i]);
        if (!EditText_Element(&EditUndoText, windows[i], EDIT_IDENTITY_ATTRS, nullptr, 0, attr.text))
            return Arrange_Fail();
    }
    Editor_CommitEditTexts(label);
}

// Visits only the siblings of the first selected window. Each selected one with a kind appends its
// own delete texts through OnDelete, so selected windows under other parents are not recorded.
void Editor_RecordDeleteSelection(string* redo, string* undo)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount) return;
    for (WINDOW* s = Window_GetFirstSibling(d->selection[0]->window); s; s = s->next) {
        EditorWindowHandle* h = Editor_GetHandle(s);
        if (h && h->selected && h->kind) h->kind->OnDelete(h, redo, undo);
    }
}

// The texts are cleared first so only this delete is committed.
void Editor_DeleteSelection()
{
    Arrange_Clear();
    Editor_RecordDeleteSelection(&EditRedoText, &EditUndoText);
    Editor_CommitEditTexts("Delete");
}
