// Undo round trips: every edit applied and then the undo text it produced
// gives back the tree byte for byte. Pastes, re-numbering and renaming leave
// their undo text in the read; for the other edits the editor writes the
// inverse with the writer before it applies the edit, as the cases here do.
#include <functional>

#include "foundation/error.h"
#include "window_xml_test_util.h"

namespace {

class WindowXmlUndo : public WindowXmlTest {
public:
    void SetUp() override
    {
        WindowXmlTest::SetUp();
        Build();
    }

    // The tree every case starts from.
    void Build()
    {
        Window_DestroyChildren(root);
        ASSERT_EQ(Read(nullptr, window_xml_fuzz::Tree), 1);
        host = root->first;
        ASSERT_NE(host, nullptr);
        // A name that needs escaping.
        Window_SetText(Child(Child(host, "D"), "D1"), "D1 \"q\" \\x");
    }

    // The start tag that names w (class, text, id), the attributes mask adds
    // and the given extras, self-closed.
    static std::string Tag(WINDOW* w, u32 mask, const char* extras = nullptr)
    {
        dstring out(128);
        cstring<64> more;
        more.Assign(extras);
        Window_XmlWriteTag(&out, w->klass ? w->klass->text.text : "", &w->text, &w->rect, w->id, w->flags, w->group,
                           &more, w->font, mask | WINDOW_XML_IDENTITY | WINDOW_XML_SELF_CLOSE | (extras ? 0x100 : 0));
        return out.text;
    }

    WINDOW* host = nullptr;
};

struct UndoCase {
    const char* name;
    // Returns the edit; sets editorUndo when the editor writes the inverse.
    std::function<std::string(WindowXmlUndo& t, WINDOW* host, std::string* editorUndo)> edit;
    const char* undo; // the exact undo text the read must produce, or null
};

TEST_F(WindowXmlUndo, EveryEditUndoesByteForByte)
{
    const UndoCase cases[] = {
        {"paste with a delta",
         [](WindowXmlUndo& t, WINDOW* h, std::string*) {
             return "<COPY delta_x=\"10\" delta_y=\"20\">\n" + Write(t.Child(h, "A")) + Write(t.Child(h, "B")) +
                    "</COPY>\n";
         },
         "<DELETE>\n<WINDOW class=\"Knob\" text=\"B\" id=\"9\"/>\n</DELETE>\n"
         "<DELETE>\n<WINDOW class=\"Panel\" text=\"A\" id=\"8\"/>\n</DELETE>\n"},
        {"paste into a nested window, one child landing outside its pasted parent",
         [](WindowXmlUndo& t, WINDOW* h, std::string*) {
             return "<WINDOW class=\"Panel\" text=\"A\"><COPY delta_x=\"-3\" delta_y=\"4\">" + Write(t.Child(h, "D")) +
                    "</COPY></WINDOW>";
         },
         "<WINDOW class=\"Panel\" id=\"1\">\n<DELETE>\n<WINDOW class=\"\" text=\"D1 \\\"q\\\" \\\\x\" id=\"2\"/>\n"
         "</DELETE>\n</WINDOW>\n"
         "<WINDOW class=\"Panel\" id=\"1\">\n<DELETE>\n<WINDOW class=\"\" text=\"D\" id=\"1\"/>\n</DELETE>\n"
         "</WINDOW>\n"},
        {"paste remapping groups",
         [](WindowXmlUndo& t, WINDOW* h, std::string*) {
             return "<COPY>" + Write(t.Child(h, "F")) + Write(t.Child(h, "A")) +
                    "<WINDOW class=\"Knob\" group=\"2\"/></COPY>";
         },
         nullptr},
        {"class element pasted",
         [](WindowXmlUndo&, WINDOW*, std::string*) {
             return std::string("<WINDOW class=\"Panel\" id=\"1\"><WINDOW class=\"Knob\" text=\"A1\">"
                                "<COPY><POINT/><POINT></POINT></COPY></WINDOW></WINDOW>");
         },
         "<WINDOW class=\"Panel\" id=\"1\">\n<WINDOW class=\"Knob\" text=\"A1\">\n<DELETE>\n<POINT/>\n</DELETE>\n"
         "</WINDOW>\n</WINDOW>\n"
         "<WINDOW class=\"Panel\" id=\"1\">\n<WINDOW class=\"Knob\" text=\"A1\">\n<DELETE>\n<POINT/>\n</DELETE>\n"
         "</WINDOW>\n</WINDOW>\n"},
        {"SETID onto a taken id",
         [](WindowXmlUndo&, WINDOW*, std::string*) {
             return std::string("<SETID id=\"3\"><WINDOW class=\"\" text=\"A\" id=\"1\"/></SETID>");
         },
         "<SETID id=\"1\">\n<WINDOW class=\"Panel\" text=\"A\" id=\"4\"/>\n</SETID>\n"},
        {"two ids traded in one read",
         [](WindowXmlUndo&, WINDOW*, std::string*) {
             return std::string("<SETID id=\"9\"><WINDOW text=\"A\" id=\"1\"/></SETID>"
                                "<SETID id=\"1\"><WINDOW text=\"F\" id=\"3\"/></SETID>");
         },
         nullptr},
        {"RENAME of a name with a quote and a backslash",
         [](WindowXmlUndo&, WINDOW*, std::string*) {
             return std::string("<WINDOW class=\"\" text=\"D\"><RENAME text=\"new \\\"one\\\"\">"
                                "<WINDOW class=\"\" text=\"D1 \\\"q\\\" \\\\x\"/></RENAME></WINDOW>");
         },
         "<WINDOW class=\"\" text=\"D\">\n<RENAME text=\"D1 \\\"q\\\" \\\\x\">\n"
         "<WINDOW class=\"\" text=\"new \\\"one\\\"\"/>\n</RENAME>\n</WINDOW>\n"},
        {"RENAME named by an unknown class holding quotes",
         [](WindowXmlUndo&, WINDOW*, std::string*) {
             return std::string("<RENAME text=\"n\"><WINDOW class=\"x\\\" text=\\\"z\" text=\"D\"/></RENAME>");
         },
         "<RENAME text=\"D\">\n<WINDOW class=\"\" text=\"n\"/>\n</RENAME>\n"},
        {"RENAME of a window and then of its child",
         [](WindowXmlUndo&, WINDOW*, std::string*) {
             return std::string("<RENAME text=\"DD\"><WINDOW text=\"D\"/></RENAME>"
                                "<WINDOW text=\"DD\"><RENAME text=\"E\"><WINDOW text=\"D1 \\\"q\\\" \\\\x\"/></RENAME>"
                                "</WINDOW>");
         },
         nullptr},
        {"z order",
         [](WindowXmlUndo& t, WINDOW* h, std::string* undo) {
             *undo = t.Tag(t.Child(h, "D"), 0, "z=\"3\"");
             return std::string("<WINDOW class=\"\" text=\"D\" z=\"0\"/>");
         },
         nullptr},
        {"state",
         [](WindowXmlUndo& t, WINDOW* h, std::string* undo) {
             *undo = t.Tag(t.Child(h, "B"), WINDOW_XML_STATE);
             return std::string("<WINDOW text=\"B\" id=\"7\" state=\"6\"/>");
         },
         nullptr},
        {"move, resize and regroup",
         [](WindowXmlUndo& t, WINDOW* h, std::string* undo) {
             *undo = t.Tag(t.Child(h, "A"), 0x23C);
             return std::string("<WINDOW text=\"A\" x=\"-5\" y=\"7\" width=\"1\" height=\"2\" group=\"9\"/>");
         },
         nullptr},
        {"DELETE of a subtree",
         [](WindowXmlUndo& t, WINDOW* h, std::string* undo) {
             WINDOW* a = t.Child(h, "A");
             *undo = Write(a) + t.Tag(a, 0, "z=\"0\"");
             return "<DELETE>\n" + t.Tag(a, 0) + "</DELETE>\n";
         },
         nullptr},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        const std::string before = WriteAll();
        std::string editorUndo, undo;
        std::string edit = c.edit(*this, host, &editorUndo);
        ASSERT_EQ(Read(host, edit, &undo), 1) << edit;
        EXPECT_NE(WriteAll(), before);
        if (c.undo) {
            EXPECT_EQ(undo, c.undo);
        }
        if (!editorUndo.empty()) {
            EXPECT_EQ(undo, "");
            undo = editorUndo;
        }
        ASSERT_FALSE(undo.empty());
        std::string redo;
        ASSERT_EQ(Read(host, undo, &redo), 1) << undo;
        EXPECT_EQ(WriteAll(), before) << "edit:\n" << edit << "undo:\n" << undo;
        if (undo.find('\\') == std::string::npos) {
            EXPECT_TRUE(WellFormed(undo));
        }
    }
}

TEST_F(WindowXmlUndo, UndoOfTheUndoRedoesTheEdit)
{
    std::string undo, redo;
    ASSERT_EQ(Read(host,
                   "<SETID id=\"3\"><WINDOW text=\"A\" id=\"1\"/></SETID>"
                   "<WINDOW text=\"D\"><RENAME text=\"x\\\\y\"><WINDOW text=\"D1 \\\"q\\\" \\\\x\"/></RENAME>"
                   "</WINDOW>",
                   &undo),
              1);
    const std::string edited = WriteAll();
    ASSERT_EQ(Read(host, undo, &redo), 1);
    ASSERT_EQ(Read(host, redo), 1);
    EXPECT_EQ(WriteAll(), edited);
}

TEST_F(WindowXmlUndo, UndoTextsFollowWhatTheCallerHadAlready)
{
    dstring undo(64);
    undo.Append("<!-- earlier -->\n");
    ASSERT_EQ(
        Window_ReadXml(host, "<SETID id=\"5\"><WINDOW text=\"A\" id=\"1\"/></SETID>", nullptr, nullptr, &undo, 0, 0, 0),
        1);
    EXPECT_STREQ(undo.text,
                 "<!-- earlier -->\n<SETID id=\"1\">\n<WINDOW class=\"Panel\" text=\"A\" id=\"5\"/>\n</SETID>\n");
}

TEST_F(WindowXmlUndo, EditsWhoseUndoCannotNameTheWindowAreRefused)
{
    // Pasted below D (no auto ids) the window lands in host, which an undo
    // text read at D cannot name: with an undo asked for, nothing happens.
    WINDOW* d = Child(host, "D");
    const std::string before = WriteAll();
    std::string undo;
    EXPECT_EQ(Read(d, "<COPY><WINDOW text=\"n\"/></COPY>", &undo), 0);
    EXPECT_STREQ(Sys_GetLastError(), "Edit cannot be undone: window not reachable from the read parent");
    EXPECT_EQ(undo, "");
    EXPECT_EQ(WriteAll(), before);
    // A class element pasted into D itself is reachable (D takes no POINT).
    EXPECT_EQ(Read(d, "<COPY><POINT/></COPY>", &undo), 1);
    EXPECT_EQ(undo, "");
    // Without an undo text the paste goes ahead.
    EXPECT_EQ(Read(d, "<COPY><WINDOW text=\"n\"/></COPY>"), 1);
    EXPECT_STREQ(host->last->text.text, "n");
}

struct NamingCase {
    const char* name;
    WINDOW* (*readParent)(WindowXmlUndo& t); // null: the root
    const char* edit;
    bool accepted; // false: refused, nothing applied
};

// Edits of windows that an undo text could mistake for a sibling: the edited
// window shares its text with an earlier sibling, has neither text nor id, or
// sits at the root beside a window of the same name. Each edit is either
// refused with nothing applied, or its undo gives the tree back byte for byte.
TEST_F(WindowXmlUndo, UndoTextsNeverActOnAnotherWindow)
{
    auto inHost = [](WindowXmlUndo& t) { return t.host; };
    const NamingCase cases[] = {
        {"RENAME to the text of an earlier sibling", inHost,
         "<RENAME text=\"A\"><WINDOW class=\"\" text=\"D\"/></RENAME>", false},
        {"RENAME to an empty text, id 0", inHost, "<RENAME text=\"\"><WINDOW class=\"\" text=\"D\"/></RENAME>", false},
        {"RENAME to an empty text, named by its id", inHost,
         "<RENAME text=\"\"><WINDOW class=\"\" text=\"A\" id=\"21\"/></RENAME>", true},
        {"RENAME to an earlier sibling's text, told apart by class and id", inHost,
         "<RENAME text=\"A\"><WINDOW text=\"B\" id=\"7\"/></RENAME>", true},
        {"RENAME of the first of two names to the second's", nullptr,
         "<RENAME text=\"S\"><WINDOW text=\"R\"/></RENAME>", true},
        {"RENAME at the root to the text of an earlier window", nullptr,
         "<RENAME text=\"R\"><WINDOW text=\"S\"/></RENAME>", false},
        {"SETID to 0 without a text", inHost, "<SETID id=\"0\"><WINDOW class=\"Knob\" id=\"20\"/></SETID>", false},
        {"SETID to 0 with an earlier sibling's text", inHost, "<SETID id=\"0\"><WINDOW text=\"A\" id=\"21\"/></SETID>",
         false},
        {"SETID with an earlier sibling's text", inHost, "<SETID id=\"5\"><WINDOW text=\"A\" id=\"21\"/></SETID>",
         true},
        {"SETID from 0 beside other windows without an id", nullptr, "<SETID id=\"9\"><WINDOW text=\"S\"/></SETID>",
         true},
        {"paste at the root beside a window of the same name", nullptr,
         "<COPY><WINDOW class=\"\" text=\"R\" x=\"4\"/></COPY>", false},
        {"paste at the root of a copy of the host", nullptr,
         "<COPY><WINDOW class=\"Panel\" text=\"Host\" id=\"1\"/></COPY>", false},
        {"paste at the root without text or id", nullptr, "<COPY><WINDOW class=\"Knob\"/></COPY>", false},
        {"paste of a same-named window into an auto-id parent", inHost,
         "<COPY><WINDOW class=\"\" text=\"A\"/><WINDOW class=\"Knob\"/></COPY>", true},
        {"paste inside a path level that an earlier sibling shadows", nullptr,
         "<WINDOW text=\"S\"><COPY><WINDOW text=\"n\"/></COPY></WINDOW>", true},
        {"DELETE of a window named by its id beside a same-named one", inHost,
         "<DELETE><WINDOW class=\"\" text=\"A\" id=\"21\"/></DELETE>", true},
        {"DELETE naming a window without text or id", inHost, "<DELETE><WINDOW class=\"Knob\"/></DELETE>", true},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // Beside the host's children: a knob with an id and no text, and a
        // second "A" told apart by its id; at the root, R and S.
        ASSERT_EQ(Read(host, "<WINDOW class=\"Knob\" id=\"20\"/><WINDOW class=\"\" text=\"A\" id=\"21\"/>"), 1);
        ASSERT_EQ(Read(nullptr, "<WINDOW class=\"\" text=\"R\"/><WINDOW class=\"\" text=\"S\"/>"), 1);
        WINDOW* parent = c.readParent ? c.readParent(*this) : nullptr;
        const std::string before = WriteAll();
        // The editor writes the inverse of a DELETE itself, before the edit.
        std::string editorUndo;
        if (std::string(c.edit).rfind("<DELETE>", 0) == 0) {
            cstring<16> text;
            text.Assign("A");
            WINDOW* gone = Window_FindChildByClass(host, "", &text, 21);
            ASSERT_NE(gone, nullptr);
            editorUndo = Write(gone) + Tag(gone, 0, "z=\"5\"");
        }
        std::string undo;
        int result = Read(parent, c.edit, &undo);
        if (!c.accepted) {
            EXPECT_EQ(result, 0);
            EXPECT_STREQ(Sys_GetLastError(), "Edit cannot be undone: window cannot be told apart from its siblings");
            EXPECT_EQ(undo, "");
            EXPECT_EQ(WriteAll(), before);
            continue;
        }
        ASSERT_EQ(result, 1) << Sys_GetLastError();
        if (WriteAll() == before && undo.empty()) continue;
        if (!editorUndo.empty()) undo = editorUndo;
        ASSERT_EQ(Read(parent, undo), 1) << undo;
        EXPECT_EQ(WriteAll(), before) << "undo:\n" << undo;
    }
}

TEST_F(WindowXmlUndo, PathLevelsShadowedByAnEarlierSiblingAreRefused)
{
    // Two panels with id 9 at the root (it gives no ids of its own). The path
    // of an undo names a level by its id, which finds the first panel.
    ASSERT_EQ(Read(nullptr, "<WINDOW class=\"Panel\" text=\"P1\" id=\"9\"/>"
                            "<WINDOW class=\"Panel\" text=\"P2\" id=\"9\"><WINDOW text=\"c\"/></WINDOW>"),
              1);
    const std::string before = WriteAll();
    const std::string edit = "<WINDOW text=\"P2\"><RENAME text=\"y\"><WINDOW text=\"c\"/></RENAME></WINDOW>";
    std::string undo;
    EXPECT_EQ(Read(nullptr, edit, &undo), 0);
    EXPECT_STREQ(Sys_GetLastError(), "Edit cannot be undone: window cannot be told apart from its siblings");
    EXPECT_EQ(undo, "");
    EXPECT_EQ(WriteAll(), before);
    // Without an undo text the rename goes ahead.
    EXPECT_EQ(Read(nullptr, edit), 1);
    EXPECT_STREQ(root->last->first->text.text, "y");
}

TEST_F(WindowXmlUndo, UnmatchedDeleteCreatesNothing)
{
    const std::string before = WriteAll();
    int calls = 0;
    auto count = [](WINDOW*, void* context, int) { ++*static_cast<int*>(context); };
    ASSERT_EQ(Read(host, "<DELETE><WINDOW class=\"Knob\" text=\"ghost\"/><WINDOW id=\"99\"/><WINDOW/></DELETE>",
                   nullptr, 0, 0, 0, count, &calls),
              1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(WriteAll(), before);
}

} // namespace
