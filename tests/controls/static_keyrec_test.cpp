/*
 * Tests the STATIC and KEYREC controls by creating them under the panel root and driving them with
 * messages sent straight to the window. The checks cover text wrapped to the window's font, the
 * style value surviving an XML round trip, drawing seen through the recording driver, and key
 * combinations reported to a parent. They also check that a parent may destroy the control from
 * inside its own notification. The fixture registers KEYREC and a 12-point bundle font before each
 * test. Key mirrors the modifier codes 1, 2 and 4 into the system key state, and TearDown clears
 * them so nothing held carries over.
 */
#include "controls/keyrec.h"
#include "controls/static.h"
#include "foundation/keys.h"
#include "render/bitmap_font.h"
#include "render/gfx.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/window_xml.h"
#include "tests/support/panel_fixture.h"

namespace {

class StaticKeyRecTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        TestFonts_UseBundleFonts();
        UseDefaultFont(12);
        // Registered in every SetUp so that Create("KEYREC", ...) finds the class in each test.
        KeyRec_Register();
    }
    void TearDown() override
    {
        // Codes 1, 2 and 4 are the only ones Key marks as held, so clearing these three leaves no
        // modifier down for the next test.
        for (u32 key : {1u, 2u, 4u}) Sys_SetKeyDown(key, false);
        PanelTest::TearDown();
    }

    WINDOW* Create(const char* cls, const char* text, WINDOW* parent, int width, int height, int id = 7)
    {
        // A null parent means the fixture root. The id defaults to 7, which appears as the first
        // field of every "id:key:modifiers" record below.
        return Window_Create(cls, text, parent ? parent : root, id, {}, Window_MakeLayout(0, 0, width, height, 0));
    }

    // Static so the plain function Parent_Message can reach it. Each MSG_ITEM_SELECTED adds
    // "a:b:c"; a recording of Ctrl-Shift-S on id 7 gives "7:83:3".
    static inline std::vector<std::string> selected;
    static long Parent_Message(WINDOW* w, int message, long a, long b, long c)
    {
        if (message == MSG_ITEM_SELECTED)
            selected.push_back(std::to_string(a) + ":" + std::to_string(b) + ":" + std::to_string(c));
        return 0;
    }

    // Key down then up, as the window system hands them to the focus window.
    static void Key(WINDOW* w, int message, int key)
    {
        // Only modifier codes change the held state, so a later press such as 'S' is seen with
        // them down.
        if (message == MSG_KEYDOWN && (key == 1 || key == 2 || key == 4)) Sys_SetKeyDown(u32(key), true);
        if (message == MSG_KEYUP && (key == 1 || key == 2 || key == 4)) Sys_SetKeyDown(u32(key), false);
        Window_SendMessage(w, message, key, 0, 0);
    }
};

TEST_F(StaticKeyRecTest, StaticAnswersItsWrappedTextAndLimitsItsStyle)
{
    const char* text = "one two three four five six seven eight nine ten";
    WINDOW* s = Create("STATIC", text, nullptr, 60, 80);
    ASSERT_NE(s, nullptr);
    cstring<256> got;
    // The buffer's address goes in the first argument and the reply fills it.
    Window_SendMessage(s, MSG_GETTEXT, long(&got), 0, 0);
    // The answer is the text wrapped with the window's bitmap font.
    cstring<256> wrapped;
    wrapped.Assign(text);
    Font_WrapText(&Gfx_Driver, static_cast<const BITMAPFONT*>(Window_GetFont(s)->data), &wrapped, 60, 80);
    EXPECT_STREQ(got.text, wrapped.text);
    // With no buffer argument, the reply is a pointer to a string holding the same wrapped text.
    EXPECT_EQ(std::string(reinterpret_cast<const string*>(Window_SendMessage(s, MSG_GETTEXT, 0, 0, 0))->text),
              std::string(wrapped.text));
    EXPECT_EQ(s->flags & 0xF0, 0xD0u);

    // The style attribute is limited to 16 bits.
    dstring xml(512);
    Window_WriteXml(s, &xml, WINDOW_XML_ALL, 0, 0);
    std::string text2 = xml.text;
    size_t at = text2.find("style=\"0\"");
    ASSERT_NE(at, std::string::npos) << text2;
    // 9 is the length of style="0"; it is replaced by a value that does not fit in 16 bits.
    text2.replace(at, 9, "style=\"70000\"");
    // The old window is destroyed so that reading the XML makes a fresh STATIC with id 7, which is
    // found again below.
    Window_DestroyChildren(root);
    ASSERT_EQ(Window_ReadXml(root, text2.c_str(), nullptr, nullptr, nullptr, 0, 0, 0), 1) << text2;
    s = Window_FindChildByClass(root, "STATIC", nullptr, 7);
    ASSERT_NE(s, nullptr);
    xml.Clear();
    Window_WriteXml(s, &xml, WINDOW_XML_ALL, 0, 0);
    // 70000 comes back as 65535, so the value is clamped; keeping only the low 16 bits would have
    // given 4464.
    EXPECT_NE(std::string(xml.text).find("style=\"65535\""), std::string::npos) << xml.text;

    // A long UTF-8 text is cut on a character boundary.
    std::string accents;
    // 200 characters make 400 bytes.
    for (int i = 0; i < 200; i++) accents += "\xC3\xA9"; // e acute, two bytes
    dstring long_(512);
    long_.Assign(accents.c_str()); // longer than the window's own text field
    Window_SendMessage(s, MSG_SETTEXT, long(&long_), 0, 0);
    Window_SendMessage(s, MSG_SETFONT, 0, 0, 0);
    Window_SendMessage(s, MSG_GETTEXT, long(&got), 0, 0);
    // An odd byte count would mean a two-byte character was cut in half.
    EXPECT_EQ(got.length % 2, 0u);
}

TEST_F(StaticKeyRecTest, BorderedStaticDrawsItsFrameAndItsText)
{
    WINDOW* s = Create("STATIC", "Hello", nullptr, 100, 20);
    // Only the low 16 bits count, so style 1, the bordered style, is what takes effect.
    Static_SetStyle(s, 0xFF000001); // only the low 16 bits are style
    Static_SetColors(s, 0x111111, 0x222222);
    RecordingDriver_Clear();
    Static_Redraw(s, 100, 20);
    std::vector<std::string>& log = RecordingDriver_Log();
    auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    // The background fills the whole 100x20 area, then four one-pixel edges are drawn in the frame
    // colour: rows 0 and 19, and columns 0 and 99 over rows 1 to 18, so the corners are not
    // painted twice.
    EXPECT_TRUE(has("FillRect(0,0,100,20,0x111111)"));
    EXPECT_TRUE(has("FillRect(0,0,100,1,0x222222)"));
    EXPECT_TRUE(has("FillRect(0,19,100,1,0x222222)"));
    EXPECT_TRUE(has("FillRect(0,1,1,18,0x222222)"));
    EXPECT_TRUE(has("FillRect(99,1,1,18,0x222222)"));
    bool text = false;
    // Passes if any logged line starts with a glyph run of the caption.
    for (const std::string& line : log) text = text || line.find("DrawGlyphRun(\"Hello\"") == 0;
    EXPECT_TRUE(text);
    // Captions are UTF-8: two bytes make one character.
    Window_SetText(s, "Caf\xC3\xA9");
    RecordingDriver_Clear();
    Static_Redraw(s, 100, 20);
    text = false;
    for (const std::string& line : RecordingDriver_Log()) text = text || line.find("DrawGlyphRun(\"Caf\xC3\xA9\"") == 0;
    EXPECT_TRUE(text);
}

TEST_F(StaticKeyRecTest, KeyRecRecordsCtrlShiftS)
{
    WINDOW* parent = Make(nullptr, 0, 0, 300, 100);
    parent->Message = Parent_Message;
    WINDOW* k = Create("KEYREC", "", parent, 120, 20);
    ASSERT_NE(k, nullptr);
    // With bit 0 set, modifiers are folded into the combination; the section without bit 0 shows
    // the other case.
    KeyRec_SetStyle(k, 1);
    selected.clear();
    Window_SetFocus(k, 1);
    Key(k, MSG_KEYDOWN, 2);
    Key(k, MSG_KEYDOWN, 1);
    EXPECT_EQ(KeyRec_GetKey(k), -1); // modifiers alone record nothing
    Key(k, MSG_KEYDOWN, 'S');
    Key(k, MSG_KEYUP, 'S');
    // 83 is 'S', and modifiers 3 is Shift (1) together with Ctrl (2), in the order they were
    // pressed.
    EXPECT_EQ(KeyRec_GetKey(k), 83);
    EXPECT_EQ(KeyRec_GetModifiers(k), 3u);
    EXPECT_EQ(selected, std::vector<std::string>{"7:83:3"});
    // The recorder gives up focus once it has reported.
    EXPECT_EQ(Window_GetFocus(), nullptr);
    cstring<64> shown;
    KeyRec_FormatCombination(83, 3, true, &shown);
    EXPECT_STREQ(shown.text, "Ctrl-Sh-S");
    KeyRec_FormatCombination(2, 0, false, &shown);
    EXPECT_STREQ(shown.text, "Ctrl");

    // Releasing Ctrl first also ends the recording.
    Key(k, MSG_KEYUP, 1); // every release notifies
    selected.clear();
    Window_SetFocus(k, 1);
    Key(k, MSG_KEYDOWN, 'A');
    // 'A' was never released; releasing Ctrl ends the recording with key 65 and modifiers 2.
    Key(k, MSG_KEYUP, 2);
    EXPECT_EQ(selected, std::vector<std::string>{"7:65:2"});

    // Without bit 0: Shift alone is the key.
    KeyRec_SetStyle(k, 0);
    // Clears the stored modifiers so the earlier 2 does not show up in this record.
    KeyRec_SetModifiers(k, 0);
    selected.clear();
    Key(k, MSG_KEYDOWN, 1);
    Key(k, MSG_KEYUP, 1);
    // Shift's own code 1 is recorded as the key, with modifiers 0.
    EXPECT_EQ(selected, std::vector<std::string>{"7:1:0"});
    KeyRec_FormatCombination(KeyRec_GetKey(k), 0, false, &shown);
    EXPECT_STREQ(shown.text, "Shift");
}

// A STATIC sends nothing of its own: a press on it goes on to its parent,
// which may destroy it there; nothing touches it afterwards (ASan) and the
// release reaches no dead window.
TEST_F(StaticKeyRecTest, AStaticDestroyedByItsParentOnAPressIsNotTouchedAfterwards)
{
    // Cursor_Acquire below needs the pool.
    Cursor_CreatePool();
    static int presses = 0;
    WINDOW* parent = Make(nullptr, 0, 0, 300, 100);
    // A capture-free lambda converts to the plain function pointer the window expects, which is
    // also why presses is static.
    parent->Message = [](WINDOW* w, int message, long a, long b, long c) -> long {
        if (message != MSG_LBUTTONDOWN && message != MSG_LBUTTONUP) return 0;
        presses++;
        Window_DestroyChildren(w);
        return 1;
    };
    // Runs once for the plain style and once for the bordered style 1.
    for (u32 style : {0u, 1u}) {
        WINDOW* s = Create("STATIC", "Press here", parent, 120, 20);
        ASSERT_NE(s, nullptr);
        Static_SetStyle(s, style);
        presses = 0;
        // The cursor starts at 10,10 over s. Pressing sends the press on to the parent, which
        // destroys s before Cursor_SetButtons returns.
        CURSOR* cursor = Cursor_Acquire(10, 10, 0, 0);
        Cursor_SetButtons(cursor, CURSOR_LEFT);
        EXPECT_FALSE(Window_IsWindow(s));
        Cursor_MoveTo(cursor, 20, 12);
        Cursor_SetButtons(cursor, 0);
        EXPECT_EQ(presses, 2) << style; // the press, then the release over the parent
        Cursor_Release(cursor);
    }
}

TEST_F(StaticKeyRecTest, AParentThatDestroysTheRecorderGetsOneNotification)
{
    WINDOW* parent = Make(nullptr, 0, 0, 300, 100);
    // Destroys the recorder from inside its own notification.
    parent->Message = [](WINDOW* w, int message, long a, long b, long c) -> long {
        if (message == MSG_ITEM_SELECTED) {
            selected.push_back("got");
            Window_DestroyChildren(w);
        }
        return 0;
    };
    WINDOW* k = Create("KEYREC", "", parent, 120, 20);
    selected.clear();
    Key(k, MSG_KEYDOWN, 'X');
    Key(k, MSG_KEYUP, 'X');
    // Exactly one notification arrives even though the recorder is gone afterwards.
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_FALSE(Window_IsWindow(k));
    // A recorder without a parent notifies nobody.
    WINDOW* alone = Window_Create("KEYREC", "", nullptr, 1, {}, Window_MakeLayout(0, 0, 50, 20, 0));
    if (alone) {
        Key(alone, MSG_KEYDOWN, 'X');
        Key(alone, MSG_KEYUP, 'X');
        Window_Destroy(alone);
    }
}

} // namespace
