/*
 * Turns the selection into module text, and takes module text back in as one paste edit. Copy, Cut
 * and Export build the text in EditRedoText through Editor_CopySelectionAsModule. Duplicate writes
 * the selection into EditUndoText through Editor_WriteSelection. Editor_WriteSelection sets a copy
 * origin that stays in place while every kind's OnCopy runs, then resets it to zero. Paste, Import
 * and Duplicate lead to Editor_PasteModule, which picks a target container and wraps the text in
 * the target's path, a COPY element and, where needed, a new interface. It then commits the text
 * with loadMode at 1. EditRedoText and EditUndoText are shared buffers that each command clears or
 * overwrites.
 */
#include "editor/module_clipboard.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/editor_path.h"
#include "editor/foreign_text.h"
#include "editor/project_file.h"
#include "foundation/error.h"
#include "host/clipboard.h"
#include "host/panels.h"
#include "runtime/object.h"
#include "runtime/schema.h"
#include "windows/window.h"
#include "windows/window_xml.h"

// Written into each paste's COPY element as delta_x and delta_y.
i32 Editor_PasteOffsetX = 0, Editor_PasteOffsetY = 0;

// The selected windows with a kind, in stacking order among their siblings.
static std::vector<EditorWindowHandle*> Module_SelectedInOrder()
{
    std::vector<EditorWindowHandle*> out;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount) return out;
    // Starts at the first sibling of the first selected window, so only selected windows among
    // that window's siblings are collected.
    for (WINDOW* s = Window_GetFirstSibling(d->selection[0]->window); s; s = s->next) {
        EditorWindowHandle* h = Editor_GetHandle(s);
        // Handles without a kind are skipped, since OnCopy is called through the kind.
        if (h && h->selected && h->kind) out.push_back(h);
    }
    return out;
}

void Editor_ComputeCopyOrigin()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // INT_MAX starts a minimum search over the selected handles that have a kind; if none has one,
    // the origin stays at INT_MAX. Example: windows at (40,10) and (25,30) give an origin of
    // (25,10).
    d->copyOriginX = d->copyOriginY = INT_MAX;
    for (u32 i = 0; i < d->selectionCount; i++) {
        EditorWindowHandle* h = d->selection[i];
        if (!h->kind) continue;
        if (h->window->rect.x < d->copyOriginX) d->copyOriginX = h->window->rect.x;
        if (h->window->rect.y < d->copyOriginY) d->copyOriginY = h->window->rect.y;
    }
}

int Editor_WriteSelection(string* out)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount) return 0;
    Editor_ComputeCopyOrigin();
    for (EditorWindowHandle* h : Module_SelectedInOrder()) h->kind->OnCopy(h, out);
    // Reset after the last OnCopy, so later code sees no copy origin.
    d->copyOriginX = d->copyOriginY = 0;
    return 1;
}

void Editor_StartModuleText()
{
    EditRedoText.Assign("<VDML>\n");
    EditRedoText.AppendFormat("<MODULE version=\"%d\"/>\n", SCHEMA_VERSION_CURRENT);
}

int Editor_CopySelectionAsModule()
{
    Editor_StartModuleText();
    // Marks the end of the header, so a selection that writes nothing can be told apart from one
    // that writes text.
    u32 start = EditRedoText.length;
    // A write that adds nothing fails as well; only the header would be copied.
    if (!Editor_WriteSelection(&EditRedoText) || EditRedoText.length == start) {
        EditRedoText.Clear();
        return 0;
    }
    EditRedoText.Append("</VDML>\n");
    // On any failure EditRedoText is left empty; on success it holds the whole module for the
    // caller, which must clear it.
    if (!EditText_Complete(&EditRedoText)) {
        EditRedoText.Clear();
        return 0;
    }
    return 1;
}

void Editor_ExportModule()
{
    // From here on, EditRedoText holds the module, and every exit path below clears it.
    if (!Editor_CopySelectionAsModule()) return;
    EDITOR_PATH chosen;
    // The proposed name is the last library with its extension replaced, or Untitled.vdlib when
    // there is none.
    if (Editor_LastLibrary.length) {
        chosen.AssignString(&Editor_LastLibrary);
        EditorPath_ReplaceExtension(&chosen, ".vdlib");
    } else {
        chosen.Assign("Untitled.vdlib");
    }
    dstring picked(EDITOR_PATH_CAPACITY);
    picked.AssignString(&chosen);
    if (!Mac_SaveFileDialog("Export Selection as Library", &picked, "Library Files", ".vdlib") || !picked.length) {
        EditRedoText.Clear();
        return;
    }
    EDITOR_PATH extended, path, absolutePicked;
    extended.AssignString(&picked);
    // The extension is forced onto the picked name. Editor_ConfirmReplace asks only when this
    // turned the choice into a different file that already exists.
    EditorPath_ReplaceExtension(&extended, ".vdlib");
    if (!EditorPath_MakeAbsolute(extended.text, &path)) {
        EditRedoText.Clear();
        Editor_ShowError();
        return;
    }
    // If the picked name cannot be made absolute, the replace question is skipped.
    if (EditorPath_MakeAbsolute(picked.text, &absolutePicked) &&
        !Editor_ConfirmReplace(absolutePicked.text, path.text)) {
        EditRedoText.Clear();
        return;
    }
    // Only a file that was written becomes the last library, which seeds the next export and
    // import dialogs.
    if (Editor_WriteTextFile(path.text, &EditRedoText))
        Editor_LastLibrary.AssignString(&path);
    else
        Editor_ShowError();
    EditRedoText.Clear();
}

void Editor_ImportModule(const char* argument)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    EDITOR_PATH chosen;
    // A given argument skips the dialog entirely.
    if (argument) {
        chosen.Assign(argument);
    } else {
        dstring title(256);
        title.Assign("Import Module");
        if (EditorWindowHandle* a = Editor_AnchorEntry()) title.AppendFormat(" in '%s'", a->window->text.text);
        dstring picked(EDITOR_PATH_CAPACITY);
        picked.AssignString(&Editor_LastLibrary);
        if (picked.length) EditorPath_ReplaceExtension(&picked, ".vdlib");
        if (!Mac_OpenFileDialog(title.text, &picked, "Library Files", ".vdlib") || !picked.length) return;
        chosen.AssignString(&picked);
    }
    EDITOR_PATH path;
    if (!EditorPath_MakeAbsolute(chosen.text, &path)) {
        Editor_ShowError();
        return;
    }
    std::unique_ptr<dstring> text(Editor_ReadTextFile(path.text));
    if (!text) {
        Editor_ShowError();
        return;
    }
    // The path is remembered as soon as the file is read, even if the text is refused below.
    Editor_LastLibrary.AssignString(&path);
    // strlen stops at the first NUL byte, so a count shorter than the file length means an
    // embedded NUL that would cut the text short.
    if (std::strlen(text->text) != text->length) {
        Editor_ShowError("The text holds a NUL byte");
        return;
    }
    Editor_PasteText("Import", text->text);
    (void)d;
    Editor_UpdateTitle();
}

static bool Module_HasWindows(const char* text)
{
    // A hit counts only when whitespace, '/' or '>' follows it, so "<WINDOWS>" is no window but
    // "<WINDOW class=" is. The search resumes 7 characters on, just past "<WINDOW".
    for (const char* p = std::strstr(text, "<WINDOW"); p; p = std::strstr(p + 7, "<WINDOW")) {
        char c = p[7];
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>') return true;
    }
    return false;
}

// The first pasted window is an interface: it goes to the root design window.
static bool Module_PastesInterfaces(const char* text)
{
    const char* p = std::strstr(text, "<WINDOW");
    if (!p) return false;
    // Only the first WINDOW is looked at. Its class is the first 'class="' found anywhere after
    // it, compared without case. The closing quote is part of the 14 compared characters, so a
    // longer class name does not match.
    const char* c = std::strstr(p, "class=\"");
    return c && strncasecmp(c + 7, "VONDINTERFACE\"", 14) == 0;
}

// Walks up to the window that numbers its children (or the root design window).
static WINDOW* Module_Container(WINDOW* start)
{
    WINDOW* root = Editor_Document.rootDesign;
    WINDOW* w = start;
    while (w && w != root && !Window_HasAutoId(w)) w = Window_GetParent(w);
    return w ? w : root;
}

// With nothing selected, objects go into the shown interface.
static WINDOW* Module_ShownInterface()
{
    WINDOW* root = Editor_Document.rootDesign;
    // Without a root design window there is no target, and null is returned.
    if (!Window_IsWindow(root)) return nullptr;
    WINDOW* shown = Editor_ShownInterface(&Editor_Document);
    return shown ? shown : root;
}

WINDOW* Editor_FindDropContainer(WINDOW* window)
{
    WINDOW* target = Module_Container(window);
    // A container for which Object_FindTopmostMarked finds something is refused with null, as
    // Editor_PasteModule refuses it with the "Locked Container" alert.
    return Object_FindTopmostMarked(target) ? nullptr : target;
}

void Editor_PasteText(const char* label, const char* text)
{
    if (!text) return;
    // Text that fails the check is refused before anything in the document changes.
    if (!EditorText_Check(text, std::strlen(text), EDITOR_TEXT_PASTE)) {
        Editor_ShowError();
        return;
    }
    // Text that already carries a MODULE version is pasted as it is; any other text gets a version
    // 0 MODULE line in front.
    if (Project_ReadModuleVersion(text) >= 0) return Editor_PasteModule(label, text);
    size_t n = std::strlen(text);
    // 32 spare bytes cover the 22-character MODULE line put in front.
    dstring wrapped(u32(n + 32));
    wrapped.Assign("<MODULE version=\"0\"/>\n");
    wrapped.Append(text);
    if (!EditText_Complete(&wrapped)) {
        Editor_ShowError("Not enough memory to paste");
        return;
    }
    Editor_PasteModule(label, wrapped.text);
}

void Editor_PasteModule(const char* label, const char* text)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!text || !Window_IsWindow(d->rootDesign)) return;
    EditorWindowHandle* anchor = Editor_AnchorEntry();
    WINDOW* target;
    // Text without window elements goes straight to the anchor window or the root, with no lock
    // check.
    if (!Module_HasWindows(text)) {
        target = anchor ? anchor->window : d->rootDesign;
    } else {
        // Interfaces live only in the root design window: pasted into the
        // selected interface, the runtime moved them out while the paste was
        // read and the paste could not be undone, so it was refused.
        if (Module_PastesInterfaces(text))
            target = d->rootDesign;
        else if (anchor)
            target = Module_Container(anchor->window);
        else
            target = Module_ShownInterface();
        if (Object_FindTopmostMarked(target)) {
            Editor_Alert("Locked Container", "Unlock the container before adding objects.", ALERT_OK);
            return;
        }
    }
    // The 1024 spare bytes leave room for the target path, the COPY tags and the interface
    // wrapper.
    dstring paste(u32(std::strlen(text) + 1024));
    int depth = 0;
    if (target != d->rootDesign) {
        // For a target below the root, the open tags leading down to it are written first. depth
        // is the number of tags to close after COPY, and a negative value means the path could not
        // be written.
        depth = Window_XmlWritePath(target, &paste, d->rootDesign);
        if (depth < 0) {
            Editor_ShowError();
            return;
        }
    }
    // Objects pasted where nothing can hold them (a new project has no
    // interface) come inside a new interface "Default", as a created object
    // does: left to the runtime, it made that interface itself and the paste
    // could not be undone.
    bool wrap = target == d->rootDesign && Module_HasWindows(text) && !Module_PastesInterfaces(text);
    // Any child of the root that can hold children cancels the wrap.
    for (WINDOW* c = d->rootDesign->first; wrap && c; c = c->next)
        if (Object_CanHoldChildren(c)) wrap = false;
    paste.AppendFormat("<COPY delta_x=\"%d\" delta_y=\"%d\">\n", Editor_PasteOffsetX, Editor_PasteOffsetY);
    if (wrap) paste.Append("<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n");
    paste.Append(text);
    if (wrap) paste.Append("</WINDOW>\n");
    paste.Append("</COPY>\n");
    // Closes the path tags opened above, so the text is balanced again.
    Window_XmlWriteCloseTags(&paste, depth);
    if (!EditText_Complete(&paste)) {
        Editor_ShowError("Not enough memory to paste");
        return;
    }
    Editor_ClearSelection();
    EditRedoText.AssignString(&paste);
    // loadMode is 1 only while the commit reads the paste, and is back at 0 afterwards.
    d->loadMode = 1;
    Editor_CommitAction(d, label, &EditRedoText, nullptr);
    d->loadMode = 0;
}

void Editor_CopyCommand()
{
    if (!Editor_CopySelectionAsModule()) return;
    Mac_SetClipboardText(EditRedoText.text, i32(EditRedoText.length));
    // EditRedoText is a shared buffer, so it is cleared once the clipboard has the text.
    EditRedoText.Clear();
}

void Editor_CutCommand()
{
    // The delete is recorded even when nothing could be copied. The two buffers are cleared and
    // refilled with the delete edit, which is committed as a single "Cut" step.
    Editor_CopyCommand();
    EditRedoText.Clear();
    EditUndoText.Clear();
    Editor_RecordDeleteSelection(&EditRedoText, &EditUndoText);
    Editor_CommitEditTexts("Cut");
}

void Editor_PasteCommand()
{
    int n = Mac_GetClipboardTextLength();
    if (n <= 0) return;
    // The extra byte holds the terminating NUL. got, not n, sets the end, so a shorter read is
    // terminated where it stops.
    std::unique_ptr<char[]> text(new char[size_t(n) + 1]);
    int got = Mac_GetClipboardText(text.get(), n + 1);
    if (got <= 0) return;
    text[size_t(got)] = 0;
    Editor_PasteText("Paste", text.get());
}

void Editor_DuplicateCommand()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    EditRedoText.Clear();
    EditUndoText.Clear();
    if (!d->selectionCount) return;
    // The parent is read before the selection changes, and selected just before the paste.
    WINDOW* parent = Window_GetParent(d->selection[0]->window);
    // The raw OnCopy output is pasted without a VDML or MODULE header, and without the check that
    // Editor_PasteText applies.
    if (!Editor_WriteSelection(&EditUndoText) || !EditUndoText.length) return;
    // The text is copied into a local buffer, so the paste does not read from the shared
    // EditUndoText.
    dstring text(EditUndoText.length + 16);
    text.AssignString(&EditUndoText);
    Editor_Select(parent, 1);
    Editor_PasteModule("Duplicate", text.text);
}
