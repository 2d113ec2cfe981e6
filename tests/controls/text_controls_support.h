// Fixture for the text-control tests: the control classes registered, the
// fake atlas (advance 10, space 5, line height 20) for exact carets and hits,
// a parent that logs every notification, keys and clicks fed as messages.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "controls/text_control.h"
#include "foundation/keys.h"
#include "host/clipboard.h"
#include "tests/support/fake_font_atlas.h"
#include "tests/support/panel_fixture.h"
#include "windows/input.h"

// One logged notification: the message, the control id from a, the text read from pointer b (""
// when b is null), and the reason or other value from c.
struct TextNote {
    int message;
    long id;
    std::string text;
    long extra;
    bool operator==(const TextNote&) const = default;
};

// Lets gtest print a TextNote when a comparison fails.
inline void PrintTo(const TextNote& n, std::ostream* os)
{
    *os << "{" << n.message << ", id " << n.id << ", \"" << n.text << "\", " << n.extra << "}";
}

// Defined inline so a header-defined global is shared by every file that includes this one.
inline std::vector<TextNote> g_notes;
// Set by a test: called for each notification after it is logged.
inline void (*g_onNote)(int message, long id) = nullptr;

inline long TextParent_Message(WINDOW* window, int message, long a, long b, long c)
{
    // The range test relies on BEGIN through CANCEL being consecutive message values.
    if (message == MSG_TEXT_CHANGED || (message >= MSG_CHANGE_BEGIN && message <= MSG_CHANGE_CANCEL)) {
        // The text is copied into a std::string at once, so the log does not keep b.
        g_notes.push_back({message, a, b ? reinterpret_cast<const char*>(b) : "", c});
        // Runs after the note is logged, so a hook that destroys windows still leaves the note
        // recorded.
        if (g_onNote) g_onNote(message, a);
        return 1;
    }
    return message == MSG_CREATE ? 1 : 0;
}

class TextControlTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        FakeFontLoader::Install();
        Cursor_CreatePool();
        // Its handle is passed as the first argument of every Click.
        cursor = Cursor_Acquire(0, 0, 0, 1);
        parent = Make(nullptr, 0, 0, 800, 600);
        Window_SetMessageProc(parent, TextParent_Message, 0);
        g_notes.clear();
        g_onNote = nullptr;
        // Clears the modifiers and the clipboard so that no test inherits them from the one
        // before.
        for (u32 k : {1u, 2u, 4u}) Sys_SetKeyDown(k, false);
        Mac_SetClipboardText("", 0);
    }
    void TearDown() override
    {
        g_onNote = nullptr;
        for (u32 k : {1u, 2u, 4u}) Sys_SetKeyDown(k, false);
        Window_DestroyChildren(root);
        if (cursor) Cursor_Release(cursor);
        Cursor_DestroyPool();
        PanelTest::TearDown();
    }

    // Fields are one line high, the others five.
    WINDOW* Create(const char* name, int id = 7, int w = 300, int h = 0, WINDOW* in = nullptr)
    {
        // A height of 0 picks the default: 20 for a TEXTFIELD, 100 for any other class.
        if (!h) h = std::string(name) == "TEXTFIELD" ? 20 : 100;
        return Window_Create(name, "", in ? in : parent, id, {}, Window_MakeLayout(0, 0, w, h, 0));
    }
    // The cast assumes w is one of the text editor windows; it does not check the class.
    static zv::TextEditor& Editor(WINDOW* w) { return static_cast<TextEditorWindowBase*>(w)->editor; }

    long Click(WINDOW* w, int x, int y, int message = MSG_LBUTTONDOWN)
    {
        long r = Window_SendMessage(w, message, long(cursor), x, y);
        // The release is skipped when the press destroyed the control.
        if (Window_IsWindow(w)) Window_SendMessage(w, MSG_LBUTTONUP, long(cursor), x, y);
        return r;
    }
    static void Type(WINDOW* w, const std::vector<u32>& codes)
    {
        for (u32 c : codes) Window_SendMessage(w, MSG_CHAR, long(c), 0, 0);
    }
    static void TypeText(WINDOW* w, const std::string& ascii)
    {
        // Cast through u8 so that bytes of 0x80 and above stay positive instead of sign-extending
        // into a negative long.
        for (char c : ascii) Window_SendMessage(w, MSG_CHAR, long(u8(c)), 0, 0);
    }
    // A key with modifiers held (1 Shift, 2 Command, 4 Alt).
    static long Key(WINDOW* w, long code, std::vector<u32> held = {})
    {
        for (u32 k : held) Sys_SetKeyDown(k, true);
        long r = Window_SendMessage(w, MSG_KEYDOWN, code, 0, 0);
        // Modifiers are released right after the single key-down; no key-up is ever sent.
        for (u32 k : held) Sys_SetKeyDown(k, false);
        return r;
    }
    static std::string Clipboard()
    {
        int n = Mac_GetClipboardTextLength();
        // Sized n + 1 to leave room for the terminator, then cut back to the count the read
        // returns.
        std::string s(size_t(n) + 1, '\0');
        s.resize(size_t(Mac_GetClipboardText(s.data(), n + 1)));
        return s;
    }

    WINDOW* parent = nullptr;
    CURSOR* cursor = nullptr;
};
