#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "foundation/xml.h"
#include "foundation/xml_output.h"
#include "tests/foundation/xml_test_util.h"

namespace {

// True when xmllint accepts the text as well-formed XML.
bool XmllintAccepts(const std::string& text)
{
    char path[] = "/tmp/tavik_xml_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    std::string command = std::string("xmllint --noout ") + path + " 2>/dev/null";
    bool ok = written && std::system(command.c_str()) == 0;
    unlink(path);
    return ok;
}

TEST(XmlWrite, GoldenTreeAndReadBack)
{
    XML_DOCUMENT doc;
    ASSERT_EQ(Xml_Parse(&doc, "<WINDOW b=\"2\" a=\"1\" c=\"3\"><BUTTON/></WINDOW>", nullptr, nullptr), 1);
    const std::string expected = "<WINDOW a=\"1\" b=\"2\" c=\"3\">\n<BUTTON/>\n</WINDOW>\n";
    const std::string written = XmlWritten(doc);
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(XmllintAccepts(written));

    XML_DOCUMENT again;
    XmlEventLog log;
    ASSERT_EQ(Xml_Parse(&again, written.c_str(), XmlEventLog::Callback, &log), 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"1:WINDOW:\n", "3:BUTTON", "2:WINDOW"}));
    EXPECT_EQ(XmlWritten(again), expected);
}

TEST(XmlWrite, TagFlags)
{
    XML_DOCUMENT doc;
    ASSERT_EQ(Xml_Parse(&doc, "<T z=\"\" a='x y'/>", nullptr, nullptr), 1);
    struct CASE {
        u32 flags;
        const char* expected;
    };
    const CASE cases[] = {
        {0, ""},
        {XML_WRITE_OPEN, "<T a=\"x y\" z=\"\">\n"},
        {XML_WRITE_OPEN | XML_WRITE_CLOSE, "<T a=\"x y\" z=\"\"/>\n"},
        {XML_WRITE_CLOSE, "</T>\n"},
    };
    for (const CASE& c : cases) {
        dstring out;
        out.Assign("before ");
        Xml_WriteTag(doc.first, &out, c.flags);
        EXPECT_EQ(std::string(out.text), std::string("before ") + c.expected) << c.flags;
    }
    // A fixed output keeps what fits, as every append does.
    cstring<16> small;
    Xml_WriteTag(doc.first, &small, XML_WRITE_OPEN);
    EXPECT_STREQ(small.text, "<T a=\"x y\" z=\"\"");
    EXPECT_EQ(small.length, 15u);
}

TEST(XmlWrite, NestedTreeWithMixedLevels)
{
    XML_DOCUMENT doc;
    const char* text = "<VDML><WINDOW class=\"PAGE\"><WINDOW class=\"FADER\"><SCRIPT text=\"x=1;\"/></WINDOW>"
                       "<WINDOW class=\"LABEL\"/></WINDOW></VDML><TAIL/>";
    ASSERT_EQ(Xml_Parse(&doc, text, nullptr, nullptr), 1);
    const std::string written = XmlWritten(doc);
    EXPECT_EQ(written, "<VDML>\n<WINDOW class=\"PAGE\">\n<WINDOW class=\"FADER\">\n<SCRIPT text=\"x=1;\"/>\n</WINDOW>\n"
                       "<WINDOW class=\"LABEL\"/>\n</WINDOW>\n</VDML>\n<TAIL/>\n");
    EXPECT_TRUE(XmllintAccepts("<ROOT>" + written + "</ROOT>"));

    // Xml_WriteTree stops at the tag it was given.
    dstring out;
    Xml_WriteTree(doc.first->first->first, &out);
    EXPECT_STREQ(out.text, "<WINDOW class=\"FADER\">\n<SCRIPT text=\"x=1;\"/>\n</WINDOW>\n");
}

TEST(XmlWrite, EscapedValuesReadBackTheSame)
{
    // The writer stores values as they are; a value escaped with backslashes
    // before its double quotes and backslashes reads back unchanged.
    XmlText raw("say \"hi\" \\ bye");
    dstring escaped;
    escaped.AppendEscapedString(&raw, "\"\\");
    std::string text = std::string("<T v=\"") + escaped.text + "\"/>";
    XML_DOCUMENT doc;
    ASSERT_EQ(Xml_Parse(&doc, text.c_str(), nullptr, nullptr), 1);
    EXPECT_STREQ(doc.first->attributes.first->value.text, raw.text);
}

// The writers' buffer: 4 MB appended 7 bytes at a time moves the text only
// as often as the buffer doubles, keeps every byte in order and the zero
// fill, and gives nothing back while it lives.
TEST(XmlWrite, OutputBufferDoublesAndNeverShrinks)
{
    XML_OUTPUT out(64);
    std::string want;
    int moves = 0;
    const char* last = out.text;
    while (out.length < (4u << 20)) {
        char piece[8];
        snprintf(piece, sizeof piece, "%07u", out.length % 9999991u);
        out.Append(piece);
        want += piece;
        if (out.text != last) moves++, last = out.text;
        ASSERT_LT(out.length, out.capacity);
    }
    EXPECT_LE(moves, 18); // 64 bytes to 4 MB: 16 doublings
    EXPECT_EQ(std::string(out.text, out.length), want);
    EXPECT_EQ(out.text[out.length], 0);
    u32 capacity = out.capacity;
    out.Clear();
    EXPECT_EQ(out.length, 0u);
    EXPECT_EQ(out.capacity, capacity);
    out.Append("a");
    EXPECT_STREQ(out.text, "a");
    EXPECT_EQ(out.capacity, capacity);
    // Appended whole to an ordinary string, as the DOWNLOAD writer does.
    dstring copy(16);
    copy.Append("<");
    copy.AppendString(&out);
    EXPECT_STREQ(copy.text, "<a");
}

} // namespace
