/*
 * A text edit control registered as "EDIT". It keeps its text in a fixed-capacity string, with
 * caret and anchor byte offsets marking the selection in either order, and packs the caller's
 * style bits and its own caret, overwrite and modified flags into one word. Edit_Message handles
 * scrollbar, mouse, key, character and focus messages. Every change of text passes through Replace
 * or SetValue, which cut the text to capacity, and then Edited tells the parent. Single-line text
 * is measured and drawn through a label view, while multi-line text is laid out on a fixed grid of
 * cells. The parent's handlers may destroy the control, so Window_IsWindow is checked after each
 * notification.
 */
#include "controls/edit.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "controls/registration.h"
#include "controls/scrollbar.h"
#include "controls/skin_names.h"
#include "controls/text/utf8_text.h"
#include "foundation/keys.h"
#include "host/clipboard.h"
#include "render/bitmap_font.h"
#include "render/bridge/label_view.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"
#include "windows/timer.h"

namespace {

// These flags sit above the 24 style bits that Style() returns, and Edit_SetStyle replaces only
// the low 24 bits, so the flags survive a style change. MSG_CARET flips STATE_CARET, and
// STATE_MODIFIED marks edits made since focus was gained.
enum : u32 { STATE_CARET = 1u << 28, STATE_OVERWRITE = 1u << 29, STATE_MODIFIED = 1u << 30 };

// This is the registered prototype. Cast checks a window against it before any public function
// touches the window.
WINDOW Edit_Prototype;
RESOURCE_ENTRY* Edit_Corner = nullptr;

// caret and anchor are byte offsets into value. originX and originY are written by each
// single-line redraw and read back by LineHit, and extentW and extentH hold the last measured text
// size.
struct EDITWINDOW : CONTROLWINDOW {
    u32 state = 0;
    cstring<4016> value;
    i32 maxLength = EDIT_CAPACITY;
    i32 caret = 0, anchor = 0;
    i32 originX = 6, originY = 4;
    i32 extentW = 0, extentH = 0;
    COLOR selectionColor = 0x41507F;
    COLOR borderTint = 0x808080;

    EDITWINDOW()
    {
        Message = nullptr;
        Redraw = nullptr;
    }
    std::string_view Text() const { return {value.text, value.length}; }
    i32 Length() const { return i32(value.length); }
    u32 Style() const { return state & 0xFFFFFF; }
    bool Multi() const { return state & EDIT_MULTILINE; }
    bool ReadOnly() const { return state & EDIT_READONLY; }
};

WINDOW* NewEdit() { return new EDITWINDOW; }

EDITWINDOW* Cast(WINDOW* window) { return Control_CastAs<EDITWINDOW>(window, &Edit_Prototype); }

// Stops at the first NUL and cuts the text with Utf8Text_Cut against EDIT_CAPACITY. The
// std::string copy gives Assign a terminated string.
void SetValue(EDITWINDOW* e, std::string_view text)
{
    text = Utf8Text_UpToNul(text);
    std::string s(text.substr(0, Utf8Text_Cut(text, EDIT_CAPACITY)));
    e->value.Assign(s.c_str());
}

// The control's id goes as the first argument. With no parent, the message is dropped.
void Notify(EDITWINDOW* e, int message, long b, long c)
{
    if (WINDOW* parent = Window_GetParent(e)) Window_SendMessage(parent, message, long(Window_GetId(e)), b, c);
}

// ASCII letters, digits, comma and underscore count as word bytes. Every byte of 0x80 and above
// does not, so multi-byte characters form runs of punctuation.
bool IsWord(u8 b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == ',' || b == '_';
}

// Skips spaces to the left, then steps back over one run of word bytes or one run of other
// non-space bytes. For "ab cd", p=5 gives 3, and p=3 skips the space to 2 and then goes back to 0.
i32 WordLeft(std::string_view t, i32 p)
{
    if (p < 1) return 0;
    while (p > 0 && t[p - 1] == ' ') p--;
    if (p == 0) return 0;
    if (IsWord(u8(t[p - 1])))
        while (p > 0 && IsWord(u8(t[p - 1]))) p--;
    else
        while (p > 0 && t[p - 1] != ' ' && !IsWord(u8(t[p - 1]))) p--;
    return p;
}

// Steps over the run that starts at p, then over the spaces after it, so the result is the start
// of the next word. For "ab cd", p=0 gives 3.
i32 WordRight(std::string_view t, i32 p)
{
    i32 n = i32(t.size());
    if (p < n) {
        if (IsWord(u8(t[p])))
            while (p < n && IsWord(u8(t[p]))) p++;
        else
            while (p < n && t[p] != ' ' && !IsWord(u8(t[p]))) p++;
    }
    while (p < n && t[p] == ' ') p++;
    return p;
}

// Returns the byte after the previous '\n', or 0 on the first line.
i32 LineStart(std::string_view t, i32 p)
{
    while (p > 0 && t[p - 1] != '\n') p--;
    return p;
}

// Returns the index of the next '\n', or the text size on the last line.
i32 LineEnd(std::string_view t, i32 p)
{
    while (p < i32(t.size()) && t[p] != '\n') p++;
    return p;
}

// --- Multi-line grid ---

struct Grid {
    // These defaults are used when the window has no bitmap font.
    i32 cw = 8, lh = 14;
};

// A cell is one pixel wider than the font's space. The line height is at least 1 and the cell
// width at least 1, so the divisions in TabStop and GridHit never divide by zero.
Grid GridOf(EDITWINDOW* e)
{
    Grid g;
    RESOURCE_ENTRY* font = Window_GetFont(e);
    auto* bf = font ? static_cast<const BITMAPFONT*>(font->data) : nullptr;
    if (bf) {
        g.cw = Font_GetCharWidth(&Gfx_Driver, bf, ' ') + 1;
        g.lh = std::max(1, Font_GetLineHeight(&Gfx_Driver, bf));
    }
    g.cw = std::max(g.cw, 1);
    return g;
}

// Returns the next multiple of four cells strictly to the right of x. With cw=8, x=0 gives 32,
// x=32 gives 64 and x=40 gives 64.
i32 TabStop(i32 x, i32 cw) { return (x / (4 * cw) * 4 + 4) * cw; }

// The grid position (content coordinates, before the text origin) of byte p.
void GridPosition(std::string_view t, i32 p, Grid g, i32* x, i32* y)
{
    *x = *y = 0;
    // Only the first byte of each character adds a cell, so continuation bytes take no width. A
    // tab jumps to its stop and a newline starts the next row.
    for (i32 i = 0; i < p && i < i32(t.size()); i++) {
        if (t[i] == '\n') {
            *x = 0;
            *y += g.lh;
        } else if (t[i] == '\t') {
            *x = TabStop(*x, g.cw);
        } else if (Utf8Text_IsBoundary(t, u64(i))) {
            *x += g.cw;
        }
    }
}

// Turns a content point into a byte offset. It skips py/lh lines, and a row past the last line
// returns the text length. On the row it returns the first character whose split point lies right
// of px. With cw=8 and "ab", px=3 is left of split 4 and gives 0, while px=5 passes it and gives
// 1. A tab splits at the middle of its four-cell group.
i32 GridHit(std::string_view t, Grid g, i32 px, i32 py)
{
    if (py < 0) return 0;
    i32 line = py / g.lh, i = 0, n = i32(t.size());
    for (i32 l = 0; l < line; l++) {
        i = LineEnd(t, i);
        if (i >= n) return n;
        i++;
    }
    if (line == 0 && px < 0) return 0;
    i32 x = 0;
    while (i < n && t[i] != '\n') {
        i32 next = t[i] == '\t' ? TabStop(x, g.cw) : x + g.cw;
        i32 split = t[i] == '\t' ? (x / (4 * g.cw) * 4 + 2) * g.cw : x + g.cw - g.cw / 2;
        if (px < split) return i;
        i = i32(Utf8Text_Next(t, u64(i)));
        x = next;
    }
    return i;
}

// The scroll size is the widest line and the line count on the grid, plus 12 and 8, which matches
// the 6 and 4 pixel text origin on both sides.
void ContentSize(EDITWINDOW* e)
{
    Grid g = GridOf(e);
    std::string_view t = e->Text();
    i32 widest = 0, lines = 1, x = 0;
    for (i32 i = 0; i < i32(t.size()); i++) {
        if (t[i] == '\n') {
            widest = std::max(widest, x);
            x = 0;
            lines++;
        } else if (t[i] == '\t') {
            x = TabStop(x, g.cw);
        } else if (Utf8Text_IsBoundary(t, u64(i))) {
            x += g.cw;
        }
    }
    widest = std::max(widest, x);
    Window_SetScrollSize(e, widest + 12, lines * g.lh + 8);
}

// Only multi-line edits scroll. The content size is computed again first so the position is set
// against the current text, and a scroll position is set only when the caret's grid position lies
// outside the margins tested here.
void ScrollToCaret(EDITWINDOW* e)
{
    if (!e->Multi()) return;
    ContentSize(e);
    Grid g = GridOf(e);
    i32 cx, cy;
    GridPosition(e->Text(), e->caret, g, &cx, &cy);
    i32 w = Window_GetWidth(e), h = Window_GetHeight(e), sx = e->scrollX, sy = e->scrollY;
    if (cx < sx)
        sx = cx + 6;
    else if (cx + 6 > w + sx - 6)
        sx = cx - w + 12;
    if (cy < sy)
        sy = cy + 4;
    else if (cy + 4 > h - g.lh + sy - 4)
        sy = cy + g.lh - h + 8;
    if (sx != e->scrollX || sy != e->scrollY) Window_SetScrollPos(e, sx, sy);
}

// --- Single line: measured with the font it is drawn with ---

zvOskelBridge::LabelView& Label(EDITWINDOW* e, std::string_view text)
{
    // One static label is shared by every edit and reset on each call. The reference holds only
    // until the next call to Label, so Width and DrawText use it straight away.
    static zvOskelBridge::LabelView label;
    RESOURCE_ENTRY* font = Window_GetFont(e);
    label.setFontSize(font ? u32(font->request.size) : 0u);
    zvOskelBridge::Wrapping none(0, 0);
    label.setWrapping(none);
    label.setAlignment(zvOskelBridge::Alignment(0, 0));
    label.setMaxSize(0, 0, 1 << 30, 1 << 30);
    label.setText(std::string(text).c_str());
    return label;
}

// Empty text measures 0 without touching the label.
i32 Width(EDITWINDOW* e, std::string_view text)
{
    if (text.empty()) return 0;
    return Label(e, text).sizeThatFits(1 << 30, 1 << 30).width;
}

// Measures the prefix up to each character boundary, from 0 to the end, and keeps the offset whose
// width is nearest to px minus the last drawn originX. A tie keeps the earlier offset. If the
// prefix widths are 0, 7 and 14 and x=10, the distances are 10, 3 and 4, so the middle boundary
// wins. Each prefix is measured again, so the cost grows with the square of the length.
i32 LineHit(EDITWINDOW* e, i32 px)
{
    std::string_view t = e->Text();
    i32 x = px - e->originX, best = 0, bestDistance = INT32_MAX;
    for (u64 i = 0;; i = Utf8Text_Next(t, i)) {
        i32 d = std::abs(Width(e, t.substr(0, i)) - x);
        if (d < bestDistance) bestDistance = d, best = i32(i);
        if (i >= t.size()) break;
    }
    return best;
}

// For a multi-line edit the window point becomes a content point: the scroll offset is added and
// the 6/4 text origin is taken away.
i32 PositionAt(EDITWINDOW* e, i32 x, i32 y)
{
    if (e->Multi()) return GridHit(e->Text(), GridOf(e), x + e->scrollX - 6, y + e->scrollY - 4);
    return LineHit(e, x);
}

// --- Editing ---

void CaretSteps(EDITWINDOW* e, bool scroll)
{
    // Shows the caret, repaints and reports the position. Notice kind 5 is sent only to multi-line
    // edits with EDIT_NOTIFY, and the function stops if the parent destroyed the control.
    e->state |= STATE_CARET;
    Window_Invalidate(e);
    Notify(e, MSG_TEXTPOS_CHANGED, e->caret, 0);
    if (!Window_IsWindow(e)) return;
    if ((e->Style() & (EDIT_NOTIFY | EDIT_MULTILINE)) == (EDIT_NOTIFY | EDIT_MULTILINE))
        Notify(e, MSG_EDIT_NOTICE, 5, 0);
    Window_ResetCaretBlink();
    if (scroll && Window_IsWindow(e)) ScrollToCaret(e);
}

// Rebuilds the whole text and passes it through SetValue, so a result longer than capacity loses
// its tail. Insert limits its text beforehand.
void Replace(EDITWINDOW* e, i32 from, i32 to, std::string_view with)
{
    std::string s(e->Text());
    s.replace(size_t(from), size_t(to - from), with);
    SetValue(e, s);
}

// Returns false and changes nothing when the selection is empty. Otherwise it removes the range
// and collapses both ends to its start.
bool DeleteSelection(EDITWINDOW* e)
{
    if (e->anchor == e->caret) return false;
    i32 lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
    Replace(e, lo, hi, "");
    e->anchor = e->caret = lo;
    e->state |= STATE_MODIFIED;
    return true;
}

// Sends the text change (only with EDIT_NOTIFY, carrying a pointer to value), then the position,
// then the multi-line notice of the given kind. Each step stops if a handler destroyed the
// control.
void Edited(EDITWINDOW* e, int kind, bool textpos)
{
    if (e->Style() & EDIT_NOTIFY) Notify(e, MSG_TEXT_CHANGED, long(&e->value), 0);
    if (!Window_IsWindow(e)) return;
    if (textpos) Notify(e, MSG_TEXTPOS_CHANGED, e->caret, 0);
    if (!Window_IsWindow(e)) return;
    if ((e->Style() & (EDIT_NOTIFY | EDIT_MULTILINE)) == (EDIT_NOTIFY | EDIT_MULTILINE))
        Notify(e, MSG_EDIT_NOTICE, kind, 0);
}

// The room is min(maxLength, capacity) minus the length left after the selection is deleted, and
// it is clamped at 0. With maxLength 10 and 8 bytes of text, inserting "abcd" keeps "ab". Edited
// runs even when nothing fits.
void Insert(EDITWINDOW* e, std::string_view text, int kind)
{
    DeleteSelection(e);
    i32 room = std::max(0, std::min(e->maxLength, EDIT_CAPACITY) - e->Length());
    text = Utf8Text_UpToNul(text);
    text = text.substr(0, Utf8Text_Cut(text, u64(room)));
    Replace(e, e->caret, e->caret, text);
    e->caret = e->anchor = e->caret + i32(text.size());
    e->state |= STATE_MODIFIED;
    Edited(e, kind, true);
}

// With no selection, the character before or after the caret is selected and deleted. While the
// key read as command (Sys_IsKeyDown(2)) is held, the deletion goes on to the word boundary.
// Read-only edits do nothing.
void DeleteKey(EDITWINDOW* e, bool forward)
{
    if (e->ReadOnly()) return;
    std::string_view t = e->Text();
    bool command = Sys_IsKeyDown(2);
    if (e->anchor == e->caret) {
        if (!forward && e->caret > 0) e->anchor = i32(Utf8Text_Prev(t, u64(e->caret)));
        if (forward && e->caret < e->Length()) e->anchor = i32(Utf8Text_Next(t, u64(e->caret)));
    }
    DeleteSelection(e);
    if (command) {
        std::string_view now = e->Text();
        i32 other = forward ? WordRight(now, e->caret) : WordLeft(now, e->caret);
        if (other != e->caret) {
            e->anchor = other;
            DeleteSelection(e);
        }
    }
    e->state |= STATE_CARET;
    Window_Invalidate(e);
    Edited(e, 3, true);
    if (!Window_IsWindow(e)) return;
    Window_ResetCaretBlink();
    ScrollToCaret(e);
}

// Comment toggle (0), indent (1), unindent (2) over the selected lines.
bool LineCommand(EDITWINDOW* e, int which)
{
    // Returns true when the key is handled, including refusals that leave the text unchanged, and
    // false to let the key fall through. Only writable multi-line edits take part.
    if (!e->Multi() || e->ReadOnly() || e->Length() > EDIT_CAPACITY) return false;
    std::string t(e->Text());
    bool selection = e->anchor != e->caret;
    i32 lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
    std::vector<i32> starts;
    // Collects the start of every line that lo..hi touches. A selection ending just after a '\n'
    // still takes the next line: for "a\nb" with 0..2, the starts are 0 and 2.
    for (i32 p = LineStart(t, lo);;) {
        starts.push_back(p);
        i32 end = LineEnd(t, p);
        if (end >= hi || end >= i32(t.size())) break;
        p = end + 1;
    }
    bool allCommented = true;
    // Toggling removes "//" only when every line starts with it; otherwise it adds "//" to all of
    // them.
    for (i32 p : starts) allCommented = allCommented && t.compare(size_t(p), 2, "//") == 0;
    // Unindent without a selection acts only when the line starts with a tab. Otherwise the key is
    // consumed with no change.
    if (which == 2 && !selection && t[size_t(starts[0])] != '\t') return true;
    // The column is kept so the caret can return to it on its line afterwards.
    i32 column = e->caret - LineStart(t, e->caret);
    std::string out;
    i32 prev = 0;
    // Copies the spans between line starts and moves prev past a removed "//" or tab so those
    // bytes are skipped.
    for (i32 p : starts) {
        out.append(t, size_t(prev), size_t(p - prev));
        prev = p;
        if (which == 0 && allCommented) {
            prev = p + 2;
        } else if (which == 0) {
            out += "//";
        } else if (which == 1) {
            out += '\t';
        } else if (t[size_t(p)] == '\t') {
            prev = p + 1;
        }
    }
    out.append(t, size_t(prev), std::string::npos);
    // The fixed string would cut the tail: such a command is refused.
    if (out.size() > size_t(EDIT_CAPACITY)) return true;
    SetValue(e, out);
    std::string_view now = e->Text();
    // The anchor goes to the first line's start, and the caret goes to the end of the line holding
    // the old end, moved by the change in length. Indenting all of "a\nb" (0..3) gives "\ta\n\tb"
    // with delta 2 and the caret at 5.
    if (selection) {
        i32 first = starts.front(), delta = i32(now.size()) - i32(t.size());
        e->anchor = first;
        e->caret = LineEnd(now, std::min(i32(now.size()), std::max(first, hi + delta)));
    } else {
        // Without a selection, the caret keeps its old byte column on the first line, clamped to
        // that line's end.
        i32 start = LineStart(now, std::min(i32(now.size()), starts.front()));
        e->caret = e->anchor = std::min(start + std::max(column, 0), LineEnd(now, start));
    }
    e->state |= STATE_MODIFIED;
    Window_Invalidate(e);
    Edited(e, 1, true);
    return true;
}

// Clamps the target to the text. The selection collapses unless Sys_IsKeyDown(1) is held, which
// KeyDown reads as shift.
long Move(EDITWINDOW* e, i32 to, bool scroll = true)
{
    e->caret = std::clamp(to, 0, e->Length());
    if (!Sys_IsKeyDown(1)) e->anchor = e->caret;
    CaretSteps(e, scroll);
    return 1;
}

// The navigation and editing codes are handled first, then the shortcuts that apply while command
// is held. A return of 1 means the key was consumed.
long KeyDown(EDITWINDOW* e, long code)
{
    std::string_view t = e->Text();
    bool command = Sys_IsKeyDown(2), alt = Sys_IsKeyDown(4), shift = Sys_IsKeyDown(1);
    switch (code) {
    case 257: DeleteKey(e, false); return 1;
    case 269: DeleteKey(e, true); return 1;
    case 258:
        if (!e->Multi()) return 0;
        // In a multi-line edit the key goes in as character 9 through Char. A single-line edit
        // returns 0 so the key goes elsewhere.
        Window_SendMessage(e, MSG_CHAR, 9, 0, 0);
        return 1;
    case 13:
        // A single-line edit hands focus to its parent and leaves the key unhandled.
        if (!e->Multi()) {
            Window_SetFocus(Window_GetParent(e), 0);
            return 0;
        }
        Window_SendMessage(e, MSG_CHAR, 10, 0, 0);
        return 1;
    // Collapses the selection, drops focus and releases the pointer. It returns 1 only if a mouse
    // selection held the capture. Dropping focus can run the parent's handlers, hence the check.
    case 259: {
        e->anchor = e->caret;
        e->state |= STATE_CARET;
        Window_ResetCaretBlink();
        Window_SetFocus(nullptr, 0);
        if (!Window_IsWindow(e)) return 0;
        Window_Invalidate(e);
        bool held = Window_HasCapture(e);
        Window_ReleaseCapture(e);
        return held ? 1 : 0;
    }
    case 263: return Move(e, 0);
    case 262: return Move(e, e->Length());
    case 264:
        // alt moves by word, command moves to the line's bound, and otherwise the caret moves one
        // character.
        return Move(e, alt       ? WordLeft(t, e->caret)
                       : command ? LineStart(t, e->caret)
                                 : i32(Utf8Text_Prev(t, u64(e->caret))));
    case 266:
        return Move(e, alt       ? WordRight(t, e->caret)
                       : command ? LineEnd(t, e->caret)
                                 : i32(Utf8Text_Next(t, u64(e->caret))));
    case 265: {
        i32 start = LineStart(t, e->caret);
        // On a single-line edit or the first line, the key is sent again as code 263, which moves
        // to offset 0.
        if (!e->Multi() || e->caret == 0 || start == 0) return Window_SendMessage(e, MSG_KEYDOWN, 263, 0, 0);
        i32 prevStart = LineStart(t, start - 1);
        // Keeps the byte column on the previous line, capped at that line's last byte before its
        // '\n' and floored to a character start. For "abc\nde" with the caret at 5, start is 4 and
        // the result is 1.
        return Move(e, i32(Utf8Text_Floor(t, u64(std::min(prevStart + e->caret - start, start - 1)))));
    }
    case 267: {
        i32 start = LineStart(t, e->caret), end = LineEnd(t, e->caret);
        if (!e->Multi() || end >= e->Length()) return Window_SendMessage(e, MSG_KEYDOWN, 262, 0, 0);
        i32 next = end + 1;
        // Keeps the byte column on the next line, capped at that line's end and floored to a
        // character start. On the last line the key is sent again as code 262, which moves to the
        // end.
        return Move(e, i32(Utf8Text_Floor(t, u64(std::min(next + e->caret - start, LineEnd(t, next))))));
    }
    case 268:
        if (e->ReadOnly()) return 1;
        // The overwrite toggle is ignored in read-only edits.
        e->state ^= STATE_OVERWRITE;
        e->state |= STATE_CARET;
        Window_ResetCaretBlink();
        Window_Invalidate(e);
        return 1;
    default: break;
    }
    if (command) {
        switch (code) {
        case 'A':
            // Selects all with the caret at the end, without scrolling.
            e->anchor = 0;
            e->caret = e->Length();
            CaretSteps(e, false);
            return 1;
        case 'C':
            // Copy does nothing without a selection.
            if (e->anchor != e->caret) {
                i32 lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
                Mac_SetClipboardText(t.data() + lo, hi - lo);
            }
            return 1;
        case 'X':
            if (e->ReadOnly() || e->anchor == e->caret) return 1;
            {
                i32 lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
                Mac_SetClipboardText(t.data() + lo, hi - lo);
            }
            DeleteSelection(e);
            Window_Invalidate(e);
            // Cutting sends no position notification.
            Edited(e, 3, false);
            return 1;
        case 'V': {
            if (e->ReadOnly()) return 1;
            // The buffer is one byte over capacity. Insert trims the pasted text to the room left
            // and sends notice kind 4.
            char buffer[EDIT_CAPACITY + 1];
            int n = Mac_GetClipboardText(buffer, sizeof buffer);
            if (n > 0) Insert(e, std::string_view(buffer, size_t(n)), 4);
            if (!Window_IsWindow(e)) return 1;
            Window_Invalidate(e);
            ScrollToCaret(e);
            return 1;
        }
        // The parent is asked to undo or redo, and this file keeps no history.
        case 'Z': Notify(e, shift ? MSG_EDIT_REDO : MSG_EDIT_UNDO, 0, 0); return 1;
        case 'Y': Notify(e, MSG_EDIT_REDO, 0, 0); return 1;
        case 47:
        case 191:
            // A refused line command falls through to the printable-code check below.
            if (LineCommand(e, 0)) return 1;
            break;
        case 93:
        case 221:
            if (LineCommand(e, 1)) return 1;
            break;
        case 91:
        case 219:
            if (LineCommand(e, 2)) return 1;
            break;
        default: break;
        }
    }
    // Printable codes report as handled unless command is held or the edit is read-only; the text
    // itself goes in through MSG_CHAR.
    if (code >= 32 && code <= 255) return command || e->ReadOnly() ? 0 : 1;
    return 0;
}

long Char(EDITWINDOW* e, long c)
{
    // Rejects control codes other than tab and newline in multi-line edits. It also rejects 127,
    // values above U+10FFFF and surrogate code points.
    if (e->ReadOnly() || Sys_IsKeyDown(2)) return 0;
    if (c < 32 && !((c == 9 || c == 10) && e->Multi())) return 0;
    if (c == 127 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    std::string bytes = Utf8Text_Encode(u32(c));
    // In overwrite mode with no selection, the next character is selected so the insert replaces
    // it.
    if ((e->state & STATE_OVERWRITE) && e->anchor == e->caret && e->caret < e->Length() && e->caret < e->maxLength)
        e->anchor = i32(Utf8Text_Next(e->Text(), u64(e->caret)));
    // A newline reports notice kind 2, and any other character reports kind 1.
    Insert(e, bytes, c == 10 ? 2 : 1);
    if (!Window_IsWindow(e)) return 1;
    e->state |= STATE_CARET;
    Window_ResetCaretBlink();
    Window_Invalidate(e);
    ScrollToCaret(e);
    return 1;
}

// Gaining focus with reason 0 selects all. MSG_CHANGE_BEGIN goes out before STATE_MODIFIED is
// cleared, so edits count from that point. Losing focus reports MSG_TEXT_CHANGED with c=1 and then
// MSG_CHANGE_END when the text was modified, or MSG_CHANGE_CANCEL when it was not.
long Focus(EDITWINDOW* e, bool gained, long reason)
{
    if (gained) {
        if (reason == 0) {
            e->anchor = 0;
            e->caret = e->Length();
        }
        e->state |= STATE_CARET;
        Window_ResetCaretBlink();
        Notify(e, MSG_CHANGE_BEGIN, 0, 0);
        if (!Window_IsWindow(e)) return 1;
        e->state &= ~STATE_MODIFIED;
        Window_Invalidate(e);
        return 1;
    }
    if (reason == 0) e->caret = e->anchor = 0;
    if (e->state & STATE_MODIFIED) {
        e->state &= ~STATE_MODIFIED;
        Window_Invalidate(e);
        Notify(e, MSG_TEXT_CHANGED, long(&e->value), 1);
        if (Window_IsWindow(e)) Notify(e, MSG_CHANGE_END, 0, 0);
    } else {
        Notify(e, MSG_CHANGE_CANCEL, 0, 0);
        if (Window_IsWindow(e)) Window_Invalidate(e);
    }
    return 0;
}

long Edit_Message(WINDOW* window, int message, long a, long b, long c)
{
    // The scrollbar handler goes first, and a non-zero result ends handling. It may destroy the
    // window.
    if (long r = ScrollBar_HandleMessage(window, message, a, b, c)) return r;
    if (!Window_IsWindow(window)) return 0;
    auto* e = static_cast<EDITWINDOW*>(window);
    switch (message) {
    case MSG_CREATE:
        // Starts from the window's creation text, with null treated as empty.
        SetValue(e, e->text.text ? e->text.text : "");
        e->anchor = e->caret = 0;
        e->maxLength = EDIT_CAPACITY;
        e->borderTint = 0x808080;
        e->selectionColor = 0x41507F;
        Window_SetTextAlign(e, 0xD0);
        Window_SetTransparent(e, 1);
        return 1;
    // The client area is inset by the one-pixel border.
    case MSG_SIZE: Window_SetClientRect(e, 1, 1, Window_GetWidth(e) - 2, Window_GetHeight(e) - 2); return 0;
    case MSG_SETTEXT: {
        // The argument is a string pointer, and null means empty text. The caret returns to the
        // start, and no notification is sent.
        const string* s = reinterpret_cast<const string*>(a);
        SetValue(e, s && s->text ? std::string_view(s->text, s->length) : std::string_view());
        e->caret = e->anchor = 0;
        return 1;
    }
    case MSG_GETTEXT:
        // Copies into a when it is given, and always returns the internal value.
        if (a) reinterpret_cast<string*>(a)->AssignString(&e->value);
        return long(&e->value);
    case MSG_SETFOCUS: return Focus(e, a == 1, b);
    case MSG_CARET:
        e->state ^= STATE_CARET;
        Window_Invalidate(e);
        return 0;
    case MSG_MOUSEENTER: Cursor_SetShape(reinterpret_cast<CURSOR*>(a), 1); return 1;
    case MSG_MOUSEMOVE:
        // While the capture is held, the anchor stays put and the caret follows the pointer.
        if (Window_HasCapture(e)) {
            i32 p = PositionAt(e, i32(b), i32(c));
            if (p != e->caret) {
                e->caret = p;
                CaretSteps(e, true);
            }
        }
        return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: {
        i32 p = PositionAt(e, i32(b), i32(c));
        std::string_view t = e->Text();
        if (message == MSG_LBUTTONDOWN) {
            e->caret = p;
            if (!Sys_IsKeyDown(1)) e->anchor = p;
        } else {
            // Selects the word at p, with trailing spaces trimmed. For "ab cd", p=1 gives 0..3 and
            // then 0..2.
            e->anchor = WordLeft(t, p);
            e->caret = WordRight(t, p);
            while (e->caret > e->anchor && t[size_t(e->caret - 1)] == ' ') e->caret--;
        }
        e->state |= STATE_CARET;
        Window_ResetCaretBlink();
        // Both click kinds take the capture, so MSG_MOUSEMOVE keeps extending the selection until
        // MSG_LBUTTONUP.
        Cursor_Capture(reinterpret_cast<CURSOR*>(a), e);
        Window_Invalidate(e);
        Notify(e, MSG_TEXTPOS_CHANGED, e->caret, 0);
        if (!Window_IsWindow(e)) return 1;
        if ((e->Style() & (EDIT_NOTIFY | EDIT_MULTILINE)) == (EDIT_NOTIFY | EDIT_MULTILINE))
            Notify(e, MSG_EDIT_NOTICE, 5, 0);
        // Only a single click takes focus, and only after the notifications have left the control
        // alive.
        if (message == MSG_LBUTTONDOWN && Window_IsWindow(e)) Window_SetFocus(e, 1);
        return 1;
    }
    case MSG_LBUTTONTRPLCLK: {
        std::string_view t = e->Text();
        i32 p = PositionAt(e, i32(b), i32(c));
        // Selects the whole line together with its newline, if it has one.
        e->anchor = LineStart(t, p);
        i32 end = LineEnd(t, p);
        e->caret = end < e->Length() ? end + 1 : end;
        CaretSteps(e, false);
        return 1;
    }
    case MSG_LBUTTONUP: {
        bool held = Window_HasCapture(e);
        Window_ReleaseCapture(e);
        return held ? 1 : 0;
    }
    case MSG_KEYDOWN: return KeyDown(e, a);
    case MSG_CHAR: return Char(e, a);
    case MSG_GETHINT: return long(&e->hint);
    default: return 0;
    }
}

void DrawText(EDITWINDOW* e, std::string_view text, i32 x, i32 y, COLOR color)
{
    if (text.empty()) return;
    zvOskelBridge::LabelView& label = Label(e, text);
    label.setColor(color);
    label.draw(x, y);
}

int Edit_Redraw(WINDOW* window, int w, int h)
{
    auto* e = static_cast<EDITWINDOW*>(window);
    bool focus = Window_GetFocus() == e, enabled = Window_IsEnabled(e);
    // The skin is tiled inside the one-pixel frame and tinted with a fixed grey when the edit is
    // disabled and unfocused.
    if (BITMAP* skin = ControlSkin_Bitmap(Edit_Corner); skin && Gfx_Driver.DrawBitmapTiled)
        Gfx_Driver.DrawBitmapTiled(1, 1, skin, w - 2, h - 2, enabled || focus ? e->borderTint : 0x727272, 3);
    COLOR color = Window_GetStyle(e);
    std::string_view t = e->Text();
    i32 lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
    // Without focus the range is empty at the end, so no selection shows.
    if (!focus) lo = hi = i32(t.size());
    i32 caretX = 0, caretY = 0, caretH = 0;
    if (!e->Multi()) {
        if (!enabled) color = 0x282828;
        std::string_view before = t.substr(0, size_t(lo)), selected = t.substr(size_t(lo), size_t(hi - lo)),
                         after = t.substr(size_t(hi));
        i32 wb = Width(e, before), ws = Width(e, selected), wa = Width(e, after);
        i32 total = wb + ws + wa;
        RESOURCE_ENTRY* font = Window_GetFont(e);
        i32 th = zvOskelBridge::FontMetrics(font ? u32(font->request.size) : 0u).lineMetrics();
        u32 align = Window_GetFlags(e) & WINDOW_TEXTALIGN;
        i32 x = e->originX;
        // Text that fits is placed by the WINDOW_TEXTALIGN bits: 0x20 puts it against the right
        // edge 6 px in, 0x30 centres it, and anything else starts at 6. Wider text keeps the
        // previous originX, so its scroll position persists.
        if (w >= total) x = (align & 0x30) == 0x20 ? w - total - 6 : (align & 0x30) == 0x30 ? (w - total) / 2 : 6;
        i32 y = (align & 0xC0) == 0x40 ? 4 : (align & 0xC0) == 0x80 ? h - th - 4 : (h - th) / 2;
        // The caret sits after the selection when it is at the selection's high end.
        i32 cx = x + wb + (e->caret == hi && hi != lo ? ws : 0);
        // The text is shifted so the caret stays between 6 and w-6. With w=100 and cx=120, x drops
        // by 26 and cx becomes 94.
        if (cx <= 5) x += 6 - cx, cx = 6;
        if (cx >= w - 6) x -= cx - (w - 6), cx = w - 6;
        // LineHit reads this stored origin on the next click.
        e->originX = x, e->originY = y, e->extentW = total, e->extentH = th;
        DrawText(e, before, x, y, color);
        if (focus && hi > lo) {
            if (Gfx_Driver.FillRect) Gfx_Driver.FillRect(x + wb, y, ws, th, e->selectionColor);
            DrawText(e, selected, x + wb, y, 0x808080);
        }
        DrawText(e, after, x + wb + ws, y, color);
        caretX = cx, caretY = y, caretH = th;
    } else {
        Grid g = GridOf(e);
        // Inside the border, in the window's own coordinates.
        GFXRECT saved = Gfx_NarrowViewport(&Gfx_Driver, {1, 1, w - 2, h - 2});
        // Each character is drawn in its own grid cell, offset by the scroll. Selection fill is
        // drawn per character, and a newline fills one pixel.
        i32 ox = 6 - e->scrollX, oy = 4 - e->scrollY, x = 0, y = 0;
        for (i32 i = 0; i < i32(t.size());) {
            i32 next = i32(Utf8Text_Next(t, u64(i)));
            i32 nx = t[size_t(i)] == '\n' ? 0 : t[size_t(i)] == '\t' ? TabStop(x, g.cw) : x + g.cw;
            if (focus && i >= lo && i < hi && Gfx_Driver.FillRect)
                Gfx_Driver.FillRect(ox + x, oy + y, std::max(1, t[size_t(i)] == '\n' ? 1 : nx - x), g.lh,
                                    e->selectionColor);
            if (t[size_t(i)] != '\n' && t[size_t(i)] != '\t')
                DrawText(e, t.substr(size_t(i), size_t(next - i)), ox + x, oy + y, color);
            if (t[size_t(i)] == '\n') y += g.lh;
            x = nx;
            i = next;
        }
        Gfx_RestoreViewport(&Gfx_Driver, saved);
        ScrollBar_Redraw(e, w, h);
        GridPosition(t, e->caret, g, &caretX, &caretY);
        caretX += ox, caretY += oy, caretH = g.lh;
    }
    if (focus && (e->state & STATE_CARET) && Gfx_Driver.InvertRect) {
        i32 cw = 2;
        if (e->state & STATE_OVERWRITE)
            cw = std::max(1, e->caret < e->Length() ? Width(e, t.substr(size_t(e->caret), 1)) : Width(e, " "));
        Gfx_Driver.InvertRect(caretX, caretY, cw, caretH);
    }
    return 1;
}

} // namespace

void Edit_Register()
{
    const char* names[] = {Skin_EditCorner.name};
    // Without its corner the field is drawn without a border.
    ControlSkin_AcquireEach(&Edit_Corner, names, 1);
    // Even without its corner skin, the field is registered and works.
    Control_RegisterPrototype(&Edit_Prototype, "EDIT", FOURCC("_WED"), NewEdit, Control_DeletePlain, Edit_Message,
                              Edit_Redraw);
}

void Edit_SetMaxLength(WINDOW* window, i32 length)
{
    // Text already longer than the new limit is kept; only later inserts are limited.
    if (auto* e = Cast(window)) e->maxLength = std::clamp(length, 1, EDIT_CAPACITY);
}

i32 Edit_GetMaxLength(WINDOW* window)
{
    auto* e = Cast(window);
    return e ? e->maxLength : 0;
}

void Edit_SetSelection(WINDOW* window, i32 start, i32 end)
{
    auto* e = Cast(window);
    if (!e) return;
    // start becomes the caret and end the anchor. Nothing is notified or scrolled.
    e->caret = std::clamp(start, 0, e->Length());
    e->anchor = std::clamp(end, 0, e->Length());
    Window_Invalidate(e);
}

i32 Edit_GetSelectionStart(WINDOW* window)
{
    auto* e = Cast(window);
    // Returns the caret, which is the first argument of Edit_SetSelection.
    return e ? e->caret : 0;
}

void Edit_SetStyle(WINDOW* window, u32 style)
{
    auto* e = Cast(window);
    if (!e) return;
    // Replaces only the low 24 style bits and keeps the state flags.
    e->state = (e->state & 0xFF000000) | (style & 0xFFFFFF);
    Window_Invalidate(e);
}

void Edit_SetInt(WINDOW* window, i32 value)
{
    if (!Cast(window)) return;
    // Sixteen bytes hold any i32 in decimal, which takes at most 11 characters.
    cstring<16> s;
    s.Assign(std::to_string(value).c_str());
    Window_SetTextString(window, &s);
}

void Edit_SetSelectionColor(WINDOW* window, COLOR color)
{
    auto* e = Cast(window);
    if (!e) return;
    // Zero restores the default colour.
    e->selectionColor = color ? color : 0x41507F;
    Window_Invalidate(e);
}

void Edit_SetBorderColor(WINDOW* window, COLOR color)
{
    auto* e = Cast(window);
    if (!e) return;
    // Zero restores the default tint.
    e->borderTint = color ? color : 0x808080;
    Window_Invalidate(e);
}

void Edit_SetState(WINDOW* window, const EditUndoState& state)
{
    auto* e = Cast(window);
    if (!e) return;
    // The text is cut to capacity before the selection is clamped to it. Marking the text modified
    // makes the next loss of focus report a change, and nothing is sent here.
    SetValue(e, state.text);
    e->caret = i32(std::min<u32>(state.selectionStart, u32(e->Length())));
    e->anchor = i32(std::min<u32>(state.selectionEnd, u32(e->Length())));
    e->state |= STATE_MODIFIED;
    Window_Invalidate(e);
}

EditUndoState Edit_GetState(WINDOW* window)
{
    auto* e = Cast(window);
    if (!e) return {};
    // The caret goes in as selectionStart and the anchor as selectionEnd, matching Edit_SetState.
    return {std::string(e->Text()), u32(e->caret), u32(e->anchor)};
}
