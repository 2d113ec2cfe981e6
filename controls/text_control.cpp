/*
 * TextControl_Message is the window procedure of the text control classes. It first offers wheel
 * messages, or every message when WantsScrollBarFirst, to the scroll bar. It then turns toolkit
 * messages into virtual calls on TextEditorWindowBase, carrying editor key and mouse events. The
 * other functions are helpers the subclasses call: copy and cut, clipboard reading, room checks
 * against maxLength, parent notifications, caret scrolling and colours.
 */
#include "controls/text_control.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "controls/scrollbar.h"
#include "controls/text/utf8_text.h"
#include "foundation/keys.h"
#include "host/clipboard.h"
#include "render/bridge/color.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"

using zv::TextEditor;
using namespace zv::keyboard;

i32 TextEditorWindowBase::OnMouseUp(CURSOR* cursor)
{
    // Only a control that holds the capture answers the release; it then repaints.
    if (!Window_IsEnabled(this) || !Window_HasCapture(this)) return 0;
    Window_ReleaseCapture(this);
    Window_Invalidate(this);
    return 1;
}

i32 TextEditorWindowBase::OnSetFont(RESOURCE_ENTRY* font) { return 1; }
i32 TextEditorWindowBase::OnKeyUp(const KeyEvent& event) { return 1; }

i32 TextEditorWindowBase::OnMouseEnter(CURSOR* cursor)
{
    if (!Window_IsEnabled(this)) return 0;
    Cursor_SetShape(cursor, 1);
    return 1;
}

bool TextEditorWindowBase::WantsHorizontalWheel() { return true; }
bool TextEditorWindowBase::WantsVerticalWheel() { return true; }
bool TextEditorWindowBase::WantsScrollBarFirst() { return false; }
const char* TextEditorWindowBase::GetText() { return editor.text().c_str(); }
void TextEditorWindowBase::SetMaxLength(u64 length) { maxLength = length; }

KeyModifierSet TextControl_KeyModifiers()
{
    KeyModifierSet m = 0;
    if (Sys_IsKeyDown(1)) m |= MOD_SHIFT;
    if (Sys_IsKeyDown(4)) m |= MOD_OPTION;
    if (Sys_IsKeyDown(2)) m |= MOD_COMMAND;
    return m;
}

u64 TextControl_RemainingRoom(TextEditorWindowBase* control)
{
    // A maxLength of 0 means no limit, so the room is the largest u64.
    if (control->maxLength == 0) return ~u64(0);
    const auto& sels = control->editor.selections();
    u64 selected = 0;
    // Selected bytes will be replaced, so they do not count against the limit.
    for (const auto& s : sels) selected += s.end().offset() - s.start().offset();
    u64 length = control->editor.text().size();
    u64 rest = length > selected ? length - selected : 0;
    if (rest >= control->maxLength) return 0;
    // Each selection receives the same insert, so the room is split evenly. With maxLength 10, 8
    // bytes of text and 2 of them selected over two selections, rest is 6 and each selection gets
    // (10-6)/2 = 2 bytes.
    return (control->maxLength - rest) / (sels.empty() ? 1 : sels.size());
}

bool TextControl_Copy(TextEditorWindowBase* control)
{
    const std::string& text = control->editor.text();
    std::string out;
    bool any = false;
    for (const auto& s : control->editor.selections()) {
        // Offsets are clamped to the text length, so a selection reaching past the end copies only
        // the bytes that exist.
        u64 a = std::min<u64>(s.start().offset(), text.size()), b = std::min<u64>(s.end().offset(), text.size());
        if (a >= b) continue;
        if (any) out += '\n';
        out.append(text, a, b - a);
        any = true;
    }
    if (!any) return false;
    // The clipboard call takes an int length, so an over-long text is shortened to a character
    // boundary at no more than INT_MAX bytes.
    if (out.size() > INT_MAX) out.resize(Utf8Text_Cut(out, INT_MAX));
    Mac_SetClipboardText(out.data(), int(out.size()));
    return true;
}

bool TextControl_Cut(TextEditorWindowBase* control)
{
    if (!TextControl_Copy(control)) return false;
    std::vector<TextEditor::Selection> kept;
    // Bare carets are removed first, so the backspace acts only on the ranges that were just
    // copied.
    for (const auto& s : control->editor.selections())
        if (!s.bare()) kept.push_back(s);
    control->editor.setSelections(kept);
    // The deletion goes through keyDown as a typed backspace.
    return control->editor.keyDown({TextEditor::KEY_BACKSPACE, 0, 0});
}

bool TextControl_HasRoomFor(TextEditorWindowBase* control, u32 codepoint)
{
    // Compares with the encoded UTF-8 size, so a three-byte character needs three bytes of room.
    return TextControl_RemainingRoom(control) >= Utf8Text_Encode(codepoint).size();
}

TextEditorWindowBase* TextControl_Checked(WINDOW* window, const WINDOW* prototype, const char* what, const char* kind)
{
    if (Control_Cast(window, prototype)) return static_cast<TextEditorWindowBase*>(window);
    fprintf(stderr, "%s: not a %s\n", what, kind);
    return nullptr;
}

std::string TextControl_ReadClipboard()
{
    int length = Mac_GetClipboardTextLength();
    // INT_MAX is refused because length + 1 is passed as an int buffer size.
    if (length <= 0 || length == INT_MAX) return {};
    std::string text(size_t(length) + 1, '\0');
    int got = Mac_GetClipboardText(text.data(), length + 1);
    // Keeps only the bytes the clipboard reported writing; a failure gives the empty string.
    text.resize(got > 0 ? size_t(got) : 0);
    return text;
}

bool TextControl_Notify(TextEditorWindowBase* control, int message, long extra)
{
    WINDOW* parent = Window_GetParent(control);
    if (parent) Window_SendMessage(parent, message, long(Window_GetId(control)), long(control->GetText()), extra);
    // The parent may destroy the control while it handles the message, so callers check this
    // result before touching the control again.
    return Window_IsWindow(control);
}

void TextControl_ScrollCaretVertically(TextEditorWindowBase* control, i32 minView)
{
    const zv::TextRun& run = control->editor.layout();
    // With no caret rectangle in the layout there is nothing to scroll to.
    if (run.frontRects.empty()) return;
    const zv::Rect& r = run.frontRects.back();
    i32 s = control->scrollY;
    // A view shorter than minView is treated as minView tall.
    i32 v = std::max(Window_GetViewHeight(control), minView);
    double next = s;
    // Scrolls the least distance: up so the caret's top meets the view's top, or down so its
    // bottom meets the view's bottom. With scroll 0, view 100 and a caret at y 120 of height 14,
    // the new scroll is ceil(134 - 100) = 34.
    if (s > r.y)
        next = std::floor(r.y);
    else if (r.y + r.height > s + v)
        next = std::ceil(r.y + r.height - v);
    i32 n = zvOskelBridge::Bridge_SaturateToInt(next);
    if (n < 0) n = 0;
    // Clamped to the range 0 to contentHeight minus the view, so the scroll never passes the
    // content.
    i32 limit = std::max(0, control->contentHeight - v);
    if (n > limit) n = limit;
    if (n != s) Window_SetScrollPos(control, control->scrollX, n);
}

i32 TextControl_ContentHeight(TextEditorWindowBase* control, i32 insets)
{
    const zv::TextRun& run = control->editor.layout();
    i64 h = i64(zvOskelBridge::Bridge_SaturateToInt(run.bounds.height)) + insets;
    // Never below 1. The sum is done in i64 so large insets cannot wrap before the clamp.
    return i32(std::clamp<i64>(h, 1, INT_MAX));
}

void TextControl_SetColors(TextEditorWindowBase* control, const float text[4], const float caret[4])
{
    TextEditor::TextColor c = control->editor.textColor();
    c.red = text[0], c.green = text[1], c.blue = text[2], c.alpha = text[3];
    control->editor.setTextColor(c);
    zv::TextRun& run = control->editor.layout();
    // The caret colour is set in the layout's render state, apart from the editor's text colour.
    for (int i = 0; i < 4; i++) run.frontColor[i] = caret[i];
}

void TextControl_ColorToFloats(u32 color, float out[4]) { zvOskelBridge::Color(color).toFloat(out); }

void TextControl_Misuse(const char* what, const char* why) { fprintf(stderr, "%s: %s\n", what, why); }

// --- Messages ---

namespace {

// Key codes of the toolkit to event kinds; -1 a key that does nothing.
int KeyKind(long code, KeyModifierSet mods, u32* character)
{
    *character = 0;
    // Maps toolkit codes to editor key kinds; codes that map to -1 are dropped.
    switch (code) {
    case 257: return TextEditor::KEY_BACKSPACE;
    case 269: return TextEditor::KEY_DELETE;
    case 258: return TextEditor::KEY_TAB;
    case 259: return TextEditor::KEY_ESCAPE;
    case 13: return TextEditor::KEY_RETURN;
    case 264: return TextEditor::KEY_LEFT;
    case 266: return TextEditor::KEY_RIGHT;
    case 265: return TextEditor::KEY_UP;
    case 267: return TextEditor::KEY_DOWN;
    case 2: return 1;
    case 1: return 3;
    case 4: return 4;
    case 260:
    case 261:
    case 262:
    case 263:
    case 268: return -1;
    default: break;
    }
    // Other printable codes become characters only with Command held, and A to Z are lowered, so
    // Command+'V' arrives as 'v'. Typed text without Command comes in through MSG_CHAR instead.
    if (code >= 32 && code <= 255 && (mods & MOD_COMMAND)) {
        *character = u32(code >= 'A' && code <= 'Z' ? code + 32 : code);
        return TextEditor::KEY_CHARACTER;
    }
    return -1;
}

} // namespace

long TextControl_Message(WINDOW* window, int message, long a, long b, long c)
{
    auto* t = static_cast<TextEditorWindowBase*>(window);
    bool wheelV = message == MSG_VWHEELDOWN || message == MSG_VWHEELUP;
    bool wheelH = message == MSG_VWHEELLEFT || message == MSG_VWHEELRIGHT;
    // A nonzero answer from the scroll bar ends handling, and a window destroyed in the meantime
    // is reported as handled.
    if (t->WantsScrollBarFirst() || (wheelV && t->WantsVerticalWheel()) || (wheelH && t->WantsHorizontalWheel())) {
        if (long r = ScrollBar_HandleMessage(window, message, a, b, c)) return r;
        if (!Window_IsWindow(window)) return 1;
    }
    switch (message) {
    case MSG_CREATE: return t->OnCreate();
    case MSG_SIZE: return t->OnSize();
    case MSG_SETTEXT: {
        const string* s = reinterpret_cast<const string*>(a);
        // A null string or null text sets the empty text.
        t->SetText(s && s->text ? std::string_view(s->text, s->length) : std::string_view());
        return 1;
    }
    case MSG_GETTEXT: {
        // Without a target string the answer goes into the control's own textBuffer, and that
        // buffer's address is returned.
        string* out = a ? reinterpret_cast<string*>(a) : &t->textBuffer;
        const char* text = t->GetText();
        std::string_view whole(text);
        // A cut never ends inside a character.
        u64 room = out->CanGrow() ? whole.size() : u64(out->capacity ? out->capacity - 1 : 0);
        out->Assign(std::string(whole.substr(0, Utf8Text_Cut(whole, room))).c_str());
        return long(out);
    }
    case MSG_SETFOCUS: return t->OnFocus(a == 1, b == 1);
    case MSG_SETFONT: {
        auto* font = reinterpret_cast<RESOURCE_ENTRY*>(a);
        // Sizes below 1 are refused here, before OnSetFont, so subclasses can use
        // font->request.size directly.
        if (!font || font->request.size < 1) {
            TextControl_Misuse("MSG_SETFONT", "no font, or a font smaller than 1");
            return 0;
        }
        return long(i32(t->OnSetFont(font)));
    }
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK: {
        // The click count comes from the message: 1, 2 or 3. Clicks carry no modifiers, unlike
        // moves.
        u32 count = message == MSG_LBUTTONDOWN ? 1 : message == MSG_LBUTTONDBLCLK ? 2 : 3;
        return t->OnMouseDown(reinterpret_cast<CURSOR*>(a), {1, count, 0, float(b), float(c)});
    }
    case MSG_MOUSEMOVE:
        return t->OnMouseMove(reinterpret_cast<CURSOR*>(a), {1, 1, TextControl_KeyModifiers(), float(b), float(c)});
    case MSG_LBUTTONUP: return t->OnMouseUp(reinterpret_cast<CURSOR*>(a));
    case MSG_MOUSEENTER: return t->OnMouseEnter(reinterpret_cast<CURSOR*>(a));
    case MSG_KEYDOWN:
    case MSG_KEYUP: {
        KeyModifierSet mods = TextControl_KeyModifiers();
        u32 character;
        int kind = KeyKind(a, mods, &character);
        // Unmapped keys still return 1.
        if (kind < 0) return 1;
        TextEditor::KeyEvent event{u32(kind), character, mods};
        return message == MSG_KEYDOWN ? t->OnKeyDown(event) : t->OnKeyUp(event);
    }
    case MSG_CHAR: {
        // One code point; control characters and what UTF-8 cannot carry are dropped.
        if (a < 32 || a == 127 || a > 0x10FFFF || (a >= 0xD800 && a <= 0xDFFF)) return 1;
        // Modifiers are read from the live key state, not from the message.
        return t->OnKeyDown({TextEditor::KEY_CHARACTER, u32(a), TextControl_KeyModifiers()});
    }
    default: return 0;
    }
}

int TextControl_Redraw(WINDOW* window, int x, int y)
{
    return static_cast<TextEditorWindowBase*>(window)->OnRedraw(x, y);
}

void TextControl_Delete(WINDOW* window)
{
    if (window) delete window;
}
