#include "controls/text_area.h"

#include <algorithm>

#include "controls/text/utf8_text.h"
#include "controls/scrollbar.h"
#include "controls/text_control.h"
#include "render/bridge/alignment.h"
#include "windows/input.h"

using zv::TextEditor;
using namespace zv::keyboard;

namespace {

WINDOW TextArea_Prototype;

struct TEXTAREAWINDOW : TextEditorWindowBase {
    u32 backgroundColor = 0x808080;
    u8 editing = 0;
    u8 scrollable = 1;
    std::string beginText;

    void Relayout();
    void Changed();  // relayout, caret into view, repaint
    bool Accepted(); // Changed, then MSG_TEXT_CHANGED; false when the area is gone
    bool Insert(std::string_view text);
    void EndEdit(int message);

    i32 OnCreate() override;
    i32 OnSize() override;
    i32 OnRedraw(int x, int y) override;
    i32 OnMouseDown(CURSOR* cursor, const MouseEvent& event) override;
    i32 OnMouseMove(CURSOR* cursor, const MouseEvent& event) override;
    i32 OnKeyDown(const KeyEvent& event) override;
    i32 OnFocus(bool gained, bool fromClick) override;
    bool WantsScrollBarFirst() override { return true; }
    void SetText(std::string_view text) override;
    void SetMaxLength(u64 length) override;
};

WINDOW* NewTextArea() { return new TEXTAREAWINDOW; }

TEXTAREAWINDOW* Cast(WINDOW* window, const char* what)
{
    return static_cast<TEXTAREAWINDOW*>(TextControl_Checked(window, &TextArea_Prototype, what, "text area"));
}

void TEXTAREAWINDOW::Relayout()
{
    WINDOWRECT client;
    if (scrollable) {
        i32 right = Window_GetScrollBarSize(this) + 8;
        Window_SetClientLayout(this, 8, 8, right, 0, LAYOUT_STRETCH);
        Window_GetClientRect(this, &client);
        editor.setMaxSize({float(client.x), float(client.y), float(client.width), 2147483648.0f});
        Window_SetScrollSize(this, 0, TextControl_ContentHeight(this, 8));
    } else {
        Window_SetClientLayout(this, 8, 8, 8, 8, LAYOUT_STRETCH);
        Window_GetClientRect(this, &client);
        editor.setMaxSize({float(client.x), float(client.y), float(client.width), float(client.height)});
        Window_SetScrollSize(this, 0, 0);
    }
}

void TEXTAREAWINDOW::Changed()
{
    Relayout();
    TextControl_ScrollCaretVertically(this, 0);
    Window_Invalidate(this);
}

bool TEXTAREAWINDOW::Accepted()
{
    Changed();
    return TextControl_Notify(this, MSG_TEXT_CHANGED, 0);
}

i32 TEXTAREAWINDOW::OnCreate()
{
    editor.setFont(zv::Font::defaultFont(14));
    editor.setHorizontalAlignment(0);
    editor.setVerticalAlignment(0);
    editor.setLineBreakMode(zv::LINEBREAK_WORD); // word-wrapped, as the area promises
    const float text[4] = {0.04f, 0.04f, 0.04f, 1}, caret[4] = {0, 0, 0, 1};
    TextControl_SetColors(this, text, caret);
    Relayout();
    return 1;
}

i32 TEXTAREAWINDOW::OnSize()
{
    Changed();
    return 1;
}

i32 TEXTAREAWINDOW::OnRedraw(int x, int y)
{
    if (Gfx_Driver.FillRoundRect)
        Gfx_Driver.FillRoundRect(0, 0, Window_GetWidth(this), Window_GetHeight(this), 4, backgroundColor);
    Gfx_CallDrawHook(&Gfx_Driver, &editor.layout(), u64(u32(0)) | (u64(u32(-scrollY)) << 32));
    ScrollBar_Redraw(this, x, y);
    return 1;
}

i32 TEXTAREAWINDOW::OnMouseDown(CURSOR* cursor, const MouseEvent& event)
{
    if (!Window_IsEnabled(this) || !Window_IsWindow(this)) return 0;
    Cursor_Capture(cursor, this);
    if (!editing) {
        beginText = editor.text();
        editing = 1;
        editor.undoManager()->clear();
        Window_SetFocus(this, 0);
        // Taking the focus can end another field, whose parent may rebuild this panel.
        if (!Window_IsWindow(this)) return 1;
    }
    MouseEvent e = event;
    e.y += float(scrollY);
    editor.mouseDown(e);
    TextControl_ScrollCaretVertically(this, 0);
    Window_Invalidate(this);
    TextControl_Notify(this, MSG_CHANGE_BEGIN, 0);
    return 1;
}

i32 TEXTAREAWINDOW::OnMouseMove(CURSOR* cursor, const MouseEvent& event)
{
    if (!Window_IsEnabled(this) || !Window_HasCapture(this)) return 0;
    MouseEvent e = event;
    e.y += float(scrollY);
    editor.mouseDragged(e);
    TextControl_ScrollCaretVertically(this, 0);
    Window_Invalidate(this);
    return 1;
}

i32 TEXTAREAWINDOW::OnFocus(bool gained, bool fromClick)
{
    if (gained && !fromClick && !editing) {
        beginText = editor.text();
        editing = 1;
        Window_Invalidate(this);
    } else if (!gained && editing) {
        EndEdit(MSG_CHANGE_END);
    }
    return 1;
}

void TEXTAREAWINDOW::EndEdit(int message)
{
    if (!editing) return;
    editing = 0;
    editor.undoManager()->clear();
    editor.clearSelections();
    Window_ReleaseCapture(this);
    Window_Invalidate(this);
    if (editor.text() == beginText) message = MSG_CHANGE_CANCEL;
    TextControl_Notify(this, message, 0);
}

bool TEXTAREAWINDOW::Insert(std::string_view text)
{
    if (text.empty()) return true;
    u64 room = TextControl_RemainingRoom(this);
    text = text.substr(0, Utf8Text_Cut(text, room));
    if (text.empty()) return true;
    editor.insertText(text);
    return Accepted();
}

i32 TEXTAREAWINDOW::OnKeyDown(const KeyEvent& event)
{
    if (!Window_IsEnabled(this)) return 0;
    KeyModifierSet mods = event.modifiers;
    bool character = event.kind == TextEditor::KEY_CHARACTER;
    u32 c = event.character;
    if (character && mods == MOD_COMMAND) {
        switch (c) {
        case 'z':
        case 'Z':
            if (editor.keyDown(event)) Accepted();
            return 1;
        case 'a':
            editor.selectAll();
            TextControl_ScrollCaretVertically(this, 0);
            Window_Invalidate(this);
            return 1;
        case 'c': TextControl_Copy(this); return 1;
        case 'v': Insert(TextControl_ReadClipboard()); return 1;
        case 'x':
            // Every selection goes to the clipboard and exactly that is deleted.
            if (TextControl_Cut(this)) Accepted();
            return 1;
        default: break;
        }
    }
    if ((event.kind == TextEditor::KEY_RETURN && (mods & MOD_COMMAND)) || event.kind == TextEditor::KEY_ESCAPE) {
        EndEdit(MSG_CHANGE_END);
        if (Window_IsWindow(this) && Window_GetFocus() == this) Window_SetFocus(nullptr, 0);
        return 1;
    }
    bool inserts = (character && !(mods & MOD_COMMAND)) ||
                   (event.kind == TextEditor::KEY_RETURN && (mods == 0 || mods == MOD_SHIFT)) ||
                   (event.kind == TextEditor::KEY_TAB && mods == 0);
    if (inserts) {
        if (!TextControl_HasRoomFor(this, character ? c : '\n')) return 1;
    }
    if (!editor.keyDown(event)) return 0;
    Accepted();
    return 1;
}

void TEXTAREAWINDOW::SetText(std::string_view text)
{
    text = Utf8Text_UpToNul(text);
    if (maxLength && text.size() > maxLength) text = text.substr(0, Utf8Text_Cut(text, maxLength));
    if (text == editor.text()) return;
    editor.setText(text);
    Changed();
}

void TEXTAREAWINDOW::SetMaxLength(u64 length)
{
    maxLength = length;
    if (!length || editor.text().size() <= length) return;
    editor.setText(std::string(editor.text(), 0, Utf8Text_Cut(editor.text(), length)));
    Changed();
}

} // namespace

void TextArea_Register()
{
    Control_RegisterPrototype(&TextArea_Prototype, "TEXTAREA", FOURCC("TxAa"), NewTextArea, TextControl_Delete,
                              TextControl_Message, TextControl_Redraw);
}

WINDOW* TextArea_Check(WINDOW* window) { return Cast(window, "TextArea_Check"); }

void TextArea_SetText(WINDOW* window, const char* text)
{
    if (auto* t = Cast(window, "TextArea_SetText")) t->SetText(text ? text : "");
}

const char* TextArea_GetText(WINDOW* window)
{
    auto* t = Cast(window, "TextArea_GetText");
    return t ? t->GetText() : "";
}

void TextArea_Clear(WINDOW* window)
{
    auto* t = Cast(window, "TextArea_Clear");
    if (!t) return;
    t->editor.clearText();
    t->editor.undoManager()->clear();
    t->Changed();
}

void TextArea_SetAlignment(WINDOW* window, u32 alignment)
{
    auto* t = Cast(window, "TextArea_SetAlignment");
    if (!t) return;
    auto a = zvOskelBridge::Alignment::fromRaw(alignment);
    t->editor.setHorizontalAlignment(a.horizontal());
    t->editor.setVerticalAlignment(a.vertical());
    t->Changed();
}

u32 TextArea_GetAlignment(WINDOW* window)
{
    auto* t = Cast(window, "TextArea_GetAlignment");
    if (!t) return 0;
    return zvOskelBridge::Alignment(t->editor.horizontalAlignment(), t->editor.verticalAlignment()).raw();
}

void TextArea_SetWrapping(WINDOW* window, u32 wrapping)
{
    auto* t = Cast(window, "TextArea_SetWrapping");
    if (!t) return;
    zvOskelBridge::Wrapping w(0, 0);
    w.set(wrapping);
    t->editor.setLineBreakMode(w.firstMode());
    t->editor.setTruncationMode(w.secondMode());
    t->Changed();
}

u32 TextArea_GetWrapping(WINDOW* window)
{
    auto* t = Cast(window, "TextArea_GetWrapping");
    if (!t) return 0;
    return zvOskelBridge::Wrapping(t->editor.lineBreakMode(), t->editor.truncationMode()).raw();
}

void TextArea_SetTextColor(WINDOW* window, u32 color)
{
    auto* t = Cast(window, "TextArea_SetTextColor");
    if (!t) return;
    float f[4];
    TextControl_ColorToFloats(color, f);
    TextControl_SetColors(t, f, f);
    Window_Invalidate(t);
}

void TextArea_SetBackgroundColor(WINDOW* window, u32 color)
{
    auto* t = Cast(window, "TextArea_SetBackgroundColor");
    if (!t) return;
    t->backgroundColor = color;
    Window_Invalidate(t);
}

void TextArea_SetFontSize(WINDOW* window, u32 size)
{
    auto* t = Cast(window, "TextArea_SetFontSize");
    if (!t) return;
    zv::Font f = t->editor.font();
    f.size = size;
    t->editor.setFont(f);
    t->Changed();
}

void TextArea_SetScrollable(WINDOW* window, bool scrollable)
{
    auto* t = Cast(window, "TextArea_SetScrollable");
    if (!t || t->scrollable == u8(scrollable)) return;
    t->scrollable = scrollable;
    t->Relayout();
    Window_Invalidate(t);
}

void TextArea_SetMaxLength(WINDOW* window, i32 length)
{
    if (auto* t = Cast(window, "TextArea_SetMaxLength")) t->SetMaxLength(length < 1 ? 0 : u64(length));
}
