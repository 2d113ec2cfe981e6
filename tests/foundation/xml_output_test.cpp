// The element writers' appends and the Base64 encoder: every kind of string,
// pieces that end exactly where a buffer is full, and coreutils' base64 as
// the reference for the encoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/base64.h"
#include "foundation/xml_output.h"

namespace {

// text[length] and the rest of its word are zero, and length < capacity.
::testing::AssertionResult ZeroFilled(const string& s)
{
    if (s.length >= s.capacity) return ::testing::AssertionFailure() << "length " << s.length << " >= " << s.capacity;
    for (u32 i = s.length; i <= (s.length | 3u); i++)
        if (s.text[i]) return ::testing::AssertionFailure() << "byte " << i << " after length " << s.length;
    return ::testing::AssertionSuccess();
}

std::string Escaped(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r;
}

// Strings of every kind: growing ones start small so that appends cross
// their growth points.
std::vector<std::unique_ptr<string>> Targets()
{
    std::vector<std::unique_ptr<string>> v;
    v.emplace_back(new XML_OUTPUT(16));
    v.emplace_back(new dstring(4));
    v.emplace_back(new cstring<8192>());
    return v;
}

// Each special character alone, at the start and end of a run, doubled, and
// texts without any; written after prefixes of every length from 0 to 40 so
// that the escaped text ends on each side of a growth point.
TEST(XmlOutput, EscapedRunsMatchTheCharacterRule)
{
    const char* cases[] = {"",
                           "plain",
                           "\"",
                           "\\",
                           "\"\\",
                           "\\\"",
                           "a\"",
                           "\"a",
                           "a\\b\"c",
                           "\"\"\"\"",
                           "\\\\x\\\\",
                           "end\\",
                           "x=\"1\"",
                           "tab\there",
                           "\"quoted\" and \\slashed\\",
                           "long run without any special characters at all"};
    for (const char* c : cases) {
        for (u32 prefix = 0; prefix <= 40; prefix++) {
            for (auto& out : Targets()) {
                std::string head(prefix, 'p');
                XmlOut_Append(out.get(), head.data(), prefix);
                XmlOut_Escaped(out.get(), c);
                XmlOut_Char(out.get(), '|');
                ASSERT_EQ(std::string(out->text, out->length), head + Escaped(c) + "|") << c << " after " << prefix;
                ASSERT_TRUE(ZeroFilled(*out));
            }
        }
    }
    // A null text writes nothing.
    XML_OUTPUT out(16);
    XmlOut_Escaped(&out, nullptr);
    EXPECT_EQ(out.length, 0u);
}

// A fixed string cuts as AppendEscaped does: a source character is written
// with its escape or not at all, and room is left for every later escape.
TEST(XmlOutput, FixedStringsCutLikeAppendEscaped)
{
    const char* source = "ab\"cd\\ef\"\"g";
    for (u32 prefix = 0; prefix <= 14; prefix++) {
        cstring<16> a, b;
        std::string head(prefix, 'p');
        a.Assign(head.c_str());
        b.Assign(head.c_str());
        XmlOut_Escaped(&a, source);
        b.AppendEscaped(source, "\"\\");
        EXPECT_STREQ(a.text, b.text) << prefix;
        EXPECT_TRUE(ZeroFilled(a));
    }
    // A source inside the string's own buffer is read before it is written over.
    dstring d(8);
    d.Assign("q\"q");
    XmlOut_Escaped(&d, d.text);
    EXPECT_STREQ(d.text, "q\"qq\\\"q");
}

// Pieces, characters and literals that fill a buffer to its last byte and
// one past it: a growing string grows, a fixed one stops at its capacity.
TEST(XmlOutput, AppendsAcrossTheEndOfTheBuffer)
{
    for (u32 piece = 1; piece <= 9; piece++) {
        XML_OUTPUT grow(16);
        dstring d(4);
        cstring<16> fixed;
        std::string want;
        for (int i = 0; i < 40; i++) {
            std::string p(piece, char('a' + i % 26));
            for (string* s : {static_cast<string*>(&grow), static_cast<string*>(&d), static_cast<string*>(&fixed)}) {
                XmlOut_Append(s, p.data(), piece);
                XmlOut_Char(s, '.');
                XmlOut_Literal(s, "<>");
                ASSERT_TRUE(ZeroFilled(*s));
            }
            want += p + ".<>";
        }
        EXPECT_EQ(std::string(grow.text, grow.length), want);
        EXPECT_EQ(std::string(d.text, d.length), want);
        EXPECT_EQ(std::string(fixed.text, fixed.length), want.substr(0, 15)) << piece;
    }
}

// coreutils' base64 of the bytes, lines of 64 joined by CR LF.
std::string Coreutils(const std::vector<u8>& bytes)
{
    char path[] = "/tmp/tavik_b64_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "mkstemp failed";
    bool written = bytes.empty() || write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    std::string text;
    std::string command = std::string("base64 -w 64 ") + path;
    if (FILE* p = written ? popen(command.c_str(), "r") : nullptr) {
        char b[4096];
        for (size_t n; (n = fread(b, 1, sizeof b, p)) > 0;) text.append(b, n);
        pclose(p);
    }
    unlink(path);
    std::string r;
    for (char c : text) {
        if (c == '\n')
            r += "\r\n";
        else
            r += c;
    }
    if (r.size() >= 2) r.resize(r.size() - 2); // the last line's break
    return r;
}

// Lengths 0 to 5, around one group of three and one line of 48 bytes (a
// line is read eight bytes at a time when two more follow it), and several lines, into strings that start too small to hold the text.
TEST(XmlOutput, Base64MatchesCoreutils)
{
    std::mt19937 random(45);
    for (u32 n : {0u, 1u, 2u, 3u, 4u, 5u, 47u, 48u, 49u, 50u, 95u, 96u, 97u, 98u, 144u, 145u, 146u, 1000u, 4099u}) {
        std::vector<u8> bytes(n);
        for (u8& b : bytes) b = u8(random());
        std::string want = Coreutils(bytes);
        for (auto& out : Targets()) {
            out->Append("head:");
            ASSERT_TRUE(Mac_Base64Encode(out.get(), bytes.data(), n));
            ASSERT_EQ(std::string(out->text, out->length), "head:" + want) << n;
            ASSERT_TRUE(ZeroFilled(*out));
        }
    }
    // Every byte value reaches the last lines' groups.
    std::vector<u8> all(256);
    for (int i = 0; i < 256; i++) all[i] = u8(255 - i);
    XML_OUTPUT out(16);
    ASSERT_TRUE(Mac_Base64Encode(&out, all.data(), 256));
    EXPECT_EQ(std::string(out.text, out.length), Coreutils(all));
    // The bytes may come from the buffer the text goes to.
    dstring d(8);
    d.Assign("foobar");
    ASSERT_TRUE(Mac_Base64Encode(&d, d.text, 6));
    EXPECT_STREQ(d.text, "foobarZm9vYmFy");
}

} // namespace

namespace {

// Room made up front and growth past 32 MB (where the buffer is asked to be
// backed by huge pages) keep the text and the zero fill; a fixed string is
// not grown.
TEST(XmlOutput, LargeBuffersKeepTheirText)
{
    dstring d(16);
    d.Assign("head");
    XmlOut_Grow(&d, 40u << 20);
    EXPECT_GE(d.capacity, (40u << 20) + 8);
    EXPECT_STREQ(d.text, "head");
    std::string piece(1 << 20, 'x');
    for (u32 i = 0; i < 70; i++) {
        piece[0] = char('a' + i % 26);
        XmlOut_Append(&d, piece.data(), u32(piece.size()));
    }
    ASSERT_EQ(d.length, 4u + (70u << 20));
    for (u32 i = 0; i < 70; i++) EXPECT_EQ(d.text[4 + (size_t(i) << 20)], char('a' + i % 26)) << i;
    EXPECT_EQ(d.text[d.length - 1], 'x');
    EXPECT_TRUE(ZeroFilled(d));
    cstring<16> fixed;
    XmlOut_Grow(&fixed, 1000);
    EXPECT_EQ(fixed.capacity, 16u);
}

} // namespace
