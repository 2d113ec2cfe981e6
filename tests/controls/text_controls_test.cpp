// The text area, text field and code editor driven by messages, headless:
// (keys and clicks) -> (parent notifications with end reasons, text).
#include <gtest/gtest.h>

#include <algorithm>

#include "controls/code_editor.h"
#include "controls/edit_undo.h"
#include "controls/text_area.h"
#include "controls/text_field.h"
#include "tests/controls/text_controls_support.h"

namespace {

const int CHANGED = MSG_TEXT_CHANGED, BEGIN = MSG_CHANGE_BEGIN, END = MSG_CHANGE_END, CANCEL = MSG_CHANGE_CANCEL;

std::vector<int> Messages()
{
    std::vector<int> out;
    for (const auto& n : g_notes) out.push_back(n.message);
    return out;
}

} // namespace

TEST_F(TextControlTest, FieldCommitsWithReasons)
{
    WINDOW* f = Create("TEXTFIELD");
    ASSERT_NE(TextField_Check(f), nullptr);
    Click(f, 10, 10);
    Type(f, {'h', 0xE9, 'l', 'l', 'o'});
    Key(f, 13);
    EXPECT_EQ(Messages(), (std::vector<int>{BEGIN, CHANGED, CHANGED, CHANGED, CHANGED, CHANGED, END}));
    EXPECT_EQ(g_notes.back(), (TextNote{END, 7, "h\xC3\xA9llo", TEXTFIELD_END_RETURN}));
    EXPECT_EQ(Window_GetFocus(), nullptr);

    struct Row {
        std::vector<long> keys; // after a click and typing "x"
        std::vector<u32> held;
        int message;
        long reason;
        std::string text;
    };
    const Row rows[] = {
        {{259}, {}, CANCEL, TEXTFIELD_END_ESCAPE, "h\xC3\xA9llo"},
        {{258}, {}, END, TEXTFIELD_END_TAB, "h\xC3\xA9llox"},
        {{258}, {1}, END, TEXTFIELD_END_SHIFT_TAB, "h\xC3\xA9llox"},
        {{258}, {4}, END, TEXTFIELD_END_TAB, "h\xC3\xA9llox"},
        {{257, 13}, {}, CANCEL, TEXTFIELD_END_RETURN, "h\xC3\xA9llo"},
    };
    for (const Row& row : rows) {
        Window_SetFocus(nullptr, 0);
        TextField_SetText(f, "h\xC3\xA9llo");
        g_notes.clear();
        Click(f, 200, 10);
        Type(f, {'x'});
        for (long k : row.keys) Key(f, k, k == row.keys.back() ? row.held : std::vector<u32>{});
        // After Tab the lone field is its own next one: a new edit begins.
        auto end = std::find_if(g_notes.rbegin(), g_notes.rend(), [](const TextNote& n) { return n.message != BEGIN; });
        ASSERT_NE(end, g_notes.rend());
        EXPECT_EQ(*end, (TextNote{row.message, 7, row.text, row.reason})) << row.keys.back();
        EXPECT_EQ(Window_GetFocus(), row.keys.back() == 258 ? f : nullptr) << row.keys.back();
    }
    // Line breaks and tabs set by program become spaces; numbers.
    TextField_SetText(f, "a\tb\nc\rd");
    EXPECT_STREQ(TextField_GetText(f), "a b c d");
    TextField_SetInt(f, -5);
    EXPECT_STREQ(TextField_GetText(f), "-5");
    TextField_SetFloat(f, 2.5, 3);
    EXPECT_STREQ(TextField_GetText(f), "2.500");
}

TEST_F(TextControlTest, FieldFocusChainAndDoubleClick)
{
    WINDOW* a = Create("TEXTFIELD", 1);
    WINDOW* panel = Make(parent, 0, 0, 100, 100);
    Window_SetMessageProc(panel, TextParent_Message, 0);
    WINDOW* b = Create("TEXTFIELD", 2, 300, 0, panel);
    WINDOW* hidden = Make(parent, 0, 0, 100, 100);
    Create("TEXTFIELD", 3, 300, 0, hidden);
    Window_Show(hidden, 0, 0);
    WINDOW* c = Create("TEXTFIELD", 4);
    TextField_SetText(b, "all of it");
    EXPECT_EQ(TextField_FocusNext(parent), long(a));
    EXPECT_EQ(TextField_FocusNext(parent), long(b));
    // Tab navigation selects all and begins an edit.
    EXPECT_EQ(Editor(b).selections().size(), 1u);
    EXPECT_EQ(Editor(b).selections()[0].end().offset(), 9u);
    EXPECT_EQ(TextField_FocusNext(parent), long(c));
    EXPECT_EQ(TextField_FocusNext(parent), long(a));
    EXPECT_EQ(TextField_FocusPrevious(parent), long(c));
    Window_SetFocus(nullptr, 0);
    EXPECT_EQ(TextField_FocusPrevious(parent), long(c));
    EXPECT_EQ(TextField_FocusNext(nullptr), 0);
    // Tab and Shift+Tab carry the typing on to the next (previous) field,
    // wrapping, unless the parent moved the focus itself.
    Window_SetFocus(nullptr, 0);
    Click(a, 5, 5);
    Key(a, 258);
    EXPECT_EQ(Window_GetFocus(), b);
    TypeText(b, "z");
    EXPECT_STREQ(TextField_GetText(b), "z") << "all of it was selected";
    Key(b, 258, {1});
    EXPECT_EQ(Window_GetFocus(), a);
    Key(a, 258, {1});
    EXPECT_EQ(Window_GetFocus(), c);
    static WINDOW* moveTo;
    moveTo = a;
    g_onNote = [](int message, long) {
        if (message == MSG_CHANGE_END || message == MSG_CHANGE_CANCEL) Window_SetFocus(moveTo, 0);
    };
    Key(c, 258);
    EXPECT_EQ(Window_GetFocus(), a);
    g_onNote = nullptr;
    TextField_SetText(b, "all of it");
    // Later clicks in one edit send nothing more; a double click selects all.
    g_notes.clear();
    Window_SetFocus(nullptr, 0);
    g_notes.clear();
    Click(b, 5, 5);
    Click(b, 5, 5);
    Click(b, 5, 5, MSG_LBUTTONDBLCLK);
    EXPECT_EQ(Messages(), (std::vector<int>{BEGIN}));
    EXPECT_EQ(Editor(b).selections()[0].end().offset(), 9u);
}

// Room counts every caret: needed = carets x bytes - selected bytes.
TEST_F(TextControlTest, MaximumLengthWithOneAndThreeCarets)
{
    WINDOW* area = Create("TEXTAREA");
    TextArea_SetText(area, "abc");
    TextArea_SetMaxLength(area, 5);
    Click(area, 100, 15);
    zv::TextEditor& e = Editor(area);
    auto carets = [&](std::vector<u64> at) {
        std::vector<zv::TextEditor::Selection> s;
        for (u64 o : at) s.push_back({zv::TextEditor::positionAt(o), zv::TextEditor::positionAt(o), 0});
        e.setSelections(s);
    };
    carets({0, 1, 2});
    TypeText(area, "x");
    EXPECT_STREQ(TextArea_GetText(area), "abc");
    carets({3});
    Type(area, {0xE9}); // two bytes fit
    EXPECT_STREQ(TextArea_GetText(area), "abc\xC3\xA9");
    TypeText(area, "y");
    EXPECT_STREQ(TextArea_GetText(area), "abc\xC3\xA9");
    // A paste is cut to the room, per caret, on a character boundary.
    TextArea_SetText(area, "a");
    carets({0, 1});
    Mac_SetClipboardText("\xE2\x82\xAC\xE2\x82\xAC", 6);
    Key(area, 'V', {2});
    EXPECT_STREQ(TextArea_GetText(area), "a");
    Mac_SetClipboardText("xyz", 3);
    Key(area, 'V', {2});
    EXPECT_STREQ(TextArea_GetText(area), "xyaxy");

    // The field drops a paste that does not fit.
    WINDOW* f = Create("TEXTFIELD", 8);
    TextField_SetMaxLength(f, 3);
    TextField_SetText(f, "ab");
    Click(f, 100, 10);
    Mac_SetClipboardText("cd", 2);
    Key(f, 'V', {2});
    EXPECT_STREQ(TextField_GetText(f), "ab");
    TypeText(f, "cd");
    EXPECT_STREQ(TextField_GetText(f), "abc");
    TextField_SetMaxLength(f, -1);
    TypeText(f, "d");
    EXPECT_STREQ(TextField_GetText(f), "abcd");
}

TEST_F(TextControlTest, ClipboardTakesEverySelectionAndTheWholeText)
{
    WINDOW* area = Create("TEXTAREA");
    TextArea_SetText(area, "abcdef");
    Click(area, 5, 15);
    zv::TextEditor& e = Editor(area);
    e.setSelections({{{0, 0}, zv::TextEditor::positionAt(2), 0},
                     {zv::TextEditor::positionAt(4), zv::TextEditor::positionAt(6), 0}});
    Key(area, 'X', {2});
    EXPECT_EQ(Clipboard(), "ab\nef");
    EXPECT_STREQ(TextArea_GetText(area), "cd");
    // A bare caret copies and deletes nothing.
    e.setSelections({{zv::TextEditor::positionAt(1), zv::TextEditor::positionAt(1), 0}});
    Key(area, 'X', {2});
    EXPECT_EQ(Clipboard(), "ab\nef");
    EXPECT_STREQ(TextArea_GetText(area), "cd");
    // A NUL on the clipboard ends what is pasted.
    Mac_SetClipboardText("a\0b", 3);
    Key(area, 'V', {2});
    EXPECT_STREQ(TextArea_GetText(area), "cad");
    // A large paste arrives whole.
    std::string big(1 << 20, 'q');
    big += "\xC3\xA9";
    Mac_SetClipboardText(big.data(), int(big.size()));
    Key(area, 'V', {2});
    EXPECT_EQ(std::string(TextArea_GetText(area)), "ca" + big + "d");
    // Forward Delete deletes forwards; Previous, Next, End, Begin and Insert do nothing.
    TextArea_SetText(area, "xyz");
    Click(area, 5, 15);
    e.setSelections({{zv::TextEditor::positionAt(1), zv::TextEditor::positionAt(1), 0}});
    for (long k : {260, 261, 262, 263, 268}) EXPECT_EQ(Key(area, k), 1);
    Key(area, 269);
    EXPECT_STREQ(TextArea_GetText(area), "xz");
}

TEST_F(TextControlTest, AreaEditingPhase)
{
    WINDOW* area = Create("TEXTAREA");
    TextArea_SetText(area, "one");
    Click(area, 200, 15);
    TypeText(area, "x");
    Key(area, 13);
    TypeText(area, "y");
    Key(area, 264); // Left
    Key(area, 257); // Back
    Key(area, 269); // Delete
    EXPECT_STREQ(TextArea_GetText(area), "onex");
    Click(area, 5, 15); // a second mouse-down begins again and keeps the history
    Key(area, 'Z', {2});
    EXPECT_STREQ(TextArea_GetText(area), "onex\ny");
    Key(area, 259);
    EXPECT_EQ(g_notes.back(), (TextNote{END, 7, "onex\ny", 0}));
    // Focus by navigation starts a silent edit that still reports its end.
    g_notes.clear();
    Window_SetFocus(area, 0);
    EXPECT_TRUE(g_notes.empty());
    Window_SetFocus(nullptr, 0);
    EXPECT_EQ(Messages(), (std::vector<int>{CANCEL}));
    TextArea_Clear(area);
    EXPECT_STREQ(TextArea_GetText(area), "");
    EXPECT_TRUE(Editor(area).undoManager()->history().empty());
    // Wrapping keeps the bridge's meaning: line break first, truncation second.
    TextArea_SetWrapping(area, zvOskelBridge::Wrapping(zv::LINEBREAK_WORD, zv::TRUNCATE_NONE).raw());
    EXPECT_EQ(Editor(area).lineBreakMode(), u32(zv::LINEBREAK_WORD));
    EXPECT_EQ(TextArea_GetWrapping(area), zvOskelBridge::Wrapping(zv::LINEBREAK_WORD, zv::TRUNCATE_NONE).raw());
}

TEST_F(TextControlTest, CodeEditorCommandsAndSharedHistory)
{
    WINDOW* c = Create("CODEEDITOR");
    Click(c, 10, 10);
    TypeText(c, "x = 1");
    Key(c, '/', {2});
    EXPECT_STREQ(CodeEditor_GetText(c), "//x = 1");
    Key(c, 'Z', {2});
    EXPECT_STREQ(CodeEditor_GetText(c), "x = 1");
    Key(c, 'Z', {2});
    EXPECT_STREQ(CodeEditor_GetText(c), "");
    // Font size keys.
    EXPECT_EQ(CodeEditor_GetFontSize(c), 12);
    Key(c, '=', {2});
    EXPECT_EQ(CodeEditor_GetFontSize(c), 14);
    CodeEditor_SetFontSize(c, 20);
    Key(c, '=', {2});
    EXPECT_EQ(CodeEditor_GetFontSize(c), 21);
    Key(c, '-', {2});
    EXPECT_EQ(CodeEditor_GetFontSize(c), 19);
    CodeEditor_SetFontSize(c, 30);
    EXPECT_EQ(CodeEditor_GetFontSize(c), 19);
    // Touched lines and unindent.
    CodeEditor_SetText(c, "      a\n\tb\nc\n");
    Editor(c).setSelections({{{0, 0}, zv::TextEditor::positionAt(11), 0}});
    EXPECT_EQ(CodeEditor_TouchedLineStarts(c), (std::vector<u64>{0, 8}));
    Key(c, '[', {2});
    EXPECT_STREQ(CodeEditor_GetText(c), "  a\nb\nc\n");
    Key(c, '/', {2});
    EXPECT_STREQ(CodeEditor_GetText(c), "//  a\n//b\nc\n");
    Key(c, '/', {2});
    EXPECT_STREQ(CodeEditor_GetText(c), "  a\nb\nc\n");
    // The end of editing always reports.
    g_notes.clear();
    Key(c, 259);
    EXPECT_EQ(Messages(), (std::vector<int>{END}));

    // Two editors on one id: undo in the second changes the first, which reports it.
    WINDOW* d = Create("CODEEDITOR", 9);
    CodeEditor_SetText(c, "");
    CodeEditor_AttachUndoManager(c, 5);
    CodeEditor_AttachUndoManager(d, 5);
    Click(c, 10, 10);
    TypeText(c, "ab");
    Click(d, 10, 10);
    g_notes.clear();
    Key(d, 'Z', {2});
    EXPECT_STREQ(CodeEditor_GetText(c), "");
    EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), TextNote{CHANGED, 7, "", 0}), g_notes.end());
    // Detach one; attaching the id again makes a new, empty history.
    CodeEditor_DetachUndoManager(c, 5);
    CodeEditor_AttachUndoManager(c, 5);
    EXPECT_TRUE(Editor(c).undoManager()->history().empty());
    EXPECT_NE(Editor(c).undoManager(), Editor(d).undoManager());
    // Colours to the end; an end without a begin is reported and ignored.
    CodeEditor_SetText(c, "abc");
    CodeEditor_SetTextColorFrom(c, 1, 0x7F0000);
    EXPECT_EQ(Editor(c).characterColor(2).red, 1.0f);
    EXPECT_EQ(Editor(c).characterColor(0).red, 1.0f); // the white text colour
    CodeEditor_SetTextColorFrom(c, 9, 0x7F0000);
    CodeEditor_EndUpdate(c);
}

// Every interface function given null or another class's window does
// nothing and answers "" or 0.
TEST_F(TextControlTest, InterfaceRefusesForeignWindows)
{
    WINDOW* area = Create("TEXTAREA");
    WINDOW* field = Create("TEXTFIELD", 8);
    for (WINDOW* w : {static_cast<WINDOW*>(nullptr), field}) {
        TextArea_SetText(w, "x");
        EXPECT_STREQ(TextArea_GetText(w), "");
        TextArea_Clear(w);
        TextArea_SetAlignment(w, 0x30);
        EXPECT_EQ(TextArea_GetAlignment(w), 0u);
        TextArea_SetWrapping(w, 2);
        EXPECT_EQ(TextArea_GetWrapping(w), 0u);
        TextArea_SetTextColor(w, 1);
        TextArea_SetBackgroundColor(w, 1);
        TextArea_SetFontSize(w, 12);
        TextArea_SetScrollable(w, false);
        TextArea_SetMaxLength(w, 3);
        EXPECT_EQ(TextArea_Check(w), nullptr);
    }
    for (WINDOW* w : {static_cast<WINDOW*>(nullptr), area}) {
        EXPECT_EQ(TextField_Check(w), nullptr);
        TextField_SetText(w, "x");
        TextField_SetInt(w, 1);
        TextField_SetFloat(w, 1, 1);
        EXPECT_STREQ(TextField_GetText(w), "");
        TextField_SetBorderColor(w, 1);
        TextField_SetTextColor(w, 1);
        TextField_SetFontSize(w, 1);
        TextField_SetAlignment(w, 1);
        TextField_SetMaxLength(w, 1);
        TextField_SetPlaceholder(w, "p");
        EXPECT_STREQ(TextField_GetPlaceholder(w), "");
        TextField_SetPlaceholderColor(w, 1);
        EXPECT_EQ(CodeEditor_Check(w), nullptr);
        CodeEditor_SetText(w, "x");
        EXPECT_STREQ(CodeEditor_GetText(w), "");
        CodeEditor_Clear(w);
        EXPECT_EQ(CodeEditor_Focus(w), 0);
        EXPECT_EQ(CodeEditor_GetFontSize(w), 0);
        CodeEditor_SetFontSize(w, 12);
        CodeEditor_BeginUpdate(w);
        CodeEditor_EndUpdate(w);
        CodeEditor_ResetTextColors(w);
        CodeEditor_SetTextColorFrom(w, 0, 1);
        CodeEditor_AttachUndoManager(w, 1);
        CodeEditor_DetachUndoManager(w, 1);
        EXPECT_TRUE(CodeEditor_TouchedLineStarts(w).empty());
    }
    EXPECT_STREQ(TextArea_GetText(area), "");
    // MSG_SETFONT without a font and a key to an unfocused field are refused.
    EXPECT_EQ(Window_SendMessage(field, MSG_SETFONT, 0, 0, 0), 0);
    EXPECT_EQ(Window_SendMessage(field, MSG_CHAR, 'a', 0, 0), 0);
    EXPECT_STREQ(TextField_GetText(field), "");
    // The field history store forgets an id, held or not.
    EditUndo* store = EditUndo_Shared();
    store->histories[3] = std::make_unique<EditUndoField>();
    store->histories[3]->id = 3;
    store->current = store->histories[3].get();
    EditUndo_RemoveField(store, 3);
    EditUndo_RemoveField(store, 4);
    EXPECT_EQ(store->current, nullptr);
    EXPECT_TRUE(store->histories.empty());
}

WINDOW* g_victim = nullptr;

// A parent that destroys a control on a notification: nothing touches it after.
TEST_F(TextControlTest, AParentMayDestroyTheControl)
{
    WINDOW* f = Create("TEXTFIELD");
    g_victim = f;
    g_onNote = [](int message, long) {
        if (message == MSG_CHANGE_END || message == MSG_CHANGE_CANCEL) Window_Destroy(g_victim);
    };
    Click(f, 10, 10);
    TypeText(f, "a");
    Key(f, 13);
    EXPECT_FALSE(Window_IsWindow(f));

    // Committing one field rebuilds the panel: the area being clicked is gone.
    for (const char* name : {"TEXTAREA", "TEXTFIELD", "CODEEDITOR"}) {
        WINDOW* first = Create("TEXTFIELD", 1);
        WINDOW* second = Create(name, 2);
        g_victim = second;
        g_onNote = nullptr;
        Click(first, 10, 10);
        TypeText(first, "z");
        g_onNote = [](int message, long id) {
            if (id == 1 && message == MSG_CHANGE_END) Window_Destroy(g_victim);
        };
        Click(second, 10, 10);
        EXPECT_FALSE(Window_IsWindow(second)) << name;
        Window_Destroy(first);
    }
}

// Window_SetText hands a control the caller's whole text, not the window's
// 256-byte copy.
TEST_F(TextControlTest, SetTextReachesTheControlWhole)
{
    WINDOW* area = Create("TEXTAREA");
    std::string long_(1000, 'w');
    Window_SetText(area, long_.c_str());
    EXPECT_EQ(std::string(TextArea_GetText(area)), long_);
}

TEST_F(TextControlTest, DisabledFieldDrawsOnlyItsPlaceholder)
{
    WINDOW* f = Create("TEXTFIELD");
    TextField_SetPlaceholder(f, "Name");
    Window_Enable(f, 0);
    RecordingDriver_Clear();
    Window_CallClassRedraw(f, Window_GetWidth(f), Window_GetHeight(f));
    std::string all;
    for (const auto& line : RecordingDriver_Log()) all += line + "\n";
    EXPECT_NE(all.find("FillRoundRect(0,1,300,19,3,0x5A5A5A)"), std::string::npos) << all;
    EXPECT_NE(all.find("DrawGlyphRun"), std::string::npos) << all;
}

// A 10 MiB clipboard arrives whole in the area and the field, ending in a
// two-byte character; the parent hears the whole text.
TEST_F(TextControlTest, TenMebibytePasteArrivesWhole)
{
    std::string big(10 << 20, 'q');
    big += "\xC3\xA9";
    for (const char* name : {"TEXTAREA", "TEXTFIELD"}) {
        SCOPED_TRACE(name);
        WINDOW* w = Create(name);
        Click(w, 5, 10);
        Mac_SetClipboardText(big.data(), int(big.size()));
        g_notes.clear();
        Key(w, 'V', {2});
        EXPECT_EQ(std::string(static_cast<TextEditorWindowBase*>(w)->GetText()), big);
        ASSERT_FALSE(g_notes.empty());
        EXPECT_EQ(g_notes.back().message, MSG_TEXT_CHANGED);
        EXPECT_EQ(g_notes.back().text.size(), big.size());
        Window_Destroy(w);
    }
}
