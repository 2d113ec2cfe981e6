// Window state: properties, user data, text, fonts, flags, focus and the hint window.
#include <cstring>

#include "foundation/mem.h"
#include "render/bitmap_font.h"
#include "tests/support/test_fonts.h"
#include "tests/support/window_test_util.h"

namespace {
// Serves generated font files of any name and size.
class SizedFonts : public ResourceSource {
public:
    // Only RESOURCE_FONT requests are answered and the name is ignored, so any family resolves.
    // The generated font is copied into Sys_Malloc memory that close frees, and it is refused if
    // Font_Validate rejects it.
    bool open(RESOURCE_ENTRY* entry, const char*, u32 kind, const RESOURCE_REQUEST* request) override
    {
        if (kind != RESOURCE_FONT) return false;
        TestFontSpec spec;
        // The u8 and u16 casts cut the requested size to those field widths. The sizes these tests
        // ask for (10 to 14) fit either one.
        spec.advance = u8(request->size); // a font's advance equals its size
        spec.height = u16(request->size);
        spec.gHeight = request->size;
        std::vector<u8> file = MakeTestFont(spec);
        // The vector dies when open returns, so the entry has to point at a heap copy of its own.
        void* data = Sys_Malloc(file.size());
        memcpy(data, file.data(), file.size());
        // On a failed validation the copy is freed here and the entry is left unfilled.
        if (!Font_Validate(data, u32(file.size()))) {
            Sys_Free(data);
            return false;
        }
        // Recording this object as the entry's source goes with the data pointer that close later
        // frees.
        entry->kind = kind;
        entry->source = this;
        entry->data = data;
        return true;
    }
    void close(RESOURCE_ENTRY* entry) override
    {
        // Nulling data after the free leaves the entry with no pointer into released memory.
        Sys_Free(entry->data);
        entry->data = nullptr;
    }
};

// Registers a SizedFonts with Resource_Manager for the lifetime of the object. A test that
// declares one on the stack gets generated fonts only within its own scope. The member is built
// before the constructor body and destroyed after the destructor body, so the manager never holds
// it while it is dead.
struct FontSource {
    SizedFonts source;
    FontSource() { Resource_AddSource(&Resource_Manager, &source); }
    ~FontSource() { Resource_RemoveSource(&Resource_Manager, &source); }
};

// Wraps a C string in the cstring<64> type that the property calls take.
cstring<64> Name(const char* s)
{
    cstring<64> n;
    n.Assign(s);
    return n;
}
} // namespace

TEST_F(WindowTest, PropertiesAreNamedCaseSensitivelyAndCutTo15Characters)
{
    WINDOW* w = Make(nullptr, 0, 0, 1, 1);
    // Returns what Window_SetProperty returns. The checks below show it is 1 both for a new name
    // and for a replaced one.
    auto set = [&](const char* n, u64 v) {
        cstring<64> s = Name(n);
        return Window_SetProperty(w, &s, v);
    };
    auto get = [&](const char* n) {
        cstring<64> s = Name(n);
        return Window_GetProperty(w, &s);
    };
    EXPECT_EQ(set("TAVIK", 1), 1);
    // Setting an existing name replaces its value instead of adding a second entry.
    EXPECT_EQ(set("TAVIK", 2), 1);
    EXPECT_EQ(w->properties.count, 1u);
    EXPECT_EQ(get("TAVIK"), 2u);
    // Lookups are case sensitive, and a missing name reads as 0, the same as a stored zero.
    EXPECT_EQ(get("tavik"), 0u);
    EXPECT_EQ(get("never"), 0u);
    // A long name is stored cut to 15 characters and found again by the same long name.
    EXPECT_EQ(set("engine-of-this-window", 0xABCDEF0123ull), 1);
    EXPECT_EQ(get("engine-of-this-window"), 0xABCDEF0123ull);
    EXPECT_EQ(get("engine-of-this-"), 0xABCDEF0123ull);
    EXPECT_EQ(set("engine-of-this-window-too", 5), 1); // the same 15 characters: one property
    // Two entries: TAVIK, and the single 15-character key that both long names share.
    EXPECT_EQ(w->properties.count, 2u);
    EXPECT_EQ(get("engine-of-this-window"), 5u);
    Window_Destroy(w);
    // Reading a property through the destroyed pointer gives 0, not the old value.
    EXPECT_EQ(get("TAVIK"), 0u);
}

TEST_F(WindowTest, UserDataWordsAndRanges)
{
    WINDOW* w = Make(nullptr, 0, 0, 1, 1);
    // Index 3 is the last valid word, so the write to index 4 is dropped and reading it gives 0.
    Window_SetUserData(w, 3, 33);
    Window_SetUserData(w, 4, 44);
    EXPECT_EQ(Window_GetUserData(w, 3), 33u);
    EXPECT_EQ(Window_GetUserData(w, 4), 0u);
    const u64 v[3] = {7, 8, 9};
    // Words 1 to 3 exactly fill the rest of the four words, so 33 in word 3 is overwritten by 9.
    Window_SetUserDataRange(w, 1, v, 3);
    Window_SetUserDataRange(w, 2, v, 3); // would run past the fourth word: nothing
    u64 out[4] = {};
    // Word 0 was never written, which gives the expected 0, 7, 8, 9.
    Window_GetUserDataRange(w, 0, out, 4);
    EXPECT_EQ((std::vector<u64>(out, out + 4)), (std::vector<u64>{0, 7, 8, 9}));
    // A negative first index reads nothing valid, and out[0] is 0 afterwards.
    Window_GetUserDataRange(w, -1, out, 2);
    EXPECT_EQ(out[0], 0u);
    // A first index near the top of the int range is refused without overflowing.
    Window_SetUserDataRange(w, INT_MAX, v, 1);
    Window_GetUserDataRange(w, INT_MAX, out, 1);
    EXPECT_EQ(out[0], 0u);
}

TEST_F(WindowTest, TextIsStoredAndClassesMaySupplyTheirOwn)
{
    WINDOW* w = Make(nullptr, 0, 0, 1, 1);
    // LoggingMessage records each message, so the exact MSG_SETTEXT sequence can be compared.
    w->Message = LoggingMessage;
    Window_SetText(w, "caption");
    Window_SetText(w, nullptr);
    cstring<16> s;
    s.Assign("second");
    Window_SetTextString(w, &s);
    // Window_SetText passes the window's own text field with the message, even for a null text,
    // which arrives empty. Window_SetTextString passes the caller's string instead.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_SETTEXT:caption:" + std::to_string(long(&w->text)),
                                                      "MSG_SETTEXT::" + std::to_string(long(&w->text)),
                                                      "MSG_SETTEXT:second:" + std::to_string(long(&s))}));
    cstring<256> out;
    out.Assign("junk");
    // With the logging handler, the window's stored text is copied over "junk" and its address is
    // returned.
    EXPECT_EQ(Window_GetText(w, &out), &w->text);
    EXPECT_STREQ(out.text, "second");

    static cstring<16> classText;
    classText.Assign("from class");
    // A class handler answering MSG_GETTEXT. Here a is the caller's output string and may be 0,
    // and the returned pointer becomes Window_GetText's result. Every other message returns 0.
    w->Message = [](WINDOW*, int msg, long a, long, long) -> long {
        if (msg != MSG_GETTEXT) return 0;
        if (a) reinterpret_cast<string*>(a)->AssignString(&classText);
        return long(&classText);
    };
    EXPECT_EQ(Window_GetText(w, &out), &classText);
    EXPECT_STREQ(out.text, "from class");
    // A null window yields an empty string, not a null pointer.
    EXPECT_STREQ(Window_GetText(nullptr, &out)->text, "");
    Window_SetText(w, std::string(300, 'x').c_str());
    // 300 characters are stored cut to 255.
    EXPECT_EQ(w->text.length, 255u);
}

TEST_F(WindowTest, FontsAreReferenceCountedAndNotifyOnChange)
{
    FontSource source;
    // With no font given, the window system loads its own default. From SizedFonts that is size
    // 11, holding the only reference.
    Window_SetDefaultFont(nullptr);
    RESOURCE_ENTRY* def = Window_GetDefaultFont();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->request.size, 11);
    EXPECT_NE(def->data, nullptr);
    EXPECT_EQ(def->refCount, 1);

    WINDOW* w = Make(nullptr, 0, 0, 1, 1);
    w->Message = LoggingMessage;
    RESOURCE_ENTRY* f = Resource_GetFont(&Resource_Manager, "tahoma", 12, 0);
    Window_SetFont(w, f);
    Window_SetFont(w, f); // the current font: no message
    // Resource_GetFont gave the test one reference and the window took a second.
    EXPECT_EQ(f->refCount, 2);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_SETFONT::" + std::to_string(long(f))}));
    // Clearing the window's font drops its reference. The remaining one is the test's, released
    // just below.
    Window_SetFont(w, nullptr);
    EXPECT_EQ(f->refCount, 1);
    Resource_Release(&Resource_Manager, f);

    // Handing a font to the default keeps a reference of the window system's own.
    RESOURCE_ENTRY* g = Resource_GetFont(&Resource_Manager, nullptr, 14, 0);
    Window_SetDefaultFont(g);
    Resource_Release(&Resource_Manager, g);
    // The default keeps its own reference, so the entry survives the caller's release with a count
    // of 1.
    EXPECT_EQ(g->refCount, 1);
    EXPECT_EQ(Window_GetDefaultFont(), g);
    Window_SetDefaultFont(nullptr);
    // Teardown releases the window system's reference directly and clears the global, so the next
    // test starts with no default font.
    Resource_Release(&Resource_Manager, Window_GetDefaultFont());
    Window_Globals.defaultFont = nullptr;
}

TEST_F(WindowTest, FlagSettersMarkOnlyOnChange)
{
    WINDOW* w = Make(nullptr, 0, 0, 1, 1);
    // Clearing WINDOW_DIRTY before a step shows whether that step marked the window.
    auto clean = [&] { w->flags &= ~WINDOW_DIRTY; };
    clean();
    Window_SetTransparent(w, 1);
    EXPECT_EQ(Window_IsTransparent(w), 1);
    EXPECT_TRUE(w->flags & WINDOW_DIRTY);
    Window_SetTransparent(w, 1); // unchanged: the dirty flag stays as it is
    EXPECT_TRUE(w->flags & WINDOW_DIRTY);
    clean();
    Window_Enable(w, 1);
    // Enable(1) on an enabled window and style 0 on a style-0 window change nothing, so nothing is
    // marked.
    Window_SetStyle(w, 0);
    Window_SetTextAlign(w, 0x0F); // only bits 0xF0 count
    EXPECT_FALSE(w->flags & WINDOW_DIRTY);
    Window_SetTextAlign(w, 0x3F);
    // 0x3F is stored as 0x30, only its high nibble.
    EXPECT_EQ(w->flags & WINDOW_TEXTALIGN, 0x30u);
    Window_Enable(w, 0);
    EXPECT_EQ(Window_IsEnabled(w), 0);
    Window_SetStyle(w, 5);
    EXPECT_EQ(Window_GetStyle(w), 5u);
    Window_SetNoFocus(w);
    Window_SetAutoId(w, 1);
    Window_SetMeta(w, 1);
    EXPECT_EQ(Window_HasAutoId(w), 1);
    EXPECT_EQ(Window_IsMeta(w), 1);
    Window_SetMeta(w, 0);
    EXPECT_EQ(Window_IsMeta(w), 0);
    // Disabling and Window_SetNoFocus both leave their bits set through the later setters.
    EXPECT_EQ(Window_GetFlags(w) & (WINDOW_NOFOCUS | WINDOW_DISABLED), u32(WINDOW_NOFOCUS | WINDOW_DISABLED));
}

TEST_F(WindowTest, ExclusiveShowHidesEverySibling)
{
    WINDOW* p = Make(nullptr, 0, 0, 100, 100);
    const char* names[] = {"a", "b", "c", "d"};
    std::vector<WINDOW*> w;
    for (const char* n : names) {
        w.push_back(Make(p, 0, 0, 1, 1));
        w.back()->text.Assign(n);
        w.back()->Message = LoggingMessage;
    }
    // Only a and d are visible now, with b and c hidden.
    w[1]->flags &= ~WINDOW_VISIBLE;
    w[2]->flags &= ~WINDOW_VISIBLE;
    // The third argument asks for an exclusive show. The visible siblings a and d are hidden
    // first, in sibling order, and c is shown last. Already-hidden b gets no message.
    Window_Show(w[2], 1, 1);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_SHOW:a:0", "MSG_SHOW:d:0", "MSG_SHOW:c:1"}));
    for (int i = 0; i < 4; i++) EXPECT_EQ(Window_IsVisible(w[i]), i == 2) << i;
    MessageLog().clear();
    Window_Show(w[2], 1, 0); // no change: no message
    EXPECT_TRUE(MessageLog().empty());
    // Three messages, for the three hidden children a, b and d. The already visible c gets none.
    Window_ShowChildren(p, 1);
    EXPECT_EQ(MessageLog().size(), 3u);
    Window_EnableChildren(p, 0);
    // Window_EnableChildren applies to every child, including the last one.
    EXPECT_EQ(Window_IsEnabled(w[3]), 0);
}

TEST_F(WindowTest, FocusMovesWithNotifications)
{
    WINDOW* a = Make(nullptr, 0, 0, 1, 1);
    WINDOW* b = Make(nullptr, 0, 0, 1, 1);
    a->text.Assign("a");
    b->text.Assign("b");
    a->Message = b->Message = LoggingMessage;
    EXPECT_EQ(Window_SetFocus(a, 3), a);
    EXPECT_EQ(Window_SetFocus(a, 4), a); // already there: nothing sent
    // Moving focus first sends 0 to the old window, then 1 to the new one, and remembers a as the
    // previous focus.
    EXPECT_EQ(Window_SetFocus(b, 5), b);
    EXPECT_EQ(Window_GetPrevFocus(), a);
    // A null window clears focus, and b is told it lost it.
    EXPECT_EQ(Window_SetFocus(nullptr, 6), nullptr);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_SETFOCUS:a:1", "MSG_SETFOCUS:a:0", "MSG_SETFOCUS:b:1",
                                                      "MSG_SETFOCUS:b:0"}));
    WINDOW* dead = Make(nullptr, 0, 0, 1, 1);
    Window_Destroy(dead);
    Window_SetFocus(a, 0);
    // A destroyed window is refused, and focus stays with a, which is returned.
    EXPECT_EQ(Window_SetFocus(dead, 0), a);
}

TEST_F(WindowTest, FocusCyclingWrapsOverFocusableSiblings)
{
    WINDOW* p = Make(nullptr, 0, 0, 100, 100);
    WINDOW* a = Make(p, 0, 0, 1, 1);
    WINDOW* hidden = Make(p, 0, 0, 1, 1);
    WINDOW* b = Make(p, 0, 0, 1, 1);
    WINDOW* skipped = Make(p, 0, 0, 1, 1);
    WINDOW* disabled = Make(p, 0, 0, 1, 1);
    hidden->flags &= ~WINDOW_VISIBLE;
    skipped->flags |= WINDOW_NOFOCUS;
    disabled->flags |= WINDOW_DISABLED;

    EXPECT_EQ(Window_FocusNext(p), a); // no focus yet: the first focusable child
    EXPECT_EQ(Window_FocusNext(p), b); // then the focus window's next siblings
    EXPECT_EQ(Window_FocusNext(p), a); // wraps
    EXPECT_EQ(Window_FocusPrev(p), b);
    EXPECT_EQ(Window_FocusPrev(p), a);
    EXPECT_EQ(Window_FocusPrev(a), nullptr); // the focus window itself: its children, none
    // Disabling b leaves a as the only child that can take focus.
    b->flags |= WINDOW_DISABLED;
    EXPECT_EQ(Window_FocusNext(p), a); // the only focusable sibling keeps it
    WINDOW* leaf = Make(nullptr, 0, 0, 1, 1);
    Window_SetFocus(nullptr, 0);
    // With no focus, a window that has no children has nothing to cycle to.
    EXPECT_EQ(Window_FocusPrev(leaf), nullptr);
}

TEST_F(WindowTest, MarkedWindowIsKeptAndBothEndsRepaint)
{
    WINDOW* a = Make(nullptr, 0, 0, 1, 1);
    WINDOW* b = Make(nullptr, 0, 0, 1, 1);
    // a's dirty bit is cleared after marking it, so the check below shows that moving the mark
    // repaints the old window too.
    Window_SetMarkedWindow(a);
    a->flags &= ~WINDOW_DIRTY;
    Window_SetMarkedWindow(b);
    EXPECT_EQ(Window_GetMarkedWindow(), b);
    EXPECT_TRUE(a->flags & WINDOW_DIRTY);
    EXPECT_TRUE(b->flags & WINDOW_DIRTY);
    WINDOW* dead = Make(nullptr, 0, 0, 1, 1);
    Window_Destroy(dead);
    // A destroyed window is refused and b stays marked.
    Window_SetMarkedWindow(dead);
    EXPECT_EQ(Window_GetMarkedWindow(), b);
    Window_SetMarkedWindow(nullptr);
    EXPECT_EQ(Window_GetMarkedWindow(), nullptr);
}

TEST_F(WindowTest, HintWindowIsPlacedBelowTheTargetAndKeptInside)
{
    FontSource source;
    Window_SetDefaultFont(nullptr); // advance 11 per character; "g" makes lines 13 high
    // The stack prototype with text HINT is registered for this test and unlinked at the end,
    // before it leaves scope.
    WINDOW proto;
    proto.text.Assign("HINT");
    Window_RegisterClass(&proto, 0);
    WINDOW* top = Make(nullptr, 0, 0, 300, 200);
    const struct {
        WINDOWRECT target;
        int x, y;
    } cases[] = {
        {{100, 50, 40, 20}, 96, 70},   // centred below: 4 x 11 + 4 = 48 wide, 13 + 4 = 17 high
        {{280, 50, 20, 20}, 252, 70},  // at the right edge: ends at the client area's edge
        {{-30, 50, 20, 20}, 0, 70},    // at the left edge
        {{100, 190, 40, 10}, 96, 173}, // near the bottom: above the target
    };
    cstring<16> text;
    text.Assign("hint");
    // The text is the same in every case, so the hint is always 48 by 17. For example, in the
    // first case x = 100 + (40 − 48) / 2 = 96 and y = 50 + 20 = 70. In the bottom case 200 + 17
    // would pass the 200-high client area, so y = 190 − 17 = 173.
    for (const auto& c : cases) {
        WINDOW* target = Make(top, c.target.x, c.target.y, c.target.width, c.target.height);
        // Each call replaces the previous hint window. The targets are kept, as siblings under
        // top.
        Window_ShowHint(target, &text);
        WINDOW* hint = Window_Globals.hintWindow;
        ASSERT_TRUE(Window_IsWindow(hint));
        EXPECT_EQ(hint->owner, top);
        EXPECT_EQ((std::vector<int>{hint->rect.x, hint->rect.y, hint->rect.width, hint->rect.height}),
                  (std::vector<int>{c.x, c.y, 48, 17}));
        EXPECT_EQ(hint->font->request.size, 10);
        EXPECT_EQ(hint->font->refCount, 1); // the hint holds the only reference
        // All four bits of the text-alignment field are set on the hint.
        EXPECT_EQ(hint->flags & WINDOW_TEXTALIGN, 0xF0u);
        EXPECT_EQ(Window_Globals.hintTarget, target);
    }
    WINDOW* last = Window_Globals.hintWindow;
    cstring<4> empty;
    Window_ShowHint(top, &empty); // closes the open hint, opens none
    EXPECT_FALSE(Window_IsWindow(last));
    EXPECT_EQ(Window_Globals.hintWindow, nullptr);
    // The target is recorded even though no hint window was opened.
    EXPECT_EQ(Window_Globals.hintTarget, top);
    // Destroying everything under the root removes top, the targets and any hint before the
    // prototype is unlinked.
    Window_DestroyChildren(root);
    Window_Unlink(&proto);
    Resource_Release(&Resource_Manager, Window_GetDefaultFont());
    Window_Globals.defaultFont = nullptr;
}
