// The writer: exact start tags per mask bit, whole subtrees, paths and close tags.
#include "window_xml_test_util.h"

namespace {

// One mask passed to Window_XmlWriteTag and the whole text it must write for it.
struct TagCase {
    u32 mask;
    const char* expected;
};

// Each bit alone adds at most one attribute after the class. Masks 0x0 and 0x1 write the class
// only, and the bits in 0x800|0x1000|0x10000|0x40000 add nothing to a single tag. 0x10FFF fixes
// the order: value, the extras, comes last, after font, although its bit 0x100 is lower than
// group's.
TEST(WindowXmlWriteTag, EveryMaskBitWritesItsAttributeInOrder)
{
    cstring<64> text, extras;
    // The quote and backslash come out escaped with a backslash each.
    text.Assign("Fa\"d\\er");
    extras.Assign("value=\"7\"");
    RESOURCE_ENTRY font;
    font.name.Assign("tahoma");
    // The expected font attribute holds the name and only the first two request values.
    font.request = {12, 1, 0};
    WINDOWRECT rect = {10, -20, 30, 40};
    const TagCase cases[] = {
        {0x0, "<WINDOW class=\"Knob\">\n"},
        {0x1, "<WINDOW class=\"Knob\">\n"},
        {0x2, "<WINDOW class=\"Knob\" text=\"Fa\\\"d\\\\er\">\n"},
        {0x4, "<WINDOW class=\"Knob\" x=\"10\">\n"},
        {0x8, "<WINDOW class=\"Knob\" y=\"-20\">\n"},
        {0x10, "<WINDOW class=\"Knob\" width=\"30\">\n"},
        {0x20, "<WINDOW class=\"Knob\" height=\"40\">\n"},
        {0x40, "<WINDOW class=\"Knob\" id=\"5\">\n"},
        {0x80, "<WINDOW class=\"Knob\" state=\"53\">\n"},
        {0x100, "<WINDOW class=\"Knob\" value=\"7\">\n"},
        {0x200, "<WINDOW class=\"Knob\" group=\"3\">\n"},
        {0x400, "<WINDOW class=\"Knob\" font=\"tahoma,12,1\">\n"},
        {0x800 | 0x1000 | 0x10000 | 0x40000, "<WINDOW class=\"Knob\">\n"},
        {0x20000, "<WINDOW class=\"Knob\"/>\n"},
        {0x43, "<WINDOW class=\"Knob\" text=\"Fa\\\"d\\\\er\" id=\"5\">\n"},
        {0x10FFF,
         "<WINDOW class=\"Knob\" text=\"Fa\\\"d\\\\er\" x=\"10\" y=\"-20\" width=\"30\" height=\"40\" id=\"5\" "
         "state=\"53\" group=\"3\" font=\"tahoma,12,1\" value=\"7\">\n"},
    };
    // A fresh buffer for each case, so the expected string is the whole output.
    for (const TagCase& c : cases) {
        dstring out(64);
        // 0x835: visible, transparent, centred, auto id; only the low byte is state.
        Window_XmlWriteTag(&out, "Knob", &text, &rect, 5, 0x835, 3, &extras, &font, c.mask);
        // std::hex reports a failing mask in hex, as the table writes it. The state shown is 53
        // because the low byte of 0x835 is 0x35.
        EXPECT_STREQ(out.text, c.expected) << std::hex << c.mask;
    }
}

TEST(WindowXmlWriteTag, OptionalPartsAndNullArguments)
{
    dstring out(64);
    // This one empty string serves as text and as extras: empty extras still get their blank, so
    // the first expected tag ends in " />".
    cstring<8> empty;
    // Id 0 and no font leave those attributes out; empty extras still get
    // their separating blank, absent ones none.
    Window_XmlWriteTag(&out, "", &empty, nullptr, 0, 0, 0, &empty, nullptr, 0x10FFF | 0x20000);
    // A null rect writes zeros for x, y, width and height.
    EXPECT_STREQ(out.text,
                 "<WINDOW class=\"\" text=\"\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" state=\"0\" group=\"0\" />\n");
    out.Clear();
    Window_XmlWriteTag(&out, "", &empty, nullptr, 0, 0, 0, nullptr, nullptr, 0x10FFF | 0x20000);
    EXPECT_STREQ(out.text,
                 "<WINDOW class=\"\" text=\"\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" state=\"0\" group=\"0\"/>\n");
    // No text given: no text attribute.
    out.Clear();
    // A null class still writes class="", and text bit 0x2 writes nothing without a text.
    Window_XmlWriteTag(&out, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0x2);
    EXPECT_STREQ(out.text, "<WINDOW class=\"\">\n");
    // With a null output the call must simply return; out is left unchanged.
    Window_XmlWriteTag(nullptr, "Knob", nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0x10FFF);

    out.Clear();
    // A count of 0, a negative count and a null output write nothing, so only the two tags of the
    // first call remain.
    Window_XmlWriteCloseTags(&out, 2);
    Window_XmlWriteCloseTags(&out, 0);
    Window_XmlWriteCloseTags(&out, -3);
    Window_XmlWriteCloseTags(nullptr, 2);
    EXPECT_STREQ(out.text, "</WINDOW>\n</WINDOW>\n");
}

// Reuses the shared fixture: registered classes and a fresh root.
class WindowXmlWrite : public WindowXmlTest {};

TEST_F(WindowXmlWrite, IdentityMaskNamesAWindowByClassTextAndId)
{
    ASSERT_EQ(Read(nullptr, "<WINDOW class=\"Knob\" text=\"Gain\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"), 1);
    // The read appends below the root, so the new knob is root->last.
    WINDOW* knob = root->last;
    // Id 0 is left out of the identity; setting it below adds id="5".
    EXPECT_EQ(Write(knob, WINDOW_XML_IDENTITY), "<WINDOW class=\"Knob\" text=\"Gain\">\n</WINDOW>\n");
    knob->id = 5;
    EXPECT_EQ(Write(knob, WINDOW_XML_IDENTITY), "<WINDOW class=\"Knob\" text=\"Gain\" id=\"5\">\n</WINDOW>\n");
    // A window written as a single tag never self-closes.
    EXPECT_EQ(Write(knob, WINDOW_XML_IDENTITY | WINDOW_XML_SELF_CLOSE),
              "<WINDOW class=\"Knob\" text=\"Gain\" id=\"5\">\n</WINDOW>\n");
}

TEST_F(WindowXmlWrite, SubtreeWithClassPartsAndOffsetsOnTheTopOnly)
{
    ASSERT_EQ(Read(nullptr, window_xml_fuzz::Tree), 1);
    WINDOW* host = root->first;
    ASSERT_NE(host, nullptr);
    const char* expected =
        "<WINDOW class=\"Panel\" text=\"A\" x=\"-90\" y=\"30\" width=\"100\" height=\"50\" id=\"1\" state=\"1\" "
        "group=\"1\" >\n"
        "<WINDOW class=\"Knob\" text=\"A1\" x=\"5\" y=\"5\" width=\"20\" height=\"20\" state=\"1\" group=\"0\" "
        "value=\"3\">\n"
        "<POINT/>\n"
        "</WINDOW>\n"
        "</WINDOW>\n";
    // The delta moves only the top element: A's x of 10 and y of 10 become -90 and 30 with dx -100
    // and dy 20, while A1 keeps 5 and 5.
    std::string a = Write(Child(host, "A"), WINDOW_XML_ALL, -100, 20);
    EXPECT_EQ(a, expected);
    EXPECT_TRUE(WellFormed(a));

    // Without the children bit only the window's own element; without the
    // class bit neither extras nor class elements.
    EXPECT_EQ(Write(Child(host, "A"), 0x43), "<WINDOW class=\"Panel\" text=\"A\" id=\"1\">\n</WINDOW>\n");
    // With the children bit but not the class bit, the child is written with identity attributes
    // only and its POINT element is dropped.
    EXPECT_EQ(Write(Child(host, "A"), 0x10043),
              "<WINDOW class=\"Panel\" text=\"A\" id=\"1\">\n<WINDOW class=\"Knob\" text=\"A1\">\n</WINDOW>\n"
              "</WINDOW>\n");
    std::string all = WriteAll();
    EXPECT_TRUE(WellFormed(all));
    // Written, read into an empty root and written again: the same text.
    Window_DestroyChildren(root);
    // Reading the written text into an empty root must rebuild a tree that writes the same bytes.
    ASSERT_EQ(Read(nullptr, all), 1);
    EXPECT_EQ(WriteAll(), all);
}

TEST_F(WindowXmlWrite, TextWithQuoteAndBackslashReadsBackUnchanged)
{
    // Made without a class, so its tag carries class="".
    WINDOW* w = Make(nullptr, 0, 0, 10, 10);
    Window_SetText(w, "say \"hi\" \\o/");
    std::string text = Write(w, 0x43);
    EXPECT_EQ(text, "<WINDOW class=\"\" text=\"say \\\"hi\\\" \\\\o/\">\n</WINDOW>\n");
    Window_DestroyChildren(root);
    ASSERT_EQ(Read(nullptr, text), 1);
    ASSERT_NE(root->first, nullptr);
    // The read undoes the escaping, giving back the original text.
    EXPECT_STREQ(root->first->text.text, "say \"hi\" \\o/");
}

TEST_F(WindowXmlWrite, FailsForDeadWindowsAndWindowsDestroyedDuringTheWrite)
{
    dstring out(64);
    EXPECT_EQ(Window_WriteXml(nullptr, &out, WINDOW_XML_ALL, 0, 0), 0);
    int foreign = 0;
    // An address that is not a window is refused with 0 rather than written.
    EXPECT_EQ(Window_WriteXml(reinterpret_cast<WINDOW*>(&foreign), &out, WINDOW_XML_ALL, 0, 0), 0);
    ASSERT_EQ(Read(nullptr, "<WINDOW class=\"Panel\" text=\"P\"><WINDOW class=\"Fragile\" text=\"F\"/></WINDOW>"), 1);
    WINDOW* panel = root->first;
    ASSERT_NE(panel->first, nullptr);
    panel->first->userData[2] = 1; // destroys itself when written with the class hooks
    // Mask 0x10043 has no class bit, so the class hook that destroys the window is not reached and
    // the write succeeds.
    EXPECT_EQ(Window_WriteXml(panel, &out, 0x10043, 0, 0), 1);
    EXPECT_EQ(Window_WriteXml(panel, &out, WINDOW_XML_ALL, 0, 0), 0);
    // Both the failed write and the destruction are observed: the child is gone.
    EXPECT_EQ(panel->first, nullptr);
    // A window that takes a sibling with it, one not yet written or one
    // already written: the text no longer matches the tree.
    for (int later : {1, 0}) {
        SCOPED_TRACE(later);
        Window_DestroyChildren(panel);
        ASSERT_EQ(Read(panel, "<WINDOW class=\"Fragile\" text=\"A\"/><WINDOW class=\"Fragile\" text=\"B\"/>"), 1);
        WINDOW* a = panel->first;
        ASSERT_NE(a->next, nullptr);
        // With later set, A takes B before B is written; otherwise B takes the already written A.
        // Both must fail the write.
        if (later)
            a->userData[2] = u64(uintptr_t(a->next));
        else
            a->next->userData[2] = u64(uintptr_t(a));
        // Cleared so each pass starts from an empty buffer.
        out.Clear();
        EXPECT_EQ(Window_WriteXml(panel, &out, WINDOW_XML_ALL, 0, 0), 0);
        // Exactly one of the two siblings survives in either order.
        EXPECT_EQ(panel->first->next, nullptr);
    }
}

TEST_F(WindowXmlWrite, PathsNameEachLevelByTextOrId)
{
    ASSERT_EQ(Read(nullptr, "<WINDOW class=\"Panel\" text=\"Main\">"
                            "<WINDOW class=\"Knob\" text=\"K\" id=\"4\">"
                            "<WINDOW class=\"\" text=\"x&quot;\\\"y\"/>"
                            "</WINDOW></WINDOW>"),
              1);
    WINDOW* main = root->first;
    WINDOW* knob = main->first;
    // Main has text but no id, Knob has both, and the leaf has only text: the expected paths name
    // a level by its id when it has one, else by its text.
    WINDOW* leaf = knob->first;
    ASSERT_NE(leaf, nullptr);
    struct PathCase {
        WINDOW* window;
        WINDOW* top;
        // The count of levels written, or -1 when no path exists.
        int depth;
        const char* text;
    } cases[] = {
        {leaf, nullptr, 3,
         "<WINDOW class=\"Panel\" text=\"Main\">\n<WINDOW class=\"Knob\" id=\"4\">\n"
         "<WINDOW class=\"\" text=\"x&quot;\\\"y\">\n"},
        {leaf, root, 3,
         "<WINDOW class=\"Panel\" text=\"Main\">\n<WINDOW class=\"Knob\" id=\"4\">\n"
         "<WINDOW class=\"\" text=\"x&quot;\\\"y\">\n"},
        {leaf, main, 2, "<WINDOW class=\"Knob\" id=\"4\">\n<WINDOW class=\"\" text=\"x&quot;\\\"y\">\n"},
        {knob, main, 1, "<WINDOW class=\"Knob\" id=\"4\">\n"},
        {main, main, 0, ""},
        {root, nullptr, 0, ""},
        {nullptr, nullptr, 0, ""},
        // Not below top: no path could name it from there.
        {main, knob, -1, ""},
    };
    for (const PathCase& c : cases) {
        dstring out(64);
        EXPECT_EQ(Window_XmlWritePath(c.window, &out, c.top), c.depth) << c.text;
        EXPECT_STREQ(out.text, c.text);
    }
    // With no output the call returns 0 rather than the depth of 3.
    EXPECT_EQ(Window_XmlWritePath(leaf, nullptr, nullptr), 0);
    // A level without text or id cannot be named.
    dstring out(64);
    Window_SetText(main, "");
    // Main cannot be named, so the whole path fails and not even the later levels are written.
    EXPECT_EQ(Window_XmlWritePath(leaf, &out, nullptr), -1);
    EXPECT_EQ(out.length, 0u);
    // Starting below main skips the unnameable level.
    EXPECT_EQ(Window_XmlWritePath(leaf, &out, main), 2);
    Window_SetText(main, "Main");

    // A path, the window's own element and the close tags address the window
    // again: reading them changes nothing and calls back on every level.
    dstring text(256);
    // Depth 2: the path opens Main and Knob, which the close tags below shut again.
    int depth = Window_XmlWritePath(knob, &text, nullptr);
    text.Append("<WINDOW class=\"\" text=\"x&quot;\\\"y\" x=\"9\"/>\n");
    Window_XmlWriteCloseTags(&text, depth);
    std::string before = WriteAll();
    int calls = 0;
    // Counts only callbacks of kind 0; three means Main, Knob and the leaf each got one.
    auto count = [](WINDOW*, void* context, int kind) { *static_cast<int*>(context) += kind == 0; };
    ASSERT_EQ(Read(nullptr, text.text, nullptr, 0, 0, 0, count, &calls), 1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(leaf->rect.x, 9);
    // Reset so that the comparison shows the read changed nothing but x.
    leaf->rect.x = 0;
    EXPECT_EQ(WriteAll(), before);
}

TEST_F(WindowXmlWrite, PathsDeeperThanTheLimitFailWithoutWriting)
{
    WINDOW* w = root;
    std::vector<WINDOW*> chain;
    // Each window is nested in the previous one and has the id i+1, so every level can be named by
    // its id.
    for (int i = 0; i <= WINDOW_XML_MAX_DEPTH; i++) chain.push_back(w = Make(w, 0, 0, 1, 1, u32(i + 1)));
    dstring out(64);
    // That window lies WINDOW_XML_MAX_DEPTH levels below the root, exactly the limit.
    EXPECT_EQ(Window_XmlWritePath(chain[WINDOW_XML_MAX_DEPTH - 1], &out, nullptr), WINDOW_XML_MAX_DEPTH);
    out.Clear();
    // One level more fails, and nothing is written.
    EXPECT_EQ(Window_XmlWritePath(chain[WINDOW_XML_MAX_DEPTH], &out, nullptr), -1);
    EXPECT_EQ(out.length, 0u);
    // Counted from chain[0], the same window is WINDOW_XML_MAX_DEPTH levels deep again and fits.
    EXPECT_EQ(Window_XmlWritePath(chain[WINDOW_XML_MAX_DEPTH], &out, chain[0]), WINDOW_XML_MAX_DEPTH);
}

} // namespace
