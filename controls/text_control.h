// The base of the three text controls (text area, text field, code editor):
// one window procedure that turns window messages into events of the text
// model, the notifications every text control sends its parent, and the
// helpers they share. A control's text is UTF-8; lengths and the room left
// count bytes, and every cut ends on a character boundary.
#pragma once

#include <string>
#include <string_view>

#include "controls/registration.h"
#include "controls/text/text_editor.h"
#include "foundation/str.h"

struct RESOURCE_ENTRY;

struct TextEditorWindowBase : CONTROLWINDOW {
    zv::TextEditor editor;
    cstring<4016> textBuffer; // answers MSG_GETTEXT without a string
    u64 maxLength = 0;        // bytes; 0 no limit

    using KeyEvent = zv::TextEditor::KeyEvent;
    using MouseEvent = zv::TextEditor::MouseEvent;

    // Instances use their class's procedures.
    TextEditorWindowBase()
    {
        Message = nullptr;
        Redraw = nullptr;
    }

    virtual i32 OnCreate() = 0;
    virtual i32 OnSize() = 0;
    virtual i32 OnRedraw(int x, int y) = 0;
    virtual i32 OnMouseDown(CURSOR* cursor, const MouseEvent& event) = 0;
    virtual i32 OnMouseUp(CURSOR* cursor);
    virtual i32 OnMouseMove(CURSOR* cursor, const MouseEvent& event) = 0;
    virtual i32 OnKeyDown(const KeyEvent& event) = 0;
    virtual i32 OnFocus(bool gained, bool fromClick) = 0;
    virtual i32 OnSetFont(RESOURCE_ENTRY* font);
    virtual i32 OnKeyUp(const KeyEvent& event);
    virtual i32 OnMouseEnter(CURSOR* cursor);
    virtual bool WantsHorizontalWheel();
    virtual bool WantsVerticalWheel();
    virtual bool WantsScrollBarFirst();
    virtual const char* GetText();
    virtual void SetText(std::string_view text) = 0;
    virtual void SetMaxLength(u64 length);
};

// The window procedures shared by the three classes.
long TextControl_Message(WINDOW* window, int message, long a, long b, long c);
int TextControl_Redraw(WINDOW* window, int x, int y);
void TextControl_Delete(WINDOW* window);

// Shift (key 1) bit 0, Alt (key 4) bit 1, Ctrl standing for Command (key 2) bit 2.
zv::keyboard::KeyModifierSet TextControl_KeyModifiers();
// Bytes that may still go in at every selection: the maximum less the bytes
// that stay, divided by the number of selections (each gets the text).
u64 TextControl_RemainingRoom(TextEditorWindowBase* control);
// Puts every non-empty selection on the clipboard, joined by "\n"; a bare
// caret copies nothing. False when nothing was copied.
bool TextControl_Copy(TextEditorWindowBase* control);
// Copy, then delete exactly the copied selections (bare carets stay out of
// both). True when the editor took the deletion.
bool TextControl_Cut(TextEditorWindowBase* control);
// Whether the character fits the remaining room at every selection.
bool TextControl_HasRoomFor(TextEditorWindowBase* control, u32 codepoint);
// The window as a text control of the prototype's class, else null with a
// line on standard error naming the caller and the class.
TextEditorWindowBase* TextControl_Checked(WINDOW* window, const WINDOW* prototype, const char* what, const char* kind);
// The clipboard's whole text ("" when it has none).
std::string TextControl_ReadClipboard();
// Sends a notification (wParam id, lParam the text); false when the control
// did not survive it.
bool TextControl_Notify(TextEditorWindowBase* control, int message, long extra);
// The vertical scroll that brings the last caret into view.
void TextControl_ScrollCaretVertically(TextEditorWindowBase* control, i32 minView);
// The content height of the render state plus the insets, saturated.
i32 TextControl_ContentHeight(TextEditorWindowBase* control, i32 insets);
// Sets the text colour and the caret colour of the render state.
void TextControl_SetColors(TextEditorWindowBase* control, const float text[4], const float caret[4]);
// Float channels of a colour word (the text engine's conversion).
void TextControl_ColorToFloats(u32 color, float out[4]);
// Writes "<what>: <why>" to standard error once per call: the usage errors
// of the programming interface end nothing.
void TextControl_Misuse(const char* what, const char* why);
