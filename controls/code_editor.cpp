/*
 * Implements the script editor control on top of TextEditorWindowBase: the zv::TextEditor holds
 * the text, selections, layout and undo, and the window adds an editing phase, scrolling, key
 * commands and notices to its owner. A phase starts on a click, or on focus gained without a
 * click, and sends MSG_CHANGE_BEGIN. It ends on focus loss, Escape or Command-Return and sends
 * MSG_CHANGE_END. Edits made by its own key handling are reported once through Accepted while
 * inKey makes the editor's delegate skip them; changes that arrive while no key is being handled
 * are reported by that delegate. Undo histories live in a process-wide registry keyed by id, and a
 * BeginUpdate/EndUpdate counter holds back repaints.
 */
#include "controls/code_editor.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "controls/text/utf8_text.h"
#include "controls/scrollbar.h"
#include "controls/text_control.h"
#include "windows/input.h"

using zv::TextEditor;
using namespace zv::keyboard;

namespace {

// The class prototype: CodeEditor_Register registers it, and Cast checks every window passed to
// the public functions against it.
WINDOW CodeEditor_Prototype;

// Shared histories by id, and the one every detached editor shares.
struct CodeEditorUndoRegistry {
    // One history per id, made on the first attach under that id; editors attached under the same
    // id are given the same shared_ptr.
    std::unordered_map<i32, std::shared_ptr<zv::UndoManager>> managers;
    // The history given to an editor on detach; every detached editor shares this one object.
    std::shared_ptr<zv::UndoManager> detached = std::make_shared<zv::UndoManager>();
    CodeEditorUndoRegistry() { managers.max_load_factor(1.0f); }
};

CodeEditorUndoRegistry& Registry()
{
    // Built on the first call; CodeEditor_Register calls Registry() so that it exists before any
    // editor attaches.
    static CodeEditorUndoRegistry registry;
    return registry;
}

struct CODEEDITORWINDOW;

// Hears undo and redo that another editor on the same history applies here.
struct CodeEditorListener : TextEditor::Delegate {
    // The editor window this listener reports for; set once, in the window's member initialiser.
    CODEEDITORWINDOW* window;
    explicit CodeEditorListener(CODEEDITORWINDOW* w) : window(w) {}
    void textChanged(TextEditor& editor, const std::vector<TextEditor::TextChange>& changes) override;
    void selectionChanged(TextEditor& editor) override {}
};

struct CODEEDITORWINDOW : TextEditorWindowBase {
    // 1 between MSG_CHANGE_BEGIN and MSG_CHANGE_END; it guards both, so each is sent once per
    // phase.
    u8 editing = 0;
    // Depth of CodeEditor_BeginUpdate calls; Repaint invalidates only at zero or below, and
    // EndUpdate invalidates when the depth drops back to zero.
    i32 updates = 0;
    u8 inKey = 0; // its own key is being handled
    // Made together with the window and handed to the editor in the constructor.
    std::shared_ptr<CodeEditorListener> listener = std::make_shared<CodeEditorListener>(this);

    CODEEDITORWINDOW() { editor.setDelegate(listener); }

    void Repaint()
    {
        if (updates <= 0) Window_Invalidate(this);
    }
    void ContentHeight();
    void Changed(); // content height, caret into view, repaint
    bool Accepted();
    void EndEdit();
    void SetFontSize(i32 size);
    void LineCommand(int which);

    i32 OnCreate() override;
    i32 OnSize() override;
    i32 OnRedraw(int x, int y) override;
    i32 OnMouseDown(CURSOR* cursor, const MouseEvent& event) override;
    i32 OnMouseUp(CURSOR* cursor) override;
    i32 OnMouseMove(CURSOR* cursor, const MouseEvent& event) override;
    i32 OnKeyDown(const KeyEvent& event) override;
    i32 HandleKey(const KeyEvent& event);
    i32 OnFocus(bool gained, bool fromClick) override;
    bool WantsScrollBarFirst() override { return true; }
    void SetText(std::string_view text) override;
};

WINDOW* NewCodeEditor() { return new CODEEDITORWINDOW; }

void CodeEditorListener::textChanged(TextEditor&, const std::vector<TextEditor::TextChange>&)
{
    // During a key, HandleKey calls Accepted itself, so skipping here keeps each key to one
    // MSG_TEXT_CHANGED.
    if (!window->inKey) window->Accepted();
}

CODEEDITORWINDOW* Cast(WINDOW* window, const char* what)
{
    // The caller's name goes into the line written for a null or foreign window, and the result is
    // then null.
    return static_cast<CODEEDITORWINDOW*>(TextControl_Checked(window, &CodeEditor_Prototype, what, "code editor"));
}

void CODEEDITORWINDOW::ContentHeight()
{
    // The scroll size is set only when the measured height differs from contentHeight.
    i32 h = TextControl_ContentHeight(this, 16);
    if (h != contentHeight) Window_SetScrollSize(this, 0, h);
}

void CODEEDITORWINDOW::Changed()
{
    ContentHeight();
    TextControl_ScrollCaretVertically(this, 1);
    Repaint();
}

bool CODEEDITORWINDOW::Accepted()
{
    // The height is refreshed before the caret scroll, so the scroll works against the current
    // text height.
    Changed();
    // Returns the owner's answer to MSG_TEXT_CHANGED; the callers here ignore it.
    return TextControl_Notify(this, MSG_TEXT_CHANGED, 0);
}

i32 CODEEDITORWINDOW::OnCreate()
{
    // The vertical bar stays shown even for short text; one client inset is the scroll bar's width
    // plus 2, and the other three are 8.
    flags |= WINDOW_VSCROLL_ALWAYS;
    Window_SetClientLayout(this, 8, 8, Window_GetScrollBarSize(this) + 2, 8, LAYOUT_STRETCH);
    // No cap of its own: a script's limit is its owner's to check, and a
    // fixed cap would drop typed and pasted text without a word.
    maxLength = 0;
    // No line breaking: each line stays one line, however long.
    editor.setLineBreakMode(zv::LINEBREAK_NONE);
    // The layout covers the whole text, not just the view, so a long script scrolls.
    editor.setTruncationMode(zv::TRUNCATE_NONE);
    editor.setFont(zv::Font::monospaceFont(12));
    WINDOWRECT client;
    Window_GetClientRect(this, &client);
    // The editor lays out inside the client rectangle; OnSize repeats this so the layout follows
    // resizes.
    editor.setMaxSize({float(client.x), float(client.y), float(client.width), float(client.height)});
    editor.setVerticalAlignment(0);
    editor.setHorizontalAlignment(0);
    // RGBA floats: white text and a yellow caret.
    const float text[4] = {1, 1, 1, 1}, caret[4] = {1, 1, 0, 1};
    TextControl_SetColors(this, text, caret);
    ContentHeight();
    return 1;
}

i32 CODEEDITORWINDOW::OnSize()
{
    WINDOWRECT client;
    Window_GetClientRect(this, &client);
    editor.setMaxSize({float(client.x), float(client.y), float(client.width), float(client.height)});
    ContentHeight();
    return 1;
}

i32 CODEEDITORWINDOW::OnRedraw(int x, int y)
{
    // The rounded background is drawn only when the driver provides that routine.
    if (Gfx_Driver.FillRoundRect)
        Gfx_Driver.FillRoundRect(0, 0, Window_GetWidth(this), Window_GetHeight(this), 4, 0x0A0A0D);
    // The layout goes through the driver's draw hook with the negated scroll offset in the upper
    // 32 bits of the argument and zero below; for scrollY 40 the upper half holds u32(-40).
    Gfx_CallDrawHook(&Gfx_Driver, &editor.layout(), u64(u32(-scrollY)) << 32);
    // The scroll bar is painted last, over the text.
    ScrollBar_Redraw(this, x, y);
    return 1;
}

i32 CODEEDITORWINDOW::OnMouseDown(CURSOR* cursor, const MouseEvent& event)
{
    if (!Window_IsEnabled(this) || !Window_IsWindow(this)) return 0;
    // The capture sends later moves and the release here; OnMouseMove and OnMouseUp act only while
    // it is held.
    Cursor_Capture(cursor, this);
    bool began = false;
    // Only the first click of a phase starts it, and the focus is set with the click flag, so
    // OnFocus leaves the caret alone. The focus change can destroy the window, hence the check
    // after it.
    if (!editing) {
        editing = 1;
        began = true;
        Window_SetFocus(this, 1);
        if (!Window_IsWindow(this)) return 1;
    }
    MouseEvent e = event;
    // Adds the scroll offset to turn window coordinates into layout coordinates; a click at y 10
    // with scrollY 200 reaches the editor as y 210.
    e.y += float(scrollY);
    editor.mouseDown(e);
    Repaint();
    // MSG_CHANGE_BEGIN goes out after the click has placed the caret and the repaint is asked for.
    if (began) TextControl_Notify(this, MSG_CHANGE_BEGIN, 0);
    return 1;
}

i32 CODEEDITORWINDOW::OnMouseMove(CURSOR* cursor, const MouseEvent& event)
{
    if (!Window_IsEnabled(this)) return 0;
    // Without capture a move is swallowed and selects nothing.
    if (!Window_HasCapture(this)) return 1;
    MouseEvent e = event;
    e.y += float(scrollY);
    editor.mouseDragged(e);
    // Scrolls while dragging, so a selection can be extended past the visible lines.
    TextControl_ScrollCaretVertically(this, 1);
    Repaint();
    return 1;
}

i32 CODEEDITORWINDOW::OnMouseUp(CURSOR* cursor)
{
    if (!Window_IsEnabled(this) || !Window_HasCapture(this)) return 0;
    Window_ReleaseCapture(this);
    Repaint();
    return 1;
}

i32 CODEEDITORWINDOW::OnFocus(bool gained, bool fromClick)
{
    // Focus gained without a click begins a phase with the caret at offset 0 and the view at the
    // top; CodeEditor_Focus takes this path.
    if (gained && !fromClick && !editing) {
        editing = 1;
        editor.setSelections({{{0, 0}, {0, 0}, 0}});
        Window_SetScrollPos(this, 0, 0);
        Repaint();
        TextControl_Notify(this, MSG_CHANGE_BEGIN, 0);
    } else if (!gained && editing) {
        EndEdit();
    }
    return 1;
}

void CODEEDITORWINDOW::EndEdit()
{
    // Ending twice sends only one MSG_CHANGE_END.
    if (!editing) return;
    editing = 0;
    editor.clearSelections();
    Window_ReleaseCapture(this);
    Repaint();
    // The notice comes last, after the selections, capture and repaint are settled.
    TextControl_Notify(this, MSG_CHANGE_END, 0);
}

void CODEEDITORWINDOW::SetFontSize(i32 size)
{
    // Sizes outside 9 to 21 are ignored, not clamped.
    if (size < 9 || size > 21) return;
    zv::Font f = editor.font();
    f.size = u32(size);
    editor.setFont(f);
    Changed();
}

enum { LINE_COMMENT, LINE_INDENT, LINE_UNINDENT };

void CODEEDITORWINDOW::LineCommand(int which)
{
    // Offsets refer to before, the text as it was. d is how far the edits so far have moved later
    // offsets, which works because the line starts are ascending. For example, to comment lines at
    // 0 and 10, the insert at 0 makes d 2, so the second insert goes in at 12.
    std::vector<u64> lines = CodeEditor_TouchedLineStarts(this);
    if (lines.empty()) return;
    const std::string before = editor.text();
    zv::UndoManager* undo = editor.undoManager();
    // The typing group before the command closes first, so the command is its own step.
    editor.closeUndoGroup();
    // Everything up to endGroup undoes as one step.
    undo->beginGroup();
    i64 d = 0;
    // Lines are uncommented only when every touched line starts with "//"; if any does not, every
    // line gets "//", so mixed lines all end up commented.
    bool commented = which == LINE_COMMENT;
    if (which == LINE_COMMENT)
        for (u64 p : lines) commented = commented && before.compare(p, 2, "//") == 0 && p + 2 <= before.size();
    for (u64 p : lines) {
        u64 at = u64(i64(p) + d);
        if (which == LINE_COMMENT && commented) {
            if (editor.replace(at, 2, "")) d -= 2;
        } else if (which == LINE_COMMENT) {
            if (editor.replace(at, 0, "//")) d += 2;
        } else if (which == LINE_INDENT) {
            // Indent puts one tab at the start of each line.
            if (editor.replace(at, 0, "\t")) d += 1;
        } else if (p < before.size()) {
            u64 n = 0;
            if (before[p] == '\t')
                n = 1;
            else
                while (n < 4 && p + n < before.size() && before[p + n] == ' ') n++;
            // d shrinks by what was removed, and only when the editor accepted the removal.
            if (n && editor.replace(at, n, "")) d -= i64(n);
        }
    }
    undo->endGroup();
    // One MSG_TEXT_CHANGED for the whole command; when it runs from a key, inKey is still set, so
    // the listener adds none.
    Accepted();
}

i32 CODEEDITORWINDOW::OnKeyDown(const KeyEvent& event)
{
    if (!Window_IsEnabled(this)) return 0;
    // inKey stays set while the editor changes text for this key, so the listener leaves the
    // reporting to the Accepted calls in HandleKey.
    inKey = 1;
    i32 r = HandleKey(event);
    // Handling a key can destroy the window, so the flag is cleared only if the window still
    // exists.
    if (Window_IsWindow(this)) inKey = 0;
    return r;
}

i32 CODEEDITORWINDOW::HandleKey(const KeyEvent& event)
{
    KeyModifierSet mods = event.modifiers;
    bool character = event.kind == TextEditor::KEY_CHARACTER;
    u32 c = event.character;
    // Ends the phase and gives the focus away if this window still holds it; used for Escape and
    // Command-Return.
    auto end = [&] {
        EndEdit();
        if (Window_IsWindow(this) && Window_GetFocus() == this) Window_SetFocus(nullptr, 0);
        return 1;
    };
    // Passes the key to the editor; an unhandled key answers 0, and a handled one is reported as a
    // change.
    auto general = [&] {
        if (!editor.keyDown(event)) return 0;
        Accepted();
        return 1;
    };
    // A character with no room is swallowed (the answer is 1) instead of being inserted.
    auto roomFor = [&](u32 code) { return TextControl_HasRoomFor(this, code); };
    if (event.kind == TextEditor::KEY_RETURN) {
        if (mods & MOD_COMMAND) return end();
        if (mods & MOD_OPTION) {
            // Option-Return goes to the editor but answers 0 and is not reported through Accepted.
            editor.keyDown(event);
            return 0;
        }
        if (!roomFor('\n')) return 1;
        return general();
    }
    if (event.kind == TextEditor::KEY_ESCAPE) return end();
    if (character && (mods & MOD_COMMAND)) {
        i32 size = i32(editor.font().size);
        switch (c) {
        case '+':
        // Grow: the size is clamped to 7..19 and then raised by 2, so the result is 9..21; 12
        // becomes 14, and 21 stays 21.
        case '=': SetFontSize(std::min(std::max(size, 7), 19) + 2); return 1;
        // Shrink: the size is raised to at least 11, lowered by 2 and capped at 21; 12 becomes 10,
        // and 9 stays 9.
        case '-': SetFontSize(std::min(std::max(size, 11) - 2, 21)); return 1;
        case '/':
        // Either '/' or 191 toggles comments.
        case 191: LineCommand(LINE_COMMENT); return 1;
        case '[': LineCommand(LINE_UNINDENT); return 1;
        case ']': LineCommand(LINE_INDENT); return 1;
        default: break;
        }
        // The modifiers must match exactly: Command with any other modifier skips cut, paste and
        // copy here and goes to the editor.
        if (mods == MOD_COMMAND && c == 'x') {
            if (TextControl_Cut(this)) Accepted();
            return 1;
        }
        if (mods == MOD_COMMAND && c == 'v') {
            u64 room = TextControl_RemainingRoom(this);
            if (room == 0) return 1;
            std::string text = TextControl_ReadClipboard();
            // The paste is cut to the room left by Utf8Text_Cut; with no room, or nothing left
            // after the cut, the text stays as it was and nothing is reported.
            text.resize(Utf8Text_Cut(text, room));
            if (!text.empty()) {
                editor.insertText(text);
                Accepted();
            }
            return 1;
        }
        if (mods == MOD_COMMAND && c == 'c') {
            TextControl_Copy(this);
            return 1;
        }
        return general();
    }
    // Plain characters and an unmodified Tab need room; a Tab with modifiers goes straight to the
    // editor.
    if (character && !roomFor(c)) return 1;
    if (event.kind == TextEditor::KEY_TAB && mods == 0 && !roomFor('\t')) return 1;
    return general();
}

void CODEEDITORWINDOW::SetText(std::string_view text)
{
    // Sends no notification and leaves the editing phase as it is.
    editor.setText(text);
    editor.clearSelections();
    ContentHeight();
    Repaint();
}

} // namespace

void CodeEditor_Register()
{
    // Builds the undo registry at registration time.
    Registry();
    Control_RegisterPrototype(&CodeEditor_Prototype, "CODEEDITOR", FOURCC("_SRC"), NewCodeEditor, TextControl_Delete,
                              TextControl_Message, TextControl_Redraw);
}

WINDOW* CodeEditor_Check(WINDOW* window) { return Cast(window, "CodeEditor_Check"); }

void CodeEditor_SetText(WINDOW* window, const char* text)
{
    if (auto* t = Cast(window, "CodeEditor_SetText")) t->SetText(text ? text : "");
}

const char* CodeEditor_GetText(WINDOW* window)
{
    auto* t = Cast(window, "CodeEditor_GetText");
    return t ? t->GetText() : "";
}

void CodeEditor_Clear(WINDOW* window)
{
    auto* t = Cast(window, "CodeEditor_Clear");
    if (!t) return;
    t->editor.clearText();
    t->ContentHeight();
    t->Repaint();
}

long CodeEditor_Focus(WINDOW* window)
{
    auto* t = Cast(window, "CodeEditor_Focus");
    // Focus is set without the click flag, so OnFocus starts a phase with the caret at the start;
    // answers the Window_SetFocus result, or 0 for a foreign window.
    return t ? long(Window_SetFocus(t, 0)) : 0;
}

i32 CodeEditor_GetFontSize(WINDOW* window)
{
    auto* t = Cast(window, "CodeEditor_GetFontSize");
    return t ? i32(t->editor.font().size) : 0;
}

void CodeEditor_SetFontSize(WINDOW* window, i32 size)
{
    if (auto* t = Cast(window, "CodeEditor_SetFontSize")) t->SetFontSize(size);
}

void CodeEditor_BeginUpdate(WINDOW* window)
{
    if (auto* t = Cast(window, "CodeEditor_BeginUpdate")) t->updates++;
}

void CodeEditor_EndUpdate(WINDOW* window)
{
    auto* t = Cast(window, "CodeEditor_EndUpdate");
    if (!t) return;
    // Extra ends are reported and leave the counter unchanged.
    if (t->updates < 1) {
        TextControl_Misuse("CodeEditor_EndUpdate", "no matching CodeEditor_BeginUpdate");
        return;
    }
    // Only the outermost end repaints, covering the repaints held back.
    if (--t->updates == 0) Window_Invalidate(t);
}

void CodeEditor_ResetTextColors(WINDOW* window)
{
    auto* t = Cast(window, "CodeEditor_ResetTextColors");
    if (!t) return;
    t->editor.clearCharacterColors();
    t->Repaint();
}

namespace {
void SetColor(CODEEDITORWINDOW* t, i32 position, u64 end, u32 color)
{
    float f[4];
    TextControl_ColorToFloats(color, f);
    // The new colour keeps the flag of the editor's current text colour.
    TextEditor::TextColor c{f[0], f[1], f[2], f[3], t->editor.textColor().flag};
    // A negative start becomes 0 and the end is cut to the text size; position -5 and end 10 on a
    // 6-byte text colour bytes 0 to 6.
    u64 from = position < 0 ? 0 : u64(position);
    t->editor.setCharacterColor(c, from, std::min<u64>(end, t->editor.text().size()));
    t->Repaint();
}
} // namespace

void CodeEditor_SetTextColorFrom(WINDOW* window, i32 position, u32 color)
{
    // The largest u64 as the end makes the range run to the end of the text.
    if (auto* t = Cast(window, "CodeEditor_SetTextColorFrom")) SetColor(t, position, ~u64(0), color);
}

void CodeEditor_SetTextColorRange(WINDOW* window, i32 position, i32 end, u32 color)
{
    // A negative end becomes 0, which gives an empty range.
    if (auto* t = Cast(window, "CodeEditor_SetTextColorRange")) SetColor(t, position, end < 0 ? 0 : u64(end), color);
}

void CodeEditor_AttachUndoManager(WINDOW* window, i32 id)
{
    auto* t = Cast(window, "CodeEditor_AttachUndoManager");
    if (!t) return;
    // operator[] inserts an empty slot for a new id, and only then is a history made and stamped
    // with that id.
    auto& slot = Registry().managers[id];
    if (!slot) {
        slot = std::make_shared<zv::UndoManager>();
        slot->id = u32(id);
    }
    t->editor.setUndoManager(slot);
}

void CodeEditor_DetachUndoManager(WINDOW* window, i32 id)
{
    auto* t = Cast(window, "CodeEditor_DetachUndoManager");
    if (!t) return;
    // Erasing drops only the registry's reference; a later attach under this id starts a new
    // history.
    Registry().managers.erase(id);
    // Whatever id is given, the editor moves to the shared detached history.
    t->editor.setUndoManager(Registry().detached);
}

std::vector<u64> CodeEditor_TouchedLineStarts(WINDOW* window)
{
    std::vector<u64> out;
    auto* t = Cast(window, "CodeEditor_TouchedLineStarts");
    if (!t) return out;
    const std::string& text = t->editor.text();
    u64 n = text.size();
    auto lineStart = [&](u64 o) {
        o = std::min(o, n);
        while (o > 0 && text[o - 1] != '\n') o--;
        return o;
    };
    for (const auto& s : t->editor.selections()) {
        u64 a = s.start().offset(), b = s.end().offset();
        u64 first = lineStart(a), last = lineStart(a < b ? b - 1 : a);
        out.push_back(first);
        // Walks the newlines from the first line start to the last and records the start after
        // each one.
        for (u64 p = first; p != last;) {
            size_t lf = text.find('\n', p);
            if (lf == std::string::npos || lf + 1 > n) break;
            p = lf + 1;
            out.push_back(p);
        }
    }
    // Selections can share lines, so the starts are sorted and repeats dropped.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
