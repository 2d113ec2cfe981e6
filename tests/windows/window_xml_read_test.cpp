// The reader: matching and updating, creating and pasting, auto ids, group
// remapping, callbacks, fonts and the ways a read fails.
#include <climits>
#include <vector>

#include "foundation/mem.h"
#include "foundation/error.h"
#include "tests/support/test_font_source.h"
#include "tests/support/test_fonts.h"
#include "window_xml_test_util.h"

namespace {

// Each test starts from the fuzz harness's Tree, read into the root, with host as the first
// top-level window. Its children are A, B, F and D, in that order. An ASSERT failing in SetUp ends
// the setup and leaves host null.
class WindowXmlRead : public WindowXmlTest {
protected:
    void SetUp() override
    {
        WindowXmlTest::SetUp();
        ASSERT_EQ(Read(nullptr, window_xml_fuzz::Tree), 1);
        host = root->first;
        ASSERT_NE(host, nullptr);
    }

    // Joins the child texts in sibling order, each followed by a comma, such as "A,B,F,D,".
    // Comparing these strings checks the z-order.
    std::string Texts(WINDOW* parent)
    {
        std::string s;
        for (WINDOW* c = parent->first; c; c = c->next) s += std::string(c->text.text) + ",";
        return s;
    }

    WINDOW* host = nullptr;
};

TEST_F(WindowXmlRead, UpdateKeepsWhatTheElementDoesNotGive)
{
    WINDOW* a = Child(host, "A");
    // A is matched by class and text, so only x changes and y keeps its value of 10.
    ASSERT_EQ(Read(host, "<WINDOW class=\"Panel\" text=\"A\" x=\"33\"/>"), 1);
    EXPECT_EQ(a->rect.x, 33);
    EXPECT_EQ(a->rect.y, 10);
    // An empty class with id 1 matches A by id alone, and only the width is replaced.
    ASSERT_EQ(Read(host, "<WINDOW class=\"\" id=\"1\" width=\"70\"/>"), 1);
    EXPECT_EQ(a->rect.width, 70);
    EXPECT_EQ(a->rect.height, 50);
    ASSERT_EQ(Read(host, "<WINDOW class=\"\" id=\"1\" height=\"5\" y=\"-4\"/>"), 1);
    EXPECT_EQ(a->rect.width, 70);
    EXPECT_EQ(a->rect.height, 5);
    EXPECT_EQ(a->rect.y, -4);
    // Every element matched A, so no window was created.
    EXPECT_EQ(host->count, 4u);
}

TEST_F(WindowXmlRead, MatchingByClassTextAndId)
{
    struct MatchCase {
        const char* cls;
        const char* text;
        u32 id;
        const char* found; // null: no match
    } cases[] = {
        {"", "B", 0, "B"},          {"KNOB", "B", 7, "B"},     {"knob", "", 7, "B"},  {"Knob", "B", 8, nullptr},
        {"Panel", "B", 0, nullptr}, {"", "", 0, nullptr},      {"", "b", 0, nullptr}, {"", "", 3, "F"},
        {"Nope", "D", 0, "D"},      {"Nope", "B", 0, nullptr},
    };
    // The table shows the matching rules. Class compares ignore case, and an empty class or text
    // is not compared. Text compares are case sensitive, so "b" misses B. A wrong id misses, and
    // id 0 is ignored. Nothing matches when nothing is given. B is no Panel. The class "Nope"
    // still finds D but not B.
    for (const MatchCase& c : cases) {
        cstring<32> text;
        text.Assign(c.text);
        WINDOW* w = Window_FindChildByClass(host, c.cls, &text, c.id);
        EXPECT_EQ(std::string(w ? w->text.text : "(none)"), std::string(c.found ? c.found : "(none)"))
            << c.cls << "/" << c.text << "/" << c.id;
    }
    cstring<8> name;
    name.Assign("Host");
    // A null parent searches below the root. The last error stays set after this successful
    // lookup.
    EXPECT_EQ(Window_FindChildByClass(nullptr, "Panel", &name, 0), host);
    EXPECT_STREQ(Sys_GetLastError(), "Unknown Window Type");
}

TEST_F(WindowXmlRead, ZOrderMovesAmongSiblings)
{
    struct ZCase {
        const char* z;
        const char* order;
    } cases[] = {
        {"0", "D,A,B,F,"},  {"2", "A,B,D,F,"}, {"-5", "D,A,B,F,"},
        {"99", "A,B,F,D,"}, {"3", "A,B,F,D,"}, {"1", "A,D,B,F,"},
    };
    for (const ZCase& c : cases) {
        // D is moved back to index 3 first, the end of the four, so every case starts from
        // A,B,F,D.
        ASSERT_EQ(Read(host, "<WINDOW class=\"\" text=\"D\" z=\"3\"/>"), 1);
        ASSERT_EQ(Texts(host), "A,B,F,D,");
        ASSERT_EQ(Read(host, std::string("<WINDOW class=\"\" text=\"D\" z=\"") + c.z + "\"/>"), 1);
        // z is the target index, and out-of-range values are clamped. So −5 puts D first and 99
        // puts it last.
        EXPECT_EQ(Texts(host), c.order) << c.z;
    }
}

TEST_F(WindowXmlRead, StateBitsSetFlagsAndMarkDirty)
{
    WINDOW* b = Child(host, "B");
    ASSERT_EQ(b->flags & 0xFF, 0x31u);
    host->flags &= ~WINDOW_DIRTY;
    ASSERT_EQ(Read(host, "<WINDOW class=\"\" text=\"B\" state=\"1990\"/>"), 1); // 0x7C6 cut to 0xC6
    EXPECT_EQ(b->flags & 0xFF, 0xC6u);
    // B's new state bits hide it, so its parent is the one marked for repaint.
    EXPECT_TRUE(host->flags & WINDOW_DIRTY); // hidden: the parent repaints
    // A state of −1 leaves the flag byte unchanged.
    ASSERT_EQ(Read(host, "<WINDOW class=\"\" text=\"B\" state=\"-1\"/>"), 1);
    EXPECT_EQ(b->flags & 0xFF, 0xC6u);
    b->flags &= ~WINDOW_DIRTY;
    ASSERT_EQ(Read(host, "<WINDOW class=\"\" text=\"B\" state=\"1\"/>"), 1);
    EXPECT_EQ(b->flags & 0xFF, 0x01u);
    // State 1 sets the byte to 0x01 and marks B itself.
    EXPECT_TRUE(b->flags & WINDOW_DIRTY);
}

TEST_F(WindowXmlRead, CopyShiftsOnlyTheTopLevelWindows)
{
    std::string clip = Write(Child(host, "A")) + Write(Child(host, "D"));
    // The pasted windows are appended after the four originals: A's copy, then D's, then D1.
    ASSERT_EQ(Read(host, "<COPY delta_x=\"10\" delta_y=\"20\">\n" + clip + "</COPY>\n"), 1);
    ASSERT_EQ(host->count, 7u);
    WINDOW* a2 = host->first->next->next->next->next;
    WINDOW* d2 = a2->next;
    ASSERT_STREQ(a2->text.text, "A");
    ASSERT_STREQ(d2->text.text, "D");
    // A sat at (10, 10) and D at (300, 300), so each moves by (10, 20). The child of A's copy
    // keeps its own (5, 5).
    EXPECT_EQ(a2->rect.x, 20);
    EXPECT_EQ(a2->rect.y, 30);
    EXPECT_EQ(d2->rect.x, 310);
    EXPECT_EQ(d2->rect.y, 320);
    ASSERT_NE(a2->first, nullptr);
    EXPECT_EQ(a2->first->rect.x, 5);
    EXPECT_EQ(a2->first->rect.y, 5);
    // D is a plain window: its pasted child lands in the nearest window that
    // takes pasted children.
    EXPECT_EQ(d2->count, 0u);
    EXPECT_STREQ(host->last->text.text, "D1");
    // D1 was not shifted, because only the top-level windows of the paste are.
    EXPECT_EQ(host->last->rect.x, 1);
}

TEST_F(WindowXmlRead, PastedIdsRiseAboveTheSiblingsFromTheGivenId)
{
    struct IdCase {
        const char* given;
        u32 id;
    } cases[] = {{"2", 8}, {"9", 9}, {"0", 8}, {"8", 8}, {"7", 8}};
    for (const IdCase& c : cases) {
        // Rebuilding host leaves sibling ids 1, 7 and 3 for every case, so the highest is 7. The
        // id a paste gets is the larger of the given id and 7 + 1. For example, 2 and 7 give 8,
        // and 9 stays 9.
        Window_DestroyChildren(host);
        ASSERT_EQ(Read(host, "<WINDOW text=\"a\" id=\"1\"/><WINDOW text=\"b\" id=\"7\"/><WINDOW text=\"c\" id=\"3\"/>"),
                  1);
        ASSERT_EQ(Read(host, std::string("<COPY><WINDOW class=\"Knob\" text=\"n\" id=\"") + c.given + "\"/></COPY>"),
                  1);
        EXPECT_EQ(host->last->id, c.id) << c.given;
    }
    // Outside any window that takes pasted children the id is kept, at the root.
    ASSERT_EQ(Read(nullptr, "<WINDOW text=\"plain\" id=\"1\"/>"), 1);
    WINDOW* plain = root->last;
    ASSERT_EQ(Read(plain, "<COPY><WINDOW text=\"n\" id=\"1\"/></COPY>"), 1);
    // A plain window takes no pasted child, so the copy went to the root with its id 1 unchanged.
    EXPECT_EQ(plain->count, 0u);
    EXPECT_STREQ(root->last->text.text, "n");
    EXPECT_EQ(root->last->id, 1u);
}

TEST_F(WindowXmlRead, PastedGroupsAreRemappedOncePerRead)
{
    ASSERT_EQ(Read(host, "<WINDOW text=\"g3\" group=\"3\"/>"), 1); // siblings now use 1, 2, 3
    const char* paste =
        "<COPY><WINDOW text=\"p\" group=\"3\"/><WINDOW class=\"Panel\" text=\"q\" group=\"3\">"
        "<WINDOW text=\"r\" group=\"3\"/></WINDOW><WINDOW text=\"s\" group=\"0\"/><WINDOW text=\"t\" group=\"300\"/>"
        "</COPY>";
    ASSERT_EQ(Read(host, paste), 1);
    // Source group 3 maps to 4, the first group free among the siblings, and every window of this
    // read that had group 3 gets that same 4.
    EXPECT_EQ(Child(host, "p")->group, 4u);
    EXPECT_EQ(Child(host, "q")->group, 4u);
    EXPECT_EQ(Child(Child(host, "q"), "r")->group, 4u); // wherever it lands
    // Group 0 stays 0, and 300 is kept as it is.
    EXPECT_EQ(Child(host, "s")->group, 0u);
    EXPECT_EQ(Child(host, "t")->group, 300u);
    // A new read starts a new table; outside a paste groups are kept.
    ASSERT_EQ(Read(host, "<COPY><WINDOW text=\"u\" group=\"3\"/></COPY><WINDOW text=\"v\" group=\"3\"/>"), 1);
    // 4 is now taken, so u's 3 maps to 5. v was not pasted and keeps 3.
    EXPECT_EQ(Child(host, "u")->group, 5u);
    EXPECT_EQ(Child(host, "v")->group, 3u);
    // All 255 in use: no group.
    Window_DestroyChildren(host);
    for (int g = 1; g <= 255; g++) Make(host, 0, 0, 1, 1)->group = u32(g);
    ASSERT_EQ(Read(host, "<COPY><WINDOW text=\"w\" group=\"9\"/></COPY>"), 1);
    // With groups 1 to 255 all used by siblings, the pasted window gets group 0.
    EXPECT_EQ(host->last->group, 0u);
}

TEST_F(WindowXmlRead, ElementsWithoutTextOrIdAlwaysCreate)
{
    ASSERT_EQ(Read(host, "<WINDOW class=\"Knob\"/><WINDOW class=\"Knob\" text=\"\"/>"), 1);
    // Two new windows are created beside the four originals.
    EXPECT_EQ(host->count, 6u);
}

TEST_F(WindowXmlRead, UnknownClassIsSkippedWithItsContentAndTheReadGoesOn)
{
    ASSERT_EQ(Read(host, "<WINDOW class=\"NoSuchThing\" text=\"X\">"
                         "<WINDOW text=\"inner1\"/><WINDOW text=\"inner2\"><WINDOW text=\"deep\"/></WINDOW>"
                         "<POINT/></WINDOW>"
                         "<WINDOW text=\"after\"/>"),
              1);
    // The unknown element's nested windows and its POINT are skipped. The read resumes with the
    // next sibling, and nothing lands at the root either.
    EXPECT_EQ(Texts(host), "A,B,F,D,after,");
    EXPECT_EQ(root->count, 1u);
}

TEST_F(WindowXmlRead, CallbacksForOpenedAndDeletedWindows)
{
    struct Seen {
        std::vector<std::string> log;
    } seen;
    auto cb = [](WINDOW* w, void* context, int kind) {
        static_cast<Seen*>(context)->log.push_back(std::to_string(kind) + std::string(w->text.text) +
                                                   (Window_IsWindow(w) ? "" : "!"));
    };
    const char* text = "<WINDOW class=\"Panel\" text=\"A\"><WINDOW text=\"new\"/></WINDOW>"
                       "<DELETE><WINDOW class=\"\" text=\"B\"/><WINDOW text=\"nothing\"/><WINDOW text=\"D\">"
                       "<WINDOW text=\"D1\"/></WINDOW></DELETE>";
    std::string undo;
    ASSERT_EQ(Read(host, text, &undo, 0, 0, 0, cb, &seen), 1);
    // Kind 0 is logged for opened windows, matched or new, and kind 1 for deleted ones. Every
    // window was still alive when logged, since no "!" appears. The unmatched "nothing" gets no
    // callback, and D1 goes with D without one of its own.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"0A", "0new", "1B", "1D"}));
    EXPECT_EQ(Texts(host), "A,F,");
    EXPECT_EQ(undo, "");
}

TEST_F(WindowXmlRead, ClassElementsReachTheCurrentWindowWithTheirFlags)
{
    WINDOW* knob = Child(Child(host, "A"), "A1");
    ASSERT_EQ(knob->userData[1], 1u);
    // Each POINT element reached A1's class and raised word 1 by one, from 1 to 3.
    ASSERT_EQ(Read(host, "<WINDOW text=\"A\"><WINDOW text=\"A1\"><POINT/><POINT></POINT></WINDOW></WINDOW>"), 1);
    EXPECT_EQ(knob->userData[1], 3u);
    // A POINT inside DELETE lowers word 1 by one.
    ASSERT_EQ(Read(host, "<WINDOW text=\"A\"><WINDOW text=\"A1\"><DELETE><POINT/></DELETE></WINDOW></WINDOW>"), 1);
    EXPECT_EQ(knob->userData[1], 2u);
    // The class takes its own attributes from the element; the standard ones are gone by then.
    ASSERT_EQ(Read(host, "<WINDOW text=\"A\"><WINDOW text=\"A1\" value=\"-12\" x=\"1\"/></WINDOW>"), 1);
    // The value is stored in a 64-bit word, and reading it back as i32 gives −12.
    EXPECT_EQ(i32(knob->userData[0]), -12);
}

TEST_F(WindowXmlRead, WindowsThatDestroyThemselvesEndTheirElement)
{
    ASSERT_EQ(Read(host, "<WINDOW class=\"Fragile\" text=\"F\" die=\"1\"><WINDOW text=\"lost\"/></WINDOW>"
                         "<WINDOW class=\"Fragile\" text=\"G\"><KILL/><WINDOW text=\"lost2\"/><POINT/></WINDOW>"
                         "<WINDOW text=\"kept\"/>"),
              1);
    // The existing F is matched and destroys itself, so its child is never made. G is created,
    // then killed by KILL, and its later content is skipped. The read then goes on with "kept".
    EXPECT_EQ(Texts(host), "A,B,D,kept,");
    EXPECT_EQ(Child(host, "lost"), nullptr);
}

TEST_F(WindowXmlRead, FontFamilyIsAlwaysTheSame)
{
    TestFontSource source;
    Resource_AddSource(&Resource_Manager, &source);
    // Comma and semicolon separators, quotes and spaces all parse to the same request, so both
    // windows share one entry.
    ASSERT_EQ(Read(host, "<WINDOW text=\"A\" font=\"arial,14,2\"/><WINDOW text=\"B\" font=\"'Courier'; 14 ; 2\"/>"), 1);
    RESOURCE_ENTRY* fa = Child(host, "A")->font;
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(fa, Child(host, "B")->font);
    EXPECT_STREQ(fa->name.text, "tahoma");
    EXPECT_EQ(fa->request.size, 14);
    EXPECT_EQ(fa->request.style, 2);
    // Two references, one for each window.
    EXPECT_EQ(fa->refCount, 2);
    EXPECT_EQ(Write(Child(host, "A"), 0x400), "<WINDOW class=\"Panel\" font=\"tahoma,14,2\">\n</WINDOW>\n");
    ASSERT_EQ(Read(host, "<WINDOW text=\"A\" font=\"x\"/>"), 1);
    // An unparsable font value gives a request of size 0.
    EXPECT_EQ(Child(host, "A")->font->request.size, 0);
    // The windows are destroyed first, releasing their fonts while the source is still registered.
    Window_DestroyChildren(root);
    Resource_RemoveSource(&Resource_Manager, &source);
}

// Entries are never null: a font that cannot be had is one without data, and
// it leaves the window's font as it was.
TEST_F(WindowXmlRead, AFontThatCannotBeHadKeepsTheWindowsFont)
{
    TestFontSource source;
    // The source refuses the tahoma family, so the entry has no data and nothing is opened.
    source.missingName = "tahoma";
    Resource_AddSource(&Resource_Manager, &source);
    ASSERT_EQ(Read(host, "<WINDOW text=\"B\" font=\"tahoma,15,0\"/><WINDOW text=\"C\"/>"), 1);
    // B keeps the same font C has, rather than taking the empty entry.
    EXPECT_EQ(Child(host, "B")->font, Child(host, "C")->font);
    EXPECT_EQ(source.opened, 0);
    Window_DestroyChildren(root);
    Resource_RemoveSource(&Resource_Manager, &source);
}

TEST_F(WindowXmlRead, FailuresReportZeroAndKeepWhatWasApplied)
{
    EXPECT_EQ(Window_ReadXml(host, nullptr, nullptr, nullptr, nullptr, 0, 0, 0), 0);
    int foreign = 0;
    // A pointer that is no window makes the read fail.
    EXPECT_EQ(Read(reinterpret_cast<WINDOW*>(&foreign), "<WINDOW/>"), 0);

    // A parse error part-way: what came before stays, the result is 0.
    Sys_SetLastError("none");
    EXPECT_EQ(Read(host, "<WINDOW text=\"one\"/><WINDOW text=\"two\"></BAD><WINDOW text=\"three\"/>"), 0);
    EXPECT_STREQ(Sys_GetLastError(), "XML Parse Error : Invalid TAG");
    // "one" and "two" were created before the bad tag, and "three" never is.
    EXPECT_EQ(Texts(host), "A,B,F,D,one,two,");

    // Auto ids that would pass the largest id.
    Window_DestroyChildren(host);
    ASSERT_EQ(Read(host, "<WINDOW text=\"max\" id=\"4294967295\"/>"), 1);
    EXPECT_EQ(host->first->id, UINT_MAX);
    // The paste would need id UINT_MAX + 1, so the read stops there, and neither n nor "later" is
    // created.
    EXPECT_EQ(Read(host, "<COPY><WINDOW text=\"n\" id=\"5\"/></COPY><WINDOW text=\"later\"/>"), 0);
    EXPECT_STREQ(Sys_GetLastError(), "Window id overflow");
    EXPECT_EQ(Texts(host), "max,");
    EXPECT_EQ(Read(host, "<SETID id=\"4294967295\"><WINDOW text=\"x\" id=\"5\"/></SETID>"), 1); // created: no SETID
    EXPECT_EQ(Read(host, "<SETID id=\"4294967295\"><WINDOW text=\"x\" id=\"5\"/></SETID>"), 0);
    // The second read matches x, fails on the SETID, and leaves x with id 5.
    EXPECT_EQ(Child(host, "x")->id, 5u);
}

TEST_F(WindowXmlRead, NestingDeeperThanTheLimitFailsCleanly)
{
    std::string deep;
    // Opens WINDOW_XML_MAX_DEPTH + 1 nested elements, one more than the limit allows.
    for (int i = 0; i <= WINDOW_XML_MAX_DEPTH; i++) deep += "<WINDOW class=\"Panel\" text=\"n\">";
    for (int i = 0; i <= WINDOW_XML_MAX_DEPTH; i++) deep += "</WINDOW>";
    deep += "<WINDOW text=\"after\"/>";
    Window_DestroyChildren(host);
    EXPECT_EQ(Read(host, deep), 0);
    EXPECT_STREQ(Sys_GetLastError(), "Window tree nested too deep");
    int depth = 0;
    for (WINDOW* w = host->first; w; w = w->first) depth++;
    EXPECT_EQ(depth, WINDOW_XML_MAX_DEPTH);
    // Windows exist down to exactly the limit, and "after" is never read.
    EXPECT_EQ(host->count, 1u);
}

TEST_F(WindowXmlRead, PasteFlagCreatesEvenNamedWindows)
{
    // The paste flag creates a new window although A exists. It adds the offsets, putting x at 1 +
    // 5 = 6 and y at 1 + 6 = 7, and the window gets id 8.
    ASSERT_EQ(Read(host, "<WINDOW class=\"Panel\" text=\"A\" x=\"1\" y=\"1\"/>", nullptr, WINDOW_XML_READ_PASTE, 5, 6),
              1);
    EXPECT_EQ(host->count, 5u);
    EXPECT_EQ(host->last->rect.x, 6);
    EXPECT_EQ(host->last->rect.y, 7);
    EXPECT_EQ(host->last->id, 8u);
}

// The WINDOW elements that gave no window, as the parse sees them: a
// "<WINDOW" inside a value or a content is no element, an element inside one
// without a window is missed too, and DELETE names are no windows to make.
TEST_F(WindowXmlRead, MissedWindowsAreCountedAsTheParseSeesThem)
{
    // The cases show what counts as missed. "<WINDOW" inside a quoted value, even past an escaped
    // quote, is no element. An unknown class counts itself and each WINDOW inside it. DELETE
    // entries that match nothing are not counted.
    struct CASE {
        const char* text;
        u64 missed;
    } cases[] = {
        {"<WINDOW class=\"Knob\" text=\"k<WINDOW \"/>", 0},
        {"<WINDOW class=\"Panel\" text=\"p\"><POINT note=\"see <WINDOW x\"/></WINDOW>", 0},
        {"<WINDOW class=\"Knob\" text=\"q\\\"<WINDOW \"/>", 0},
        {"<WINDOW class=\"NoSuchThing\" text=\"X\"><WINDOW text=\"in\"/><POINT/></WINDOW><WINDOW text=\"y\"/>", 2},
        {"<DELETE><WINDOW class=\"\" text=\"nobody\"/></DELETE>", 0},
        {"<WINDOW class=\"NoSuchThing\" text=\"Y\"/><DELETE><WINDOW class=\"\" text=\"nobody\"/></DELETE>", 1},
    };
    for (const CASE& c : cases) {
        // The counter starts at 99 to show that the call writes it every time. After the failing
        // null-text read it holds 0.
        u64 missed = 99;
        EXPECT_EQ(Window_ReadXmlCountingMissed(host, c.text, nullptr, nullptr, 0, &missed), 1) << c.text;
        EXPECT_EQ(missed, c.missed) << c.text;
    }
    u64 missed = 99;
    EXPECT_EQ(Window_ReadXmlCountingMissed(host, nullptr, nullptr, nullptr, 0, &missed), 0);
    EXPECT_EQ(missed, 0u);
}

} // namespace
