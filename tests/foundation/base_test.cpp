#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base.h"
#include "foundation/error.h"
#include "foundation/xml.h"
#include "tests/foundation/xml_test_util.h"

namespace {

TEST(Base, FourCharacterCodesPutTheFirstCharacterInTheTopByte)
{
    EXPECT_EQ(FOURCC("_WND"), 0x5F574E44u);
    EXPECT_EQ(FOURCC("vdo "), 0x76646F20u);
}

// Parses a tag with a content, a name cut at 255 characters and a value that
// outgrows the value buffer's first 16384 bytes; every shared buffer is used.
void ExpectParserWorks()
{
    std::string name(300, 'n'), value(20000, 'v');
    std::string text = "<" + name + " a=\"" + value + "\">hello</" + name + ">";
    XML_DOCUMENT doc;
    XmlEventLog log;
    ASSERT_EQ(Xml_Parse(&doc, text.c_str(), XmlEventLog::Callback, &log), 1);
    std::string cut = name.substr(0, 255);
    EXPECT_EQ(log.events, (std::vector<std::string>{"1:" + cut + ":hello", "2:" + cut}));
    ASSERT_NE(doc.first, nullptr);
    ASSERT_NE(doc.first->attributes.first, nullptr);
    EXPECT_EQ(std::string(doc.first->attributes.first->value.text), value);
    while (doc.first) delete doc.first;
}

// The parser buffers and the last error exist whether or not start-up made
// them, and making or freeing them twice does no harm.
TEST(BaseGlobals, ParserAndLastErrorWorkWithoutStartUpAndAfterTheFreeing)
{
    ExpectParserWorks(); // made on first use
    Sys_SetLastError("before start-up");
    Base_InitGlobals(1);
    Base_InitGlobals(1);
    EXPECT_STREQ(Sys_GetLastError(), "before start-up"); // kept, not made again
    ExpectParserWorks();

    Base_InitGlobals(0);
    EXPECT_EQ(Sys_GetLastError(), nullptr); // the text went with its buffer
    Base_InitGlobals(0);
    ExpectParserWorks();
    Sys_SetLastError("after exit: %d", 7); // exit handlers may still report
    EXPECT_STREQ(Sys_GetLastError(), "after exit: 7");

    Base_InitGlobals(0);
    Base_InitGlobals(1);
    EXPECT_EQ(Sys_GetLastError(), nullptr);
    ExpectParserWorks();
}

// Worker threads report while the main thread frees and remakes the text:
// the lock covers the text's lifetime too (the address sanitizer reports a
// use after free otherwise).
TEST(BaseGlobals, LastErrorStaysSafeWhileItIsFreedAndMade)
{
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; t++) {
        workers.emplace_back([&, t] {
            while (!stop) {
                Sys_SetLastError("worker %d", t);
                const char* e = Sys_GetLastError();
                if (e && std::string(e).rfind("worker ", 0) != 0) torn++;
            }
        });
    }
    for (int i = 0; i < 2000; i++) Base_InitGlobals(i & 1);
    stop = true;
    for (auto& w : workers) w.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
