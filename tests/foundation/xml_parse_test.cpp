#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/mem.h"
#include "foundation/error.h"
#include "foundation/xml.h"
#include "tests/foundation/xml_test_util.h"

namespace {

std::vector<std::string> Attributes(const XML_TAG* tag)
{
    std::vector<std::string> out;
    for (const XML_ATTRIBUTE* a = tag->attributes.first; a; a = a->next)
        out.push_back(std::string(a->text) + "=" + a->value.text);
    return out;
}

TEST(XmlParse, ReportsEventsInOrderAndBuildsTheTree)
{
    XML_DOCUMENT doc;
    XmlEventLog log;
    const char* text = "<A x=\"1\">hello<B/>ignored<C>c</C>also ignored</A><D></D>";
    ASSERT_EQ(Xml_Parse(&doc, text, XmlEventLog::Callback, &log), 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"1:A:hello", "3:B", "1:C:c", "2:C", "2:A", "1:D:", "2:D"}));

    ASSERT_EQ(doc.count, 2u);
    XML_TAG* a = doc.first;
    EXPECT_STREQ(a->text, "A");
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->document, &doc);
    ASSERT_EQ(a->count, 2u);
    EXPECT_STREQ(a->first->text, "B");
    EXPECT_STREQ(a->last->text, "C");
    EXPECT_EQ(a->last->Parent(), a);
    EXPECT_EQ(Attributes(a), (std::vector<std::string>{"x=1"}));
    EXPECT_STREQ(doc.last->text, "D");
}

TEST(XmlParse, TokensQuotedUnquotedAndEmpty)
{
    XML_DOCUMENT doc;
    const char* text = "<\"my tag\" b=two c='x y' a = \"<>=/\" flag d=\"\"\n/>";
    ASSERT_EQ(Xml_Parse(&doc, text, nullptr, nullptr), 1);
    ASSERT_EQ(doc.count, 1u);
    EXPECT_STREQ(doc.first->text, "my tag");
    // Kept in ascending byte order of the names, whatever the order in the text.
    EXPECT_EQ(Attributes(doc.first), (std::vector<std::string>{"a=<>=/", "b=two", "c=x y", "d=", "flag="}));
}

TEST(XmlParse, ContentIsTheTextUpToTheNextTagCutAt255)
{
    XML_DOCUMENT doc;
    XmlEventLog log;
    std::string longText(300, 'c');
    std::string text = "<A>  two words\n\tand a line  <B>\"quoted <not a tag>\"</B><C>" + longText + "</C>";
    ASSERT_EQ(Xml_Parse(&doc, text.c_str(), XmlEventLog::Callback, &log), 1);
    ASSERT_EQ(log.events.size(), 5u);
    EXPECT_EQ(log.events[0], "1:A:  two words\n\tand a line  ");
    EXPECT_EQ(log.events[1], "1:B:quoted <not a tag>");
    EXPECT_EQ(log.events[3], "1:C:" + longText.substr(0, 255));
}

TEST(XmlParse, EscapesOnAndOff)
{
    struct CASE {
        const char* text;
        bool escapes;
        std::vector<std::string> attributes;
    };
    const CASE cases[] = {
        {"<T v=\"a\\\"b\"/>", true, {"v=a\"b"}},  {"<T v='a\\'b' w=\"c\\\\d\"/>", true, {"v=a'b", "w=c\\d"}},
        {"<T v=\"a\\\"/>", false, {"v=a\\"}},     {"<T v=\"a\\\" w=\"x\"/>", false, {"v=a\\", "w=x"}},
        {"<T v=\"a\\\\\"/>", false, {"v=a\\\\"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        // Escapes start on; the reader of <R> switches them off for what follows.
        std::string text = std::string("<R>") + c.text + "</R>";
        XML_DOCUMENT doc;
        auto off = [](XML_TAG* tag, void* context, i32 event) {
            if (event == XML_EVENT_OPEN) Xml_SetEscapes(static_cast<XML_DOCUMENT*>(context), 0);
            return 0;
        };
        ASSERT_EQ(Xml_Parse(&doc, text.c_str(), c.escapes ? nullptr : +off, &doc), 1);
        EXPECT_EQ(doc.escapes, c.escapes ? 1 : 0);
        ASSERT_NE(doc.first->first, nullptr);
        EXPECT_EQ(Attributes(doc.first->first), c.attributes);
    }
    // Every parse starts with escapes on again.
    XML_DOCUMENT doc;
    Xml_SetEscapes(&doc, 0);
    ASSERT_EQ(Xml_Parse(&doc, "<T v=\"\\\"\"/>", nullptr, nullptr), 1);
    EXPECT_EQ(Attributes(doc.first), (std::vector<std::string>{"v=\""}));
}

TEST(XmlParse, UnclosedTagsSucceedWithoutCloseEvents)
{
    XML_DOCUMENT doc;
    XmlEventLog log;
    ASSERT_EQ(Xml_Parse(&doc, "<A><B>text", XmlEventLog::Callback, &log), 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"1:A:", "1:B:text"}));
    EXPECT_EQ(doc.count, 1u);
    EXPECT_EQ(doc.first->count, 1u);
}

TEST(XmlParse, ErrorsSetTheLastErrorAndKeepWhatWasBuilt)
{
    struct CASE {
        const char* text;
        const char* error;
        u32 topLevel; // tags left in the document
    };
    const char* invalid = "XML Parse Error : Invalid TAG";
    const char* duplicate = "XML Parse Error : Duplicate ATTRIBUTE";
    const CASE cases[] = {
        {"<A></a>", invalid, 1},     // closing names compare case-sensitively
        {"</A>", invalid, 0},        // nothing open
        {"<A></A></A>", invalid, 1}, // closed twice
        {"<A><B></A>", invalid, 1},  // not the innermost tag
        {"< A>", invalid, 0},        // empty name
        {"<A></>", invalid, 1},      // empty closing name
        {"<>", invalid, 0},
        {"<\"\"/>", invalid, 0},
        {"<A b=1 b=2/>", duplicate, 1},
        {"<A b c d b>", duplicate, 1},
        {"<A / >", duplicate, 1}, // a '/' without '>' reads as an empty name, twice
        {"<A =1 =2>", duplicate, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        Sys_SetLastError(nullptr);
        XML_DOCUMENT doc;
        EXPECT_EQ(Xml_Parse(&doc, c.text, nullptr, nullptr), 0);
        ASSERT_NE(Sys_GetLastError(), nullptr);
        EXPECT_STREQ(Sys_GetLastError(), c.error);
        EXPECT_EQ(doc.count, c.topLevel);
    }
    XML_DOCUMENT doc;
    EXPECT_EQ(Xml_Parse(&doc, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Xml_Parse(&doc, "", nullptr, nullptr), 1);
    EXPECT_EQ(Xml_Parse(&doc, "no tags at all", nullptr, nullptr), 1);
}

TEST(XmlParse, LongValuesStayWholeAndNamesAreCutAt255)
{
    std::string value(20000, 'v');
    value[0] = 'A';
    value[19999] = 'Z';
    std::string name(300, 'n');
    std::string attr(300, 'k');
    std::string text = "<" + name + " " + attr + "=\"" + value + "\" short=" + value + "></" + name + ">";
    XML_DOCUMENT doc;
    XmlEventLog log;
    ASSERT_EQ(Xml_Parse(&doc, text.c_str(), XmlEventLog::Callback, &log), 1);
    ASSERT_EQ(log.events.size(), 2u); // the closing name is cut the same way and matches
    XML_TAG* tag = doc.first;
    EXPECT_EQ(std::string(tag->text), name.substr(0, 255));
    EXPECT_EQ(tag->length, 255u);
    ASSERT_EQ(tag->attributes.count, 2u);
    XML_ATTRIBUTE* a = tag->attributes.first;
    EXPECT_EQ(std::string(a->text), attr.substr(0, 255));
    EXPECT_EQ(a->value.length, 20000u);
    EXPECT_EQ(std::string(a->value.text), value);
    EXPECT_EQ(std::string(a->next->value.text), value);
}

TEST(XmlParse, TagsAndAttributesLiveInTheDocumentsTrackedArena)
{
    const MEMSTATS before = *Mem_GetStats(nullptr);
    {
        XML_DOCUMENT doc;
        ASSERT_EQ(Xml_Parse(&doc, "<ABCDE x=12345><B/></ABCDE>", nullptr, nullptr), 1);
        // One arena and its first chunk, counted by the tracked allocator,
        // instead of a block per tag and attribute.
        EXPECT_EQ(Mem_GetStats(nullptr)->blocks, before.blocks + 2);
        EXPECT_GT(Mem_GetStats(nullptr)->bytes, before.bytes);
        XML_TAG* tag = doc.first;
        EXPECT_EQ(tag->capacity, 8u); // 5 characters: 4 + 4
        EXPECT_EQ(tag->first->capacity, 4u);
        XML_ATTRIBUTE* a = tag->attributes.first;
        EXPECT_EQ(a->capacity, 4u);
        EXPECT_EQ(a->value.capacity, 8u);
        // A deleted tag's room goes to the next tag of its size.
        delete tag->first;
        cstring<8> name;
        name.Assign("B");
        XML_TAG* again = Xml_NewTag(&doc, &name, tag);
        EXPECT_EQ(Mem_GetStats(nullptr)->blocks, before.blocks + 2);
        EXPECT_EQ(tag->first, again);
        // A value too long for the chunks is a block of its own.
        std::string big(5000, 'v');
        std::string text = "<A v=\"" + big + "\"/>";
        ASSERT_EQ(Xml_Parse(&doc, text.c_str(), nullptr, nullptr), 1);
        EXPECT_EQ(Mem_GetStats(nullptr)->blocks, before.blocks + 3);
        EXPECT_EQ(std::string(doc.last->attributes.first->value.text), big);
        delete doc.last;
        EXPECT_EQ(Mem_GetStats(nullptr)->blocks, before.blocks + 2);
    }
    EXPECT_EQ(Mem_GetStats(nullptr)->blocks, before.blocks);
    EXPECT_EQ(Mem_GetStats(nullptr)->bytes, before.bytes);
    // A tag of no document is a tracked block of its own.
    cstring<8> name;
    name.Assign("T");
    XML_TAG* lone = Xml_NewTag(nullptr, &name, nullptr);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(Mem_GetStats(nullptr)->blocks, before.blocks + 1);
    delete lone;
    EXPECT_EQ(Mem_GetStats(nullptr)->blocks, before.blocks);
}

TEST(XmlParse, LineEndsAndIndentationBetweenAttributesAreWhiteSpace)
{
    // Hand-edited and CRLF files: attributes continue on indented lines.
    const char* texts[] = {
        "<WINDOW a=\"1\"\n  b=\"2\"\n  c=\"3\">\n</WINDOW>\n",
        "<WINDOW a=\"1\"\r\n  b=\"2\"\r\n\tc=\"3\">\r\n</WINDOW>\r\n",
        "<WINDOW\r\n a=1\r\n b=2\r\n c=3\r\n>\r\n</WINDOW\r\n>",
        "<WINDOW a\r\n=\r\n\"1\" b = 2 c=\t3 ></WINDOW>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        XML_DOCUMENT doc;
        XmlEventLog log;
        ASSERT_EQ(Xml_Parse(&doc, text, XmlEventLog::Callback, &log), 1) << Sys_GetLastError();
        ASSERT_EQ(log.events.size(), 2u);
        EXPECT_EQ(log.events[1], "2:WINDOW");
        EXPECT_EQ(Attributes(doc.first), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
    }
    XML_DOCUMENT doc;
    ASSERT_EQ(Xml_Parse(&doc, "<T\r\n/><U a=1\r\n\t/>", nullptr, nullptr), 1);
    EXPECT_EQ(doc.first->attributes.count, 0u);
    EXPECT_EQ(Attributes(doc.last), (std::vector<std::string>{"a=1"}));
}

TEST(XmlParse, CallbackMayDeleteClosedAndEmptyTags)
{
    XML_DOCUMENT doc;
    auto drop = [](XML_TAG* tag, void*, i32 event) {
        if (event != XML_EVENT_OPEN) delete tag;
        return 0;
    };
    ASSERT_EQ(Xml_Parse(&doc, "<A a=1><B b=2/><C><D/></C></A><E/>", drop, nullptr), 1);
    EXPECT_EQ(doc.count, 0u);
    EXPECT_EQ(doc.first, nullptr);
}

// Every cut of a document, in a heap block of exactly its size, so that a read
// past the terminator trips the address checker.
TEST(XmlParse, TruncatedTextsNeverReadPastTheEnd)
{
    const std::string full = "<R a=\"x\\\"y\" b='q' c=1 d\r\n e = \"\\\\\">content<T/><U v=\"\\\">\">tail</U></R "
                             "junk><\"q t\" =''/>";
    for (size_t n = 0; n <= full.size(); n++) {
        char* text = static_cast<char*>(std::malloc(n + 1));
        std::memcpy(text, full.data(), n);
        text[n] = 0;
        XML_DOCUMENT doc;
        Xml_Parse(&doc, text, nullptr, nullptr);
        std::free(text);
    }
    // A backslash right before the end of the text, escapes on.
    for (const char* text : {"<T v=\"\\", "<T v='\\", "<A>\"\\", "<\"a\\"}) {
        XML_DOCUMENT doc;
        EXPECT_EQ(Xml_Parse(&doc, text, nullptr, nullptr), 1) << text;
    }
}

TEST(XmlParse, DeepNestingNeedsNoRecursion)
{
    const int depth = 100000;
    std::string text;
    text.reserve(depth * 7);
    for (int i = 0; i < depth; i++) text += "<a>";
    for (int i = 0; i < depth; i++) text += "</a>";
    XML_DOCUMENT doc;
    ASSERT_EQ(Xml_Parse(&doc, text.c_str(), nullptr, nullptr), 1);
    dstring out(1 << 20);
    Xml_Write(&doc, &out);
    EXPECT_EQ(out.length, u32(depth - 1) * 9 + 5); // "<a>\n" ... "<a/>\n" ... "</a>\n"
    XML_TAG* leaf = doc.first;
    int levels = 1;
    while (leaf->first) leaf = leaf->first, levels++;
    EXPECT_EQ(levels, depth);
    delete doc.first; // the whole chain goes without recursion
    EXPECT_EQ(doc.count, 0u);
}

TEST(XmlParse, ARepeatedNameKeepsTheAttributesBeforeIt)
{
    struct CASE {
        const char* text;
        int result;
        std::vector<std::string> attributes; // on the tag afterwards, in list order
    };
    const CASE cases[] = {
        {"<A c a b a d c>", 0, {"a=", "b=", "c="}}, // the first repeat in the text counts
        {"<A c b c a a>", 0, {"b=", "c="}},
        {"<A b=1 a=2 b=3", 0, {"a=2", "b=1"}}, // also when the text ends in the tag
        {"<A z=1 y=2 x=3", 1, {"x=3", "y=2", "z=1"}},
        {"<A b / a>", 0, {"=", "b="}}, // the stray '/' reads twice
        {"<A =1 b / >", 0, {"=1", "b="}},
        {"<A b=1 B=2 b=3/>", 0, {"B=2", "b=1"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        Sys_SetLastError(nullptr);
        XML_DOCUMENT doc;
        EXPECT_EQ(Xml_Parse(&doc, c.text, nullptr, nullptr), c.result);
        if (!c.result) {
            EXPECT_STREQ(Sys_GetLastError(), "XML Parse Error : Duplicate ATTRIBUTE");
        }
        ASSERT_EQ(doc.count, 1u);
        EXPECT_EQ(Attributes(doc.first), c.attributes);
    }
}

// Random attribute sequences against a model of inserting them one by one:
// the list order, whether a repeat fails, what stays and what the event sees.
TEST(XmlParse, AttributesMatchOneByOneInsertion)
{
    struct SEEN {
        std::vector<std::string> attributes;
        int events = 0;
    };
    auto record = [](XML_TAG* tag, void* context, i32 event) {
        SEEN* seen = static_cast<SEEN*>(context);
        if (event != XML_EVENT_CLOSE) {
            seen->attributes = Attributes(tag);
            seen->events++;
        }
        return 0;
    };
    std::mt19937 rng(7411);
    const char* names[] = {"a", "b", "ab", "B", "c", "\"q r\"", ""};
    for (int round = 0; round < 400; round++) {
        std::string text = "<T";
        std::map<std::string, std::string> model; // what one-by-one insertion keeps
        bool repeated = false;
        for (int i = 0, n = int(rng() % 9); i < n && !repeated; i++) {
            std::string name = names[rng() % 7];
            std::string value = "v" + std::to_string(i);
            text += " " + name + "=" + value;
            std::string key = name[0] == '"' ? name.substr(1, name.size() - 2) : name;
            repeated = !model.emplace(key, value).second;
        }
        if (repeated && rng() % 2) text += " zz=1 a=2"; // never read one by one
        text += rng() % 2 ? "/>" : "></T>";
        SCOPED_TRACE(text);
        std::vector<std::string> want;
        for (auto& [k, v] : model) want.push_back(k + "=" + v);

        XML_DOCUMENT doc;
        SEEN seen;
        Sys_SetLastError(nullptr);
        ASSERT_EQ(Xml_Parse(&doc, text.c_str(), record, &seen), repeated ? 0 : 1);
        if (repeated) {
            EXPECT_STREQ(Sys_GetLastError(), "XML Parse Error : Duplicate ATTRIBUTE");
        }
        EXPECT_EQ(seen.events, repeated ? 0 : 1);
        if (!repeated) {
            EXPECT_EQ(seen.attributes, want);
        }
        ASSERT_EQ(doc.count, 1u);
        EXPECT_EQ(Attributes(doc.first), want);
        // Every kept name is found, and taking it leaves the rest in order.
        for (auto& [k, v] : model) {
            XmlText name(k.c_str());
            cstring<16> out;
            ASSERT_NE(Xml_TakeAttrString(&doc.first->attributes, &name, &out), nullptr) << k;
            EXPECT_EQ(std::string(out.text), v);
        }
        EXPECT_EQ(doc.first->attributes.count, 0u);
    }
}

// One tag with 100,000 attributes: read one by one into a keyed list that
// rebalances its whole tree per insertion, this would run for many minutes
// under the address checker.
TEST(XmlParse, ATagWithManyAttributesReadsInOnePass)
{
    static constexpr u32 count = 100000;
    std::string text = "<T";
    char buf[48];
    for (u32 i = 0; i < count; i++) {
        snprintf(buf, sizeof buf, " k%u=\"%u\"", i * 7919 % count, i); // a scrambled name order
        text += buf;
    }
    auto check = [](XML_TAG* tag, void*, i32 event) {
        EXPECT_EQ(event, XML_EVENT_EMPTY);
        EXPECT_EQ(tag->attributes.count, count);
        // Taking attributes rebalances the tree that was built for them.
        XmlText name("k7919");
        u32 v = 0;
        EXPECT_TRUE(Xml_TakeAttrUInts(&tag->attributes, &name, &v, 0, UINT32_MAX, 0, 1));
        EXPECT_EQ(v, 1u);
        name.Assign("k0");
        EXPECT_TRUE(Xml_TakeAttrUInts(&tag->attributes, &name, &v, 0, UINT32_MAX, 9, 1));
        EXPECT_EQ(v, 0u);
        return 0;
    };
    {
        XML_DOCUMENT doc;
        ASSERT_EQ(Xml_Parse(&doc, (text + "/>").c_str(), check, nullptr), 1);
        const XML_ATTRIBUTE_LIST& list = doc.first->attributes;
        ASSERT_EQ(list.count, count - 2);
        const XML_ATTRIBUTE* root = list.root;
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->leftCount + root->rightCount + 1, count - 2);
        EXPECT_LE(std::abs(i64(root->leftCount) - i64(root->rightCount)), 1);
        u32 n = 0;
        for (const XML_ATTRIBUTE* a = list.first; a; a = a->next, n++) {
            if (a->next) {
                ASSERT_LT(std::strcmp(a->text, a->next->text), 0);
            }
            ASSERT_EQ(BsTree_FindName(&list, a->text), a);
        }
        EXPECT_EQ(n, count - 2);
    }
    {
        // A repeat at the very end fails; the tag keeps every attribute before it.
        XML_DOCUMENT doc;
        Sys_SetLastError(nullptr);
        ASSERT_EQ(Xml_Parse(&doc, (text + " k0=\"late\"/>").c_str(), check, nullptr), 0);
        EXPECT_STREQ(Sys_GetLastError(), "XML Parse Error : Duplicate ATTRIBUTE");
        ASSERT_EQ(doc.first->attributes.count, count);
        XmlText name("k0");
        EXPECT_STREQ(Xml_TakeAttrString(&doc.first->attributes, &name, nullptr)->text, "0");
    }
}

TEST(XmlTree, NewTagAppendsUnderParentOrDocument)
{
    XML_DOCUMENT doc;
    XmlText a("A"), b("B"), c("C"), empty("");
    EXPECT_EQ(Xml_NewTag(&doc, nullptr, nullptr), nullptr);
    EXPECT_EQ(Xml_NewTag(&doc, &empty, nullptr), nullptr);
    XML_TAG* ta = Xml_NewTag(&doc, &a, nullptr);
    XML_TAG* tb = Xml_NewTag(&doc, &b, ta);
    XML_TAG* tc = Xml_NewTag(&doc, &c, ta);
    XML_TAG* top = Xml_NewTag(&doc, &c, nullptr);
    ASSERT_TRUE(ta && tb && tc && top);
    EXPECT_EQ(doc.count, 2u);
    EXPECT_EQ(doc.last, top);
    EXPECT_EQ(ta->first, tb);
    EXPECT_EQ(ta->last, tc);
    EXPECT_EQ(tc->Parent(), ta);
    EXPECT_EQ(top->Parent(), nullptr);
    EXPECT_NE(doc.arena, nullptr); // the tags live in the document's arena

    delete tb; // unlinks from its parent
    EXPECT_EQ(ta->count, 1u);
    EXPECT_EQ(ta->first, tc);
    delete ta; // takes its subtree and unlinks from the document
    EXPECT_EQ(doc.count, 1u);
    EXPECT_EQ(doc.first, top);
}

} // namespace
