/*
 * A single-line text field built on TextEditorWindowBase. While idle, the field lays its text out
 * within the client width with character line breaks. An edit begins on a click, or on focus
 * gained any other way; it records beginText and notifies MSG_CHANGE_BEGIN, and each accepted
 * change notifies MSG_TEXT_CHANGED. EndEdit clears undo and the selections, and reports
 * MSG_CHANGE_END or MSG_CHANGE_CANCEL by comparing the text with beginText; after Tab it may pass
 * the focus on. The exported TextField_ functions check the window's class first.
 */
#include "controls/text_field.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "controls/dock_area.h"
#include "controls/frame.h"
#include "controls/text/utf8_text.h"
#include "controls/text_control.h"
#include "render/bridge/alignment.h"
#include "render/bridge/color.h"
#include "render/bridge/label_view.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"

using zv::TextEditor;
using namespace zv::keyboard;

namespace {

WINDOW TextField_Prototype;

struct TEXTFIELDWINDOW : TextEditorWindowBase {
    // Nonzero from the start of an edit until EndEdit; LayoutWidth, OnMouseDown and OnFocus branch
    // on it.
    u8 editing = 0;
    // The text as the edit began; Escape restores it and EndEdit compares against it.
    std::string beginText;
    u32 boxColor = 0x696969;
    zvOskelBridge::LabelView placeholder;

    void LayoutWidth();
    void ContentWidth();
    void ScrollToCaret();
    void Changed();  // content width, caret into view, repaint
    bool Accepted(); // Changed, then MSG_TEXT_CHANGED
    void EndEdit(long reason);
    void SetFontSize(u32 size);

    i32 OnCreate() override;
    i32 OnSize() override;
    i32 OnRedraw(int x, int y) override;
    i32 OnMouseDown(CURSOR* cursor, const MouseEvent& event) override;
    i32 OnMouseMove(CURSOR* cursor, const MouseEvent& event) override;
    i32 OnKeyDown(const KeyEvent& event) override;
    i32 OnFocus(bool gained, bool fromClick) override;
    i32 OnSetFont(RESOURCE_ENTRY* font) override;
    bool WantsVerticalWheel() override { return false; }
    void SetText(std::string_view text) override;
    void SetMaxLength(u64 length) override;
};

WINDOW* NewTextField() { return new TEXTFIELDWINDOW; }

WINDOW* FocusGroup(WINDOW* field);
WINDOW* NextField(WINDOW* root, int step);

// Checks the class before the downcast; a wrong window gives null and a line naming the caller.
TEXTFIELDWINDOW* Cast(WINDOW* window, const char* what)
{
    return static_cast<TEXTFIELDWINDOW*>(TextControl_Checked(window, &TextField_Prototype, what, "text field"));
}

std::string OneLine(std::string_view text)
{
    // Cut at the first NUL, then tabs and line breaks become spaces, so "a\tb\nc" becomes "a b c"
    // and stays on one line.
    std::string s(Utf8Text_UpToNul(text));
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

void TEXTFIELDWINDOW::LayoutWidth()
{
    WINDOWRECT client;
    Window_GetClientRect(this, &client);
    // While editing, a left-aligned field lays out without a width limit or line breaks, so its
    // text scrolls sideways; a centred field keeps the client width.
    bool unbounded = editing && editor.horizontalAlignment() != zv::ALIGN_CENTER;
    float width = unbounded ? 2147483647.0f : float(client.width);
    editor.setMaxSize({float(client.x), float(client.y), width, float(client.height)});
    editor.setLineBreakMode(editing ? zv::LINEBREAK_NONE : zv::LINEBREAK_CHAR);
}

void TEXTFIELDWINDOW::ContentWidth()
{
    const zv::TextRun& run = editor.layout();
    WINDOWRECT client;
    Window_GetClientRect(this, &client);
    // The width is the laid-out text width plus 12, at least the client width and at least 1. Text
    // 80.3 wide in a 200-wide client gives ceil 81 + 12 = 93, raised to 200.
    i64 w = i64(zvOskelBridge::Bridge_SaturateToInt(std::ceil(run.bounds.width))) + 12;
    w = std::max<i64>(w, client.width);
    i32 width = i32(std::clamp<i64>(w, 1, INT_MAX));
    // The scroll size is set only when it changed.
    if (width != contentWidth) Window_SetScrollSize(this, width, 1);
}

void TEXTFIELDWINDOW::ScrollToCaret()
{
    const zv::TextRun& run = editor.layout();
    if (run.frontRects.empty()) return;
    const zv::Rect& r = run.frontRects.back();
    // Uses the same least-distance rule as the vertical caret scroll, on x. A caret at x 250, 2
    // wide, with scroll 0 and client 200, gives ceil(252 - 200) = 52.
    i32 s = scrollX, v = Window_GetClientWidth(this);
    double next = s;
    if (s > r.x)
        next = std::floor(r.x);
    else if (r.x + r.width > s + v)
        next = std::ceil(r.x + r.width - v);
    i32 n = std::max(zvOskelBridge::Bridge_SaturateToInt(next), 0);
    n = std::min(n, std::max(0, contentWidth - v));
    if (n != s) Window_SetScrollPos(this, n, 0);
}

void TEXTFIELDWINDOW::Changed()
{
    ContentWidth();
    ScrollToCaret();
    Window_Invalidate(this);
}

bool TEXTFIELDWINDOW::Accepted()
{
    Changed();
    // Returns false when the notification destroyed the field.
    return TextControl_Notify(this, MSG_TEXT_CHANGED, 0);
}

void TEXTFIELDWINDOW::SetFontSize(u32 size)
{
    editor.setFont(zv::Font::defaultFont(size));
    placeholder.setFontSize(size);
    Changed();
}

i32 TEXTFIELDWINDOW::OnCreate()
{
    Window_SetClientLayout(this, 6, 0, 6, 0, LAYOUT_STRETCH);
    RESOURCE_ENTRY* font = Window_GetFont(this);
    // Without a font, the default font is requested with size 0.
    editor.setFont(zv::Font::defaultFont(font ? u32(font->request.size) : 0u));
    LayoutWidth();
    editor.setVerticalAlignment(zv::ALIGN_CENTER);
    editor.setHorizontalAlignment(zv::ALIGN_LEFT);
    editor.setTruncationMode(zv::TRUNCATE_NONE);
    float f[4];
    TextControl_ColorToFloats(Window_GetStyle(this), f);
    // The style word holds the text colour; text and caret get the same colour.
    TextControl_SetColors(this, f, f);
    WINDOWRECT client;
    Window_GetClientRect(this, &client);
    placeholder.setMaxSize(client.x, client.y, client.width, client.height);
    placeholder.setFontSize(editor.font().size);
    placeholder.setAlignment(zvOskelBridge::Alignment(editor.horizontalAlignment(), editor.verticalAlignment()));
    zvOskelBridge::Wrapping wrapping(0, 0);
    wrapping.set(4);
    placeholder.setWrapping(wrapping);
    placeholder.setColor(0x505050);
    ContentWidth();
    return 1;
}

i32 TEXTFIELDWINDOW::OnSize()
{
    LayoutWidth();
    WINDOWRECT client;
    Window_GetClientRect(this, &client);
    placeholder.setMaxSize(client.x, client.y, client.width, client.height);
    ContentWidth();
    ScrollToCaret();
    return 1;
}

i32 TEXTFIELDWINDOW::OnSetFont(RESOURCE_ENTRY* font)
{
    SetFontSize(u32(font->request.size));
    return 1;
}

i32 TEXTFIELDWINDOW::OnRedraw(int x, int y)
{
    float f[4];
    TextControl_ColorToFloats(Window_GetStyle(this), f);
    // Colours are read from the style again on every redraw, so a style set elsewhere shows on the
    // next paint.
    TextControl_SetColors(this, f, f);
    bool enabled = Window_IsEnabled(this);
    if (Gfx_Driver.FillRoundRect)
        Gfx_Driver.FillRoundRect(0, 1, Window_GetWidth(this), Window_GetHeight(this) - 1, 3,
                                 enabled ? boxColor : 0x5A5A5A);
    // The placeholder shows only when the text is empty and the placeholder is not.
    bool showPlaceholder = editor.text().empty() && !placeholder.text().empty();
    if (showPlaceholder) placeholder.draw(0, 0);
    u64 at = u64(u32(-scrollX));
    if (enabled) {
        Gfx_CallDrawHook(&Gfx_Driver, &editor.layout(), at);
    } else if (!showPlaceholder) {
        // A disabled field draws a grey copy of the layout, so the editor's own colours stay as
        // they are; over a showing placeholder it draws nothing.
        zv::TextRun grey = editor.layout();
        const float g[4] = {0.3f, 0.3f, 0.3f, 1};
        std::copy(g, g + 4, grey.defaultColor);
        Gfx_CallDrawHook(&Gfx_Driver, &grey, at);
    }
    return 1;
}

i32 TEXTFIELDWINDOW::OnMouseDown(CURSOR* cursor, const MouseEvent& event)
{
    if (!Window_IsEnabled(this)) return 0;
    Cursor_Capture(cursor, this);
    MouseEvent e = event;
    // The first click starts the edit. Focus is taken with the click flag, so OnFocus does not
    // select all, and the click itself places the caret.
    if (!editing) {
        beginText = editor.text();
        editing = 1;
        Window_SetFocus(this, 1);
        // Focus handlers may destroy the field.
        if (!Window_IsWindow(this)) return 1;
        LayoutWidth();
        // Adding the scroll turns view x into layout x.
        e.x += float(scrollX);
        editor.mouseDown(e);
        ScrollToCaret();
        Window_Invalidate(this);
        TextControl_Notify(this, MSG_CHANGE_BEGIN, 0);
        return 1;
    }
    e.x += float(scrollX);
    // Within an edit, a double or triple click selects the whole text.
    if (event.clickCount < 2)
        editor.mouseDown(e);
    else
        editor.selectAll();
    ScrollToCaret();
    Window_Invalidate(this);
    return 1;
}

i32 TEXTFIELDWINDOW::OnMouseMove(CURSOR* cursor, const MouseEvent& event)
{
    if (!Window_IsEnabled(this) || !Window_HasCapture(this)) return 0;
    MouseEvent e = event;
    e.x += float(scrollX);
    editor.mouseDragged(e);
    ScrollToCaret();
    Window_Invalidate(this);
    return 1;
}

i32 TEXTFIELDWINDOW::OnFocus(bool gained, bool fromClick)
{
    // Focus gained without a click starts an edit with all the text selected; focus lost during an
    // edit ends it with the focus reason.
    if (gained && !fromClick) {
        beginText = editor.text();
        editing = 1;
        LayoutWidth();
        editor.selectAll();
        ScrollToCaret();
        Window_Invalidate(this);
        TextControl_Notify(this, MSG_CHANGE_BEGIN, 0);
    } else if (!gained && editing) {
        EndEdit(TEXTFIELD_END_FOCUS);
    }
    return 1;
}

void TEXTFIELDWINDOW::EndEdit(long reason)
{
    if (!editing) return;
    editing = 0;
    LayoutWidth();
    // Undo history lasts one edit, so undo cannot reach into an earlier edit.
    editor.undoManager()->clear();
    editor.clearSelections();
    Window_ReleaseCapture(this);
    Window_SetScrollPos(this, 0, 0);
    Window_Invalidate(this);
    // Text equal to beginText reports a cancel, even after changes that were made and then undone.
    int message = editor.text() == beginText ? MSG_CHANGE_CANCEL : MSG_CHANGE_END;
    if (!TextControl_Notify(this, message, reason)) return;
    // Stops here when the parent moved the focus during the notification.
    if (Window_GetFocus() != this) return;
    // Tab goes on to the next field when the parent did not move the focus
    // itself: what is typed next lands there, not nowhere.
    bool tab = reason == TEXTFIELD_END_TAB || reason == TEXTFIELD_END_SHIFT_TAB;
    WINDOW* next = tab ? NextField(FocusGroup(this), reason == TEXTFIELD_END_TAB ? 1 : -1) : nullptr;
    Window_SetFocus(nullptr, 0);
    // Cleared first, so that a field that is its own next begins a new edit.
    if (next && Window_IsWindow(next)) Window_SetFocus(next, 0);
}

i32 TEXTFIELDWINDOW::OnKeyDown(const KeyEvent& event)
{
    // Only the focused field takes keys; any other call is reported as misuse.
    if (Window_GetFocus() != this) {
        TextControl_Misuse("TEXTFIELD", "a key to a field without the focus");
        return 0;
    }
    if (!Window_IsEnabled(this)) return 0;
    KeyModifierSet mods = event.modifiers;
    bool character = event.kind == TextEditor::KEY_CHARACTER;
    u32 c = event.character;
    // Shortcuts apply only with Command alone. z and Z go to the editor's keyDown unchanged, and a
    // change it reports is accepted.
    if (character && mods == MOD_COMMAND) {
        switch (c) {
        case 'z':
        case 'Z':
            if (editor.keyDown(event)) Accepted();
            return 1;
        case 'a':
            editor.selectAll();
            ScrollToCaret();
            Window_Invalidate(this);
            return 1;
        case 'c': TextControl_Copy(this); return 1;
        case 'v': {
            std::string text = OneLine(TextControl_ReadClipboard());
            // A paste that does not fit whole is ignored, not cut: with 5 bytes of room, a 6-byte
            // line inserts nothing.
            if (text.empty() || text.size() > TextControl_RemainingRoom(this)) return 1;
            editor.insertText(text);
            Accepted();
            return 1;
        }
        case 'x':
            if (TextControl_Cut(this)) Accepted();
            return 1;
        default: break;
        }
    }
    // Without Command, a line feed or carriage return never enters the field, and a character
    // longer than the room left is swallowed.
    if (character && !(mods & MOD_COMMAND)) {
        if (c == 10 || c == 13) return 1;
        if (!TextControl_HasRoomFor(this, c)) return 1;
    }
    switch (event.kind) {
    case TextEditor::KEY_RETURN: EndEdit(TEXTFIELD_END_RETURN); return 1;
    case TextEditor::KEY_ESCAPE:
        // Escape restores the starting text before EndEdit, so EndEdit finds it equal to beginText
        // and reports a cancel.
        editor.setText(beginText);
        ContentWidth();
        EndEdit(TEXTFIELD_END_ESCAPE);
        return 1;
    case TextEditor::KEY_TAB: EndEdit(mods & MOD_SHIFT ? TEXTFIELD_END_SHIFT_TAB : TEXTFIELD_END_TAB); return 1;
    default: break;
    }
    // Keys the editor did not take return 0, leaving the message unhandled.
    if (!editor.keyDown(event)) return 0;
    Accepted();
    return 1;
}

void TEXTFIELDWINDOW::SetText(std::string_view text)
{
    std::string s = OneLine(text);
    // Over-long text is cut on a character boundary rather than refused.
    if (maxLength && s.size() > maxLength) s.resize(Utf8Text_Cut(s, maxLength));
    // Setting the same text does nothing: no layout, scroll or repaint.
    if (s == editor.text()) return;
    editor.setText(s);
    Changed();
}

void TEXTFIELDWINDOW::SetMaxLength(u64 length)
{
    maxLength = length;
    if (!length || editor.text().size() <= length) return;
    // Lowering the limit below the current length cuts the text at once.
    editor.setText(std::string(editor.text(), 0, Utf8Text_Cut(editor.text(), length)));
    Changed();
}

void CollectFields(WINDOW* parent, std::vector<WINDOW*>* out)
{
    // Depth-first in child order. A hidden or disabled window is skipped together with all its
    // descendants.
    for (WINDOW* w = parent->first; w; w = w->next) {
        if (!(w->flags & WINDOW_VISIBLE) || (w->flags & WINDOW_DISABLED)) continue;
        if (Control_Cast(w, &TextField_Prototype)) out->push_back(w);
        CollectFields(w, out);
    }
}

WINDOW* NextField(WINDOW* root, int step)
{
    if (!Window_IsWindow(root)) return nullptr;
    std::vector<WINDOW*> fields;
    CollectFields(root, &fields);
    if (fields.empty()) return nullptr;
    long n = long(fields.size()), at = -1;
    for (long i = 0; i < n; i++)
        if (fields[size_t(i)] == Window_GetFocus()) at = i;
    // Wraps around both ways: with 3 fields, focus on index 0 and step -1 give ((0-1)%3+3)%3 = 2.
    // With no field focused, forwards starts at the first field and backwards at the last.
    long next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    return fields[size_t(next)];
}

long FocusStep(WINDOW* root, int step)
{
    WINDOW* next = NextField(root, step);
    // Returns 0 when there is no field to focus.
    return next ? long(Window_SetFocus(next, 0)) : 0;
}

// The fields Tab walks through: those of the field's dialog or floating
// panel, of its docked panel, or else of its top-level window.
WINDOW* FocusGroup(WINDOW* field)
{
    WINDOW* w = Window_GetParent(field);
    while (w && !Window_IsClass(w, FRAME_TAG) && !Dock_FindLeaf(w) && Window_GetParent(w)) w = Window_GetParent(w);
    return w;
}

} // namespace

void TextField_Register()
{
    Control_RegisterPrototype(&TextField_Prototype, "TEXTFIELD", TEXTFIELD_TAG, NewTextField, TextControl_Delete,
                              TextControl_Message, TextControl_Redraw);
}

WINDOW* TextField_Check(WINDOW* window) { return Cast(window, "TextField_Check"); }

void TextField_SetText(WINDOW* window, const char* text)
{
    if (auto* t = Cast(window, "TextField_SetText")) t->SetText(text ? text : "");
}

void TextField_SetInt(WINDOW* window, i32 value)
{
    if (auto* t = Cast(window, "TextField_SetInt")) t->SetText(std::to_string(value));
}

void TextField_SetFloat(WINDOW* window, double value, i32 decimals)
{
    auto* t = Cast(window, "TextField_SetFloat");
    if (!t) return;
    char buffer[512];
    // Decimals are clamped to 0 through 100, and snprintf truncates output that does not fit the
    // 512-byte buffer.
    snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 100), value);
    t->SetText(buffer);
}

const char* TextField_GetText(WINDOW* window)
{
    auto* t = Cast(window, "TextField_GetText");
    return t ? t->GetText() : "";
}

void TextField_SetBorderColor(WINDOW* window, u32 color)
{
    auto* t = Cast(window, "TextField_SetBorderColor");
    if (!t) return;
    t->boxColor = color;
    Window_Invalidate(t);
}

u32 TextField_GetBorderColor(WINDOW* window)
{
    auto* t = Cast(window, "TextField_GetBorderColor");
    return t ? t->boxColor : 0;
}

// Through the text engine's float channels and back (channels 0-127).
static COLOR RoundTrip(u32 color)
{
    float f[4];
    TextControl_ColorToFloats(color, f);
    return zvOskelBridge::Color(f[0], f[1], f[2], f[3], 0).value();
}

void TextField_SetTextColor(WINDOW* window, u32 color)
{
    auto* t = Cast(window, "TextField_SetTextColor");
    if (!t) return;
    // The style stores the round-tripped colour, so it matches what the text engine renders and
    // what later redraws read back.
    Window_SetStyle(t, RoundTrip(color));
    float f[4];
    TextControl_ColorToFloats(Window_GetStyle(t), f);
    TextControl_SetColors(t, f, f);
    Window_Invalidate(t);
}

void TextField_SetFontSize(WINDOW* window, u32 size)
{
    if (auto* t = Cast(window, "TextField_SetFontSize")) t->SetFontSize(size);
}

void TextField_SetAlignment(WINDOW* window, u32 alignment)
{
    auto* t = Cast(window, "TextField_SetAlignment");
    if (!t) return;
    t->editor.setHorizontalAlignment(alignment & 48 ? zv::ALIGN_CENTER : zv::ALIGN_LEFT);
    t->placeholder.setAlignment(
        zvOskelBridge::Alignment(t->editor.horizontalAlignment(), t->editor.verticalAlignment()));
    // Alignment changes the layout width rule while editing, so the width is set again.
    t->LayoutWidth();
    t->ScrollToCaret();
    Window_Invalidate(t);
}

void TextField_SetMaxLength(WINDOW* window, i32 length)
{
    // Lengths below 1 mean no limit.
    if (auto* t = Cast(window, "TextField_SetMaxLength")) t->SetMaxLength(length < 1 ? 0 : u64(length));
}

void TextField_SetPlaceholder(WINDOW* window, const char* text)
{
    auto* t = Cast(window, "TextField_SetPlaceholder");
    if (!t) return;
    t->placeholder.setText(text ? text : "");
    Window_Invalidate(t);
}

const char* TextField_GetPlaceholder(WINDOW* window)
{
    auto* t = Cast(window, "TextField_GetPlaceholder");
    return t ? t->placeholder.text().c_str() : "";
}

void TextField_SetPlaceholderColor(WINDOW* window, u32 color)
{
    auto* t = Cast(window, "TextField_SetPlaceholderColor");
    if (!t) return;
    t->placeholder.setColor(RoundTrip(color));
    Window_Invalidate(t);
}

long TextField_FocusNext(WINDOW* root) { return FocusStep(root, 1); }
long TextField_FocusPrevious(WINDOW* root) { return FocusStep(root, -1); }
