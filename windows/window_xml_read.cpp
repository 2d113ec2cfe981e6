// Reading window-tree XML: the parse events of each element applied to the
// tree as they come, with the current window following the WINDOW nesting.
#include <cstring>

#include "foundation/error.h"
#include "windows/window_xml.h"
#include "windows/window_xml_local.h"

// The table is built on the first call by an immediately invoked lambda. C++ initialises a
// function-local static only once, so every later call returns the same object. The reader looks
// attributes up by these, for example "delta_x" for the COPY offset.
const WINDOW_XML_NAMES& WindowXml_Names()
{
    static const WINDOW_XML_NAMES names = [] {
        WINDOW_XML_NAMES n;
        n.cls.Assign("class");
        n.text.Assign("text");
        n.x.Assign("x");
        n.y.Assign("y");
        n.z.Assign("z");
        n.width.Assign("width");
        n.height.Assign("height");
        n.id.Assign("id");
        n.state.Assign("state");
        n.group.Assign("group");
        n.font.Assign("font");
        n.deltaX.Assign("delta_x");
        n.deltaY.Assign("delta_y");
        return n;
    }();
    return names;
}

void WindowXml_Fail(WINDOW_XML_READER* reader, const char* reason)
{
    // Only the first reason is kept. A later failure changes neither reader->failure nor the last
    // error, and ReadXml sets that first reason as the last error again once parsing ends.
    if (reader->failure) return;
    reader->failure = reason;
    Sys_SetLastError("%s", reason);
}

void WindowXml_AddUndo(WINDOW_XML_READER* reader, const string* fragment)
{
    // Nothing is added without an undo string or with an empty fragment. Each fragment is inserted
    // at undoStart, ahead of the earlier ones. After edits A then B the string holds its old text,
    // then B's inverse, then A's inverse, and the old text stays untouched.
    if (!reader->undo || !fragment || !fragment->length) return;
    reader->undo->Insert(i32(reader->undoStart), fragment->text, i32(fragment->length));
}

int WindowXml_WriteUndoPath(WINDOW_XML_READER* reader, WINDOW* window, string* out)
{
    // A read parent that vanished cannot anchor an undo text any more.
    bool live = Window_IsWindow(reader->readParent) && Window_IsWindow(window);
    // Depth 0 means window is the read parent itself: the path is empty and the loop below checks
    // nothing.
    int depth = live ? Window_XmlWritePath(window, out, reader->readParent) : -1;
    if (depth < 0) {
        WindowXml_Fail(reader, "Edit cannot be undone: window not reachable from the read parent");
        return depth;
    }
    // Each level is named as the path wrote it: by id when it has one, else by
    // its text. A sibling before it with the same name would be found instead.
    WINDOW* level = window;
    // Walks from the window up depth levels. At each level the lookup of its owner, by id when
    // nonzero and otherwise by text, must give back that same window. If a level is no longer a
    // window or resolves to another one, the read fails with WINDOW_XML_UNNAMEABLE.
    for (int i = 0; i < depth; i++, level = level->owner) {
        cstring<256> scratch;
        const string* text = level->id ? nullptr : Window_GetText(level, &scratch);
        if (!Window_IsWindow(level) ||
            WindowXml_FindChild(reader, level->owner, WindowXml_ClassName(level), text, level->id) != level) {
            WindowXml_Fail(reader, WINDOW_XML_UNNAMEABLE);
            return -1;
        }
    }
    return depth;
}

namespace {
// Any tag name not in the table below is EL_OTHER and goes to the current window's class as a
// class-specific element.
enum ELEMENT_KIND {
    EL_OTHER,
    EL_VDML,
    EL_WINDOW,
    EL_DELETE,
    EL_COPY,
    EL_RENAME,
    EL_SETID,
};

// A tag without a name reads as "" and so as EL_OTHER. The comparison is case-sensitive: "window"
// is EL_OTHER.
ELEMENT_KIND KindOf(const XML_TAG* tag)
{
    const char* name = tag->text ? tag->text : "";
    static const struct {
        const char* name;
        ELEMENT_KIND kind;
    } kinds[] = {{"WINDOW", EL_WINDOW}, {"VDML", EL_VDML},     {"DELETE", EL_DELETE},
                 {"COPY", EL_COPY},     {"RENAME", EL_RENAME}, {"SETID", EL_SETID}};
    for (const auto& k : kinds)
        if (std::strcmp(name, k.name) == 0) return k.kind;
    return EL_OTHER;
}

// skipDepth counts open WINDOW elements whose content is passed over, so that CloseWindow can
// balance each one. missed counts WINDOW elements left unapplied outside a DELETE. Inside a DELETE
// nothing is pushed, so the depth cap applies only outside it.
void OpenWindow(WINDOW_XML_READER* r, XML_TAG* tag)
{
    // Inside a skipped element, or inside one whose window vanished, the
    // whole content is passed over.
    if (r->skipDepth || r->failure || !Window_IsWindow(r->current)) {
        r->skipDepth++;
        if (!r->deleteDepth) r->missed++;
        return;
    }
    if (!r->deleteDepth && r->depth >= WINDOW_XML_MAX_DEPTH) {
        WindowXml_Fail(r, "Window tree nested too deep");
        r->skipDepth++;
        r->missed++;
        return;
    }
    WINDOW* w = Window_XmlReadWindowTag(r, tag);
    if (!w) {
        r->skipDepth++;
        if (!r->deleteDepth) r->missed++;
        return;
    }
    // Inside a DELETE the found window is reported with 1 and destroyed. Its content is then
    // skipped, since it names children of a window that is gone.
    if (r->deleteDepth) {
        if (r->callback) r->callback(w, r->context, 1);
        if (Window_IsWindow(w)) WindowXml_DestroyChild(r, w);
        r->skipDepth++;
        return;
    }
    u8 pasted = r->copyDepth || (r->flags & WINDOW_XML_READ_PASTE) ? 1 : 0;
    // The level stores the window that was current before, which CloseWindow falls back on. It
    // also stores whether the window came in as a paste, either inside a COPY or with
    // WINDOW_XML_READ_PASTE.
    r->levels[r->depth++] = {w, r->current, pasted};
    r->current = w;
    if (r->callback) r->callback(w, r->context, 0);
}

// The close of a skipped WINDOW only unwinds skipDepth. With no level pushed there is nothing to
// pop.
void CloseWindow(WINDOW_XML_READER* r)
{
    if (r->skipDepth) {
        r->skipDepth--;
        return;
    }
    if (!r->depth) return;
    WINDOW_XML_LEVEL level = r->levels[--r->depth];
    WINDOW* current = r->current;
    if (current == r->shifted) r->shifted = nullptr;
    // The read parent stays current: closing never climbs above it.
    if (current == r->readParent) return;
    // Back to the parent; the root stands for "none". A window that vanished
    // while open gives back the window that was current before it.
    WINDOW* parent = Window_IsWindow(current) ? current->owner : nullptr;
    if (!Window_IsWindow(parent)) parent = Window_IsWindow(level.previous) ? level.previous : r->readParent;
    r->current = parent;
}

// A class-specific element for the current window.
void OpenOther(WINDOW_XML_READER* r, XML_TAG* tag, i32 event)
{
    // Pasted holds only for a tag directly inside a COPY. pasteNesting counts the WINDOW and other
    // elements opened since then, and is raised only after this call.
    if (r->skipDepth || r->failure || !Window_IsWindow(r->current)) return;
    WINDOW* w = r->current;
    u32 flags = u32(event) & WINDOW_XML_READ_EVENT;
    bool pasted = r->copyDepth && r->pasteNesting == 0;
    if (pasted) flags |= WINDOW_XML_READ_PASTE;
    if (r->deleteDepth) flags |= WINDOW_XML_READ_IN_DELETE;
    dstring undo(256);
    int depth = 0;
    string* scratch = nullptr;
    if (pasted && r->undo) {
        // Named before the class runs: it may change the window's text or id.
        depth = WindowXml_WriteUndoPath(r, w, &undo);
        // If the window cannot be named, the read has failed, and the tag is not sent to the
        // class.
        if (depth < 0) return;
        r->undoScratch->Clear();
        scratch = r->undoScratch;
    }
    long result = Window_SendMessage(w, MSG_XML_READ_TAG, long(tag), long(flags), long(scratch));
    // The inverse is kept only when the class reports it applied the tag and wrote something into
    // scratch. It becomes the path, a DELETE around that text, and one close tag for each path
    // level.
    if (result && scratch && scratch->length) {
        undo.Append("<DELETE>\n");
        undo.AppendString(scratch);
        undo.Append("</DELETE>\n");
        Window_XmlWriteCloseTags(&undo, depth);
        WindowXml_AddUndo(r, &undo);
    }
}

int TagEvent(XML_TAG* tag, void* context, i32 event)
{
    WINDOW_XML_READER* r = static_cast<WINDOW_XML_READER*>(context);
    ELEMENT_KIND kind = KindOf(tag);
    // The VDML wrapper is neither counted nor applied, on open or on close.
    if (kind == EL_VDML) return 0;
    const WINDOW_XML_NAMES& names = WindowXml_Names();
    // An empty element (<X/>) is handled as an open directly followed by its close.
    bool opens = event == XML_EVENT_OPEN || event == XML_EVENT_EMPTY;
    bool closes = event == XML_EVENT_CLOSE || event == XML_EVENT_EMPTY;
    if (opens) {
        switch (kind) {
        case EL_DELETE: r->deleteDepth++; break;
        case EL_COPY:
            r->copyDepth++;
            Xml_TakeAttrInts(&tag->attributes, &names.deltaX, &r->deltaX, INT32_MIN, INT32_MAX, 0, 1);
            Xml_TakeAttrInts(&tag->attributes, &names.deltaY, &r->deltaY, INT32_MIN, INT32_MAX, 0, 1);
            break;
        case EL_RENAME:
            r->renameDepth++;
            // A RENAME without a text attribute leaves renameText empty rather than keeping the
            // previous value.
            if (!Xml_TakeAttrString(&tag->attributes, &names.text, &r->renameText)) r->renameText.Clear();
            break;
        case EL_SETID:
            r->setIdDepth++;
            Xml_TakeAttrUInts(&tag->attributes, &names.id, &r->setId, 0, UINT32_MAX, 0, 1);
            break;
        case EL_WINDOW:
            OpenWindow(r, tag);
            if (r->copyDepth) r->pasteNesting++;
            break;
        default:
            OpenOther(r, tag, event);
            if (r->copyDepth) r->pasteNesting++;
            break;
        }
    }
    if (closes) {
        switch (kind) {
        case EL_DELETE: r->deleteDepth--; break;
        case EL_COPY: r->copyDepth--; break;
        case EL_RENAME: r->renameDepth--; break;
        case EL_SETID: r->setIdDepth--; break;
        case EL_WINDOW:
            // pasteNesting is lowered before the window closes, mirroring the raise after
            // OpenWindow.
            if (r->copyDepth) r->pasteNesting--;
            CloseWindow(r);
            break;
        default:
            if (r->copyDepth) r->pasteNesting--;
            break;
        }
        // Finished tags go at once, so memory follows the nesting depth only.
        delete tag;
    }
    return 0;
}
} // namespace

namespace {
// missed is zeroed first, so every early return reports 0. A null text returns 0 without setting
// an error, while a parent that is not a window sets one.
int ReadXml(WINDOW* parent, const char* text, WINDOW_XML_CALLBACK callback, void* context, string* undo, u32 flags,
            int dx, int dy, u64* missed)
{
    if (missed) *missed = 0;
    if (!text) return 0;
    if (parent && !Window_IsWindow(parent)) {
        Sys_SetLastError("Invalid Arguments");
        return 0;
    }
    WINDOW_XML_READER reader{};
    WINDOW_XML_READER* r = &reader;
    // A null parent reads below the root window.
    r->readParent = parent ? parent : Window_Globals.root;
    r->current = r->readParent;
    r->callback = callback;
    r->context = context;
    r->flags = flags;
    r->deltaX = dx;
    r->deltaY = dy;
    r->undo = undo;
    // Undo fragments go after whatever the caller's string already holds.
    r->undoStart = undo ? undo->length : 0;
    // One scratch buffer is cleared and reused for each class tag's undo text.
    dstring scratch(4096);
    r->undoScratch = &scratch;

    XML_DOCUMENT document;
    int parsed = Xml_Parse(&document, text, TagEvent, r);
    // The lookup indexes built during the parse are released before returning, whatever the
    // result.
    WindowXml_FreeIndex(r);
    if (missed) *missed = r->missed;
    // The first reason wins over a parse error met while passing the rest over.
    if (r->failure) Sys_SetLastError("%s", r->failure);
    // 1 only when the parse succeeded and no edit stopped the read.
    return parsed && !r->failure ? 1 : 0;
}
} // namespace

int Window_ReadXml(WINDOW* parent, const char* text, WINDOW_XML_CALLBACK callback, void* context, string* undo,
                   u32 flags, int dx, int dy)
{
    // The same read without a missed count.
    return ReadXml(parent, text, callback, context, undo, flags, dx, dy, nullptr);
}

int Window_ReadXmlCountingMissed(WINDOW* parent, const char* text, WINDOW_XML_CALLBACK callback, void* context,
                                 u32 flags, u64* missed)
{
    // No undo text and no offsets: dx and dy are 0.
    return ReadXml(parent, text, callback, context, nullptr, flags, 0, 0, missed);
}
