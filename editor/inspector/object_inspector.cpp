// The object inspector: one frame per inspector page and selected object,
// all at the same place on their page, only the current object's shown. A
// changed selection rebuilds the frames; an unchanged one refills them. The
// per-frame check refills a shown frame whose object changed under it (a
// script's setattribute reports no change).
#include <map>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/frame.h"
#include "controls/static.h"
#include "controls/text_field.h"
#include "editor/edit_builders.h"
#include "editor/inspector/inspector.h"
#include "editor/main_window.h"
#include "host/keys.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/object.h"
#include "runtime/variable.h"
#include "windows/hint.h"
#include "windows/window.h"

namespace {

// Keeps one frame per selected object on every inspector page in step with the editor document.
// BuildObjectPropertiesInspector_BaseFields compares the selection's windows and anchor index with
// the snapshot from its last call. It then calls Rebuild, which destroys each page's children and
// creates fresh frames recorded in handle->panels by page, or Refill, which refills those recorded
// frames. Shown() holds a text signature of each visible frame's object, written by Remember after
// every fill. Inspector_CheckFrames recomputes the signatures and refills only the frames that
// differ. Inspector_ForgetSelection clears both the snapshot and the signatures, so the next build
// is a full rebuild.
struct SNAPSHOT {
    // False until the first build and again after Inspector_ForgetSelection, so the first
    // comparison always reports a change.
    bool taken = false;
    i32 current = 0;
    // The selected windows in selection order, with null for empty slots; compared with vector ==,
    // so a reordered selection also counts as changed.
    std::vector<WINDOW*> windows;
};
SNAPSHOT g_snapshot;

// What each shown frame showed last, for the per-frame check.
std::map<WINDOW*, std::string>& Shown()
{
    // Function-local static, created on first use; the keys are frames and the values are
    // ObjectSignature strings.
    static std::map<WINDOW*, std::string> shown;
    return shown;
}

EDITOR_DOCUMENT* Document() { return &Editor_Document; }

// Checks the handle before its window, so a null handle never gets dereferenced.
bool HandleLive(const EditorWindowHandle* h) { return h && Window_IsWindow(h->window); }

// The anchor index can be negative or past selectionCount, so callers compare it with the
// selection bounds or with a loop index.
i32 Current(EDITOR_DOCUMENT* d) { return d->anchor; }

// Everything of the object a frame can show, as text.
void ObjectSignature(WINDOW* window, std::string* out)
{
    // Cleared first, so a dead window gives an empty signature, which differs from any signature
    // stored while the window was live.
    out->clear();
    if (!Window_IsWindow(window)) return;
    dstring s(512);
    RESOURCE_ENTRY* font = Window_GetFont(window);
    // The prefix holds only the low byte of the flags and the font's requested size, or 0 when
    // there is no font; for example "5|12|".
    s.AppendFormat("%u|%d|", window->flags & 0xFF, font ? i32(font->request.size) : 0);
    if (OBJECT* object = Object_Cast(window)) {
        if (ATTRIBUTE_LIST* list = Object_GetAttributes(object))
            for (ATTRIBUTE* a = list->first; a; a = a->next) {
                // One static buffer of 256 values is reused for every attribute and every call, so
                // all slots are reset before each query.
                static SCRIPT_VALUE values[256];
                // The capacity is passed in through count; afterwards the release loop uses count,
                // capped at 256, as the number of values to release.
                i32 count = 256;
                for (SCRIPT_VALUE& v : values) Parser_InitValue(&v);
                // An attribute whose value can't be read adds nothing to the signature, but its
                // values are still released below.
                if (Object_GetAttributeValue(object, a->text, values, &count)) {
                    s.AppendFormat("%s=", a->text);
                    Parser_FormatValues(values, u32(count), &s, 6);
                    s.AppendChar('|');
                }
                for (i32 i = 0; i < count && i < 256; i++) Parser_ReleaseValue(&values[i]);
            }
        // Variable expressions are appended in list order, so reordering the variables also
        // changes the signature.
        for (VARIABLE* v = object->variables.first; v; v = v->next) {
            s.AppendString(&v->expression);
            s.AppendChar('|');
        }
    }
    out->assign(s.text ? s.text : "");
}

void Remember(WINDOW* frame, EditorWindowHandle* handle)
{
    // A hidden frame loses its entry. When it is shown again, the next Inspector_CheckFrames finds
    // no entry and refills it.
    if (!Window_IsVisible(frame)) {
        Shown().erase(frame);
        return;
    }
    // The signature is taken from the handle's object, not from the frame. operator[] creates the
    // entry if it is missing.
    ObjectSignature(handle->window, &Shown()[frame]);
}

// A live colour drag of a frame about to go: the object shows its stored colour again.
void CancelLiveColors(WINDOW* w)
{
    // Walks every descendant depth-first; the recursive call below descends into each child after
    // it has been checked.
    for (WINDOW* c = w ? w->first : nullptr; c; c = c->next) {
        PARAM_BINDING* b = ParamBinding_Get(c);
        // Acts only on shadowed bindings that have a shadow array, a value array, a live target
        // and an index in [0, count).
        if (b && b->kind == PARAM_SHADOWED && b->shadow && b->value && Window_IsWindow(b->target) && b->index >= 0 &&
            b->index < b->count) {
            i32 stored = static_cast<const i32*>(b->value)[b->index];
            // Copies the stored value back into the shadow slot and repaints the target only when
            // they differ, so an idle binding causes no repaint.
            if (b->shadow[b->index] != stored) {
                b->shadow[b->index] = stored;
                Window_Invalidate(b->target);
            }
        }
        CancelLiveColors(c);
    }
}

i32 MeasureFrame(WINDOW* frame)
{
    // A content height of 2 or more is used as it stands. Otherwise the height comes from the
    // children, and a frame with no children gets 1.
    if (frame->contentHeight >= 2) return frame->contentHeight;
    if (!frame->first) return 1;
    WINDOWRECT r;
    Window_GetChildrenExtent(frame, &r);
    // The bottom edge of the children's extent; for example, children spanning y=4 with height 30
    // give 34, and anything below 1 becomes 1.
    i32 h = r.y + r.height;
    return h < 1 ? 1 : h;
}

// Disables a direct child of the current frame when another selected
// object's frame on the page lacks that id or holds another class under it.
void EnableAcross(EDITOR_DOCUMENT* d, u32 page)
{
    // Does nothing unless the anchor names a selected slot that holds a frame for this page.
    i32 current = Current(d);
    if (current < 0 || u32(current) >= d->selectionCount) return;
    EditorWindowHandle* h = d->selection[current];
    if (!h || h->panelCount <= page) return;
    for (WINDOW* child = h->panels[page]->first; child; child = child->next) {
        // Each child is re-enabled first, so a child disabled by an earlier pass recovers once the
        // selection matches again.
        Window_Enable(child, 1);
        // Children with id 0 are never compared and stay enabled.
        if (!child->id) continue;
        for (u32 i = 0; i < d->selectionCount; i++) {
            EditorWindowHandle* other = d->selection[i];
            if (i == u32(current) || !other || !other->panelCount) continue;
            // An object with fewer frames is compared through its last frame; an object with none
            // is skipped.
            WINDOW* frame = other->panels[page < other->panelCount ? page : other->panelCount - 1];
            WINDOW* match = Window_FindById(frame, child->id);
            // The first other object that lacks the id, or has a different klass under it,
            // disables the child and ends its search.
            if (!match || match->klass != child->klass) {
                Window_Enable(child, 0);
                break;
            }
        }
    }
}

void Rebuild(EDITOR_DOCUMENT* d)
{
    Inspector_ClearRefusals();
    Shown().clear();
    // Live colour drags are cancelled while the old frames still exist, since the page children
    // are destroyed below.
    for (u32 p = 0; p < d->panelCount; p++) CancelLiveColors(d->panels[p]);
    for (u32 i = 0; i < d->selectionCount; i++)
        if (d->selection[i]) d->selection[i]->panelCount = 0;
    if (!d->panelCount) return;
    // With pages but no selection, the pages are emptied and only the caption is updated.
    if (!d->selectionCount) {
        for (u32 p = 0; p < d->panelCount; p++) Window_DestroyChildren(d->panels[p]);
        Inspector_UpdateCaption();
        return;
    }
    for (u32 p = 0; p < d->panelCount; p++) {
        WINDOW* page = d->panels[p];
        if (!Window_IsWindow(page)) continue;
        Window_DestroyChildren(page);
        // Only the first page gets the common block; its returned value becomes the top offset of
        // every object frame on that page.
        i32 top = p == 0 ? Inspector_BuildCommonBlock(page, d) : 0;
        const char* pageName = page->text.text;
        i32 largest = 1;
        for (u32 i = 0; i < d->selectionCount; i++) {
            EditorWindowHandle* h = d->selection[i];
            // Created one unit tall at the top offset; after filling, it is resized to its
            // measured height.
            WINDOWLAYOUT layout = Window_MakeLayout(0, top, 0, 1, LAYOUT_HSTRETCH);
            // The id depends only on the page and object indices, so a rebuild recreates the same
            // ids.
            WINDOW* frame = Window_Create("FRAME", "", page, int(Inspector_FrameId(int(p), int(i))), {}, layout);
            if (!frame) continue;
            Frame_SetStyle(frame, 0);
            // Every frame starts hidden. Only frames of live handles with a kind are filled, and
            // only the current object's frame is shown.
            Window_Show(frame, 0, 0);
            if (HandleLive(h) && h->kind) {
                Inspector_UpdateFrame(frame, h, pageName, 1);
                Window_Show(frame, i32(i) == Current(d), 0);
                Window_SetMessageProc(frame, ObjectInspector_Message, 1);
            }
            // Frames of dead handles are still recorded, which keeps panels[p] matching page p; at
            // most 16 frames are kept per handle.
            if (h && h->panelCount < 16) h->panels[h->panelCount++] = frame;
            i32 height = MeasureFrame(frame);
            Window_SetLayout(frame, 0, top, 0, height, LAYOUT_HSTRETCH);
            if (height > largest) largest = height;
            // Remember runs after the frame is shown or hidden, so only the current object's frame
            // gets a signature.
            if (HandleLive(h) && h->kind) Remember(frame, h);
        }
        // All frames overlap at the same top offset, so the scroll height is the top offset plus
        // the tallest frame.
        Window_SetScrollSize(page, 0, largest + top);
        // Runs after every frame on the page exists, because it looks up the other objects'
        // frames.
        EnableAcross(d, p);
    }
}

void Refill(EDITOR_DOCUMENT* d)
{
    Inspector_ClearRefusals();
    Inspector_UpdateCaption();
    for (u32 p = 0; p < d->panelCount; p++) {
        // A page that is no longer a window is filled with an empty page name.
        const char* pageName = Window_IsWindow(d->panels[p]) ? d->panels[p]->text.text : "";
        for (u32 i = 0; i < d->selectionCount; i++) {
            EditorWindowHandle* h = d->selection[i];
            if (!h) continue;
            // A handle with no frame for this page ends the whole refill, not just this object;
            // later pages and objects stay as they were.
            if (h->panelCount < p + 1 || !Window_IsWindow(h->panels[p])) return;
            // Dead handles keep their frames but are not filled or re-shown.
            if (!HandleLive(h)) continue;
            Inspector_UpdateFrame(h->panels[p], h, pageName, 0);
            Window_Show(h->panels[p], i32(i) == Current(d), 0);
            Remember(h->panels[p], h);
        }
    }
}

// A null document falls back to the global one.
void OnRebuild(EDITOR_DOCUMENT* d) { BuildObjectPropertiesInspector_BaseFields(d ? d : Document()); }

// OnRebuild and Inspector_Refresh, handed to the editor by Inspector_Install.
const EDITOR_INSPECTORS g_inspectors = {OnRebuild, Inspector_Refresh};

} // namespace

u32 Inspector_Hash(const char* text)
{
    // XORs each byte into the state and then multiplies, with unsigned wrap-around modulo 2^32; a
    // null or empty string returns the starting value.
    u32 h = 0x811C9DC5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; p++) {
        h ^= *p;
        h *= 0x01000193u;
    }
    return h;
}

u32 Inspector_FrameId(int page, int object)
{
    cstring<64> name;
    // For example, page 1 and object 2 hash the text "ObjectInspectorPanel_1_2".
    name.Format("ObjectInspectorPanel_%d_%d", page, object);
    return Inspector_Hash(name.text);
}

int Inspector_UpdateFrame(WINDOW* frame, EditorWindowHandle* handle, const char* pageName, int create)
{
    // Returns 0 without calling the kind when the frame or handle is dead or the handle has no
    // kind; otherwise returns the kind's result.
    if (!Window_IsWindow(frame) || !HandleLive(handle) || !handle->kind) return 0;
    return handle->kind->OnUpdateInspector(frame, handle, pageName ? pageName : "", u32(create));
}

void BuildObjectPropertiesInspector_BaseFields(EDITOR_DOCUMENT* d)
{
    if (!d) d = Document();
    std::vector<WINDOW*> windows;
    // Empty selection slots are recorded as null, so the position of an empty slot also counts in
    // the comparison.
    for (u32 i = 0; i < d->selectionCount; i++) windows.push_back(d->selection[i] ? d->selection[i]->window : nullptr);
    // A refill needs a previous snapshot, the same anchor and the same windows in the same order;
    // anything else rebuilds.
    bool unchanged = g_snapshot.taken && g_snapshot.current == Current(d) && g_snapshot.windows == windows;
    // The snapshot is replaced before the rebuild or refill, so the next call compares against
    // this selection.
    g_snapshot.windows = windows;
    g_snapshot.current = Current(d);
    g_snapshot.taken = true;
    Editor_UpdateSelectionButtons();
    if (unchanged)
        Refill(d);
    else
        Rebuild(d);
}

// Unlike Refill, walks each handle's own recorded frames, takes the page name from each frame's
// parent and does not change which frame is shown.
void Inspector_Refresh()
{
    EDITOR_DOCUMENT* d = Document();
    Inspector_ClearRefusals();
    for (u32 i = 0; i < d->selectionCount; i++) {
        EditorWindowHandle* h = d->selection[i];
        if (!HandleLive(h) || !h->kind) continue;
        for (u32 p = 0; p < h->panelCount; p++) {
            WINDOW* frame = h->panels[p];
            if (!Window_IsWindow(frame)) continue;
            WINDOW* page = Window_GetParent(frame);
            Inspector_UpdateFrame(frame, h, page ? page->text.text : "", 0);
            Remember(frame, h);
        }
    }
    Inspector_UpdateCaption();
}

// Ignores its arguments and always reports success.
int Inspector_NoPanel(WINDOW*, EditorWindowHandle*, int) { return 1; }

void Inspector_Install() { Editor_SetInspectors(&g_inspectors); }

void Inspector_ForgetSelection()
{
    // Resetting taken to false makes the next BuildObjectPropertiesInspector_BaseFields rebuild.
    g_snapshot = SNAPSHOT();
    Shown().clear();
}

WINDOW* Inspector_FrameOf(WINDOW* control)
{
    EDITOR_DOCUMENT* d = Document();
    // Climbs from the control itself, which matches when its own parent is a page, and returns the
    // first ancestor that is a direct child of a page. This can also be a control of the common
    // block. It returns null when no page is reached.
    for (WINDOW* w = control; w; w = Window_GetParent(w)) {
        WINDOW* parent = Window_GetParent(w);
        for (u32 p = 0; p < d->panelCount; p++)
            if (parent && parent == d->panels[p]) return w;
    }
    return nullptr;
}

int Inspector_CheckFrames()
{
    EDITOR_DOCUMENT* d = Document();
    int refilled = 0;
    std::string now;
    // Checks only visible frames of live handles with a kind; the same signature buffer is reused
    // for each frame.
    for (u32 i = 0; i < d->selectionCount; i++) {
        EditorWindowHandle* h = d->selection[i];
        if (!HandleLive(h) || !h->kind) continue;
        for (u32 p = 0; p < h->panelCount; p++) {
            WINDOW* frame = h->panels[p];
            if (!Window_IsWindow(frame) || !Window_IsVisible(frame)) continue;
            ObjectSignature(h->window, &now);
            auto it = Shown().find(frame);
            // A frame that has no stored entry is always refilled.
            if (it != Shown().end() && it->second == now) continue;
            WINDOW* page = Window_GetParent(frame);
            Inspector_UpdateFrame(frame, h, page ? page->text.text : "", 0);
            Shown()[frame] = now;
            refilled++;
        }
    }
    // The caption is updated once, and only when at least one frame was refilled; the count is
    // returned.
    if (refilled) Inspector_UpdateCaption();
    return refilled;
}
