/*
 * Tests the fixed (cstring, mstring), attached and growing (dstring) string types against their
 * shared rules. Writes are cut at the capacity, the capacity is a multiple of 4, and the word
 * holding the terminator is zero-filled. Most tests run tables of inputs and expected texts and
 * check each result with Sound. The growth tests pin down the exact capacity arithmetic. One test
 * compares thousands of random edits with a std::string model, and one passes the string's own
 * text back into its writers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "foundation/str.h"

namespace {

// The invariants every write keeps: the length fits, the capacity is a
// multiple of 4 and the terminator's word is zero from the terminator on.
::testing::AssertionResult Sound(const string& s)
{
    // A string with no buffer has nothing to check and passes.
    if (!s.text) return ::testing::AssertionSuccess();
    if (s.capacity % 4) return ::testing::AssertionFailure() << "capacity " << s.capacity;
    if (s.length >= s.capacity) return ::testing::AssertionFailure() << "length " << s.length;
    // Checks from the terminator to the end of its 4-byte word: for length 5, 5|3 is 7, so bytes 5
    // to 7. Because length < capacity and capacity is a multiple of 4, length|3 stays inside the
    // buffer.
    for (u32 i = s.length; i <= (s.length | 3u); i++)
        if (s.text[i]) return ::testing::AssertionFailure() << "byte " << i << " not zero";
    if (std::strlen(s.text) != s.length) return ::testing::AssertionFailure() << "strlen differs";
    return ::testing::AssertionSuccess();
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(String, FixedCapacityIsRoundedDownAndCutsSilently)
{
    struct CASE {
        u32 capacity;
        u32 kept;
    };
    cstring<8> s8;
    cstring<65> s65;
    cstring<68> s68;
    cstring<256> s256;
    string* all[] = {&s8, &s65, &s68, &s256};
    // Capacities round down to a multiple of 4 (65 gives 64, while 68 stays 68), and one byte is
    // always left for the terminator.
    const CASE expect[] = {{8, 7}, {64, 63}, {68, 67}, {256, 255}};
    std::string hundred = Repeat('x', 300);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(all[i]->capacity, expect[i].capacity);
        // The 300-character source overflows every size, so Assign returns the cut length.
        EXPECT_EQ(all[i]->Assign(hundred.c_str()), i32(expect[i].kept));
        EXPECT_TRUE(Sound(*all[i]));
        EXPECT_EQ(all[i]->AppendChar('y'), i32(expect[i].kept)); // full: dropped
        EXPECT_EQ(all[i]->Append("more"), i32(expect[i].kept));
        EXPECT_EQ(all[i]->text[expect[i].kept - 1], 'x');
        EXPECT_FALSE(all[i]->CanGrow());
    }
    // Cutting a longer text must still leave the zero fill behind the cut.
    s65.Assign("abcdefgh");
    s8.AssignString(&s65);
    EXPECT_STREQ(s8.text, "abcdefg");
    EXPECT_TRUE(Sound(s8));
    s8.AssignStringN(&s65, 5);
    EXPECT_STREQ(s8.text, "abcde");
    EXPECT_TRUE(Sound(s8));
}

TEST(String, ConstructionAndAttaching)
{
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    // A 10-byte buffer gets capacity 8, and only the first word is cleared; buf[4] keeps its 'Z'.
    mstring m(buf, 10);
    EXPECT_EQ(m.capacity, 8u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[3], 0);
    EXPECT_EQ(buf[4], 'Z');

    // A buffer too small for one word holds only the empty text.
    char tiny[2] = {'a', 'b'};
    mstring t(tiny, 2);
    EXPECT_EQ(t.Assign("long"), 0);
    EXPECT_EQ(tiny[0], 0);
    EXPECT_EQ(t.AppendChar('x'), 0);
    cstring<8> c;
    c.Assign("x");
    // Copying from the 2-byte buffer gives the empty text.
    c.AssignString(&t); // copies by words: must not read past the 2 bytes
    EXPECT_STREQ(c.text, "");

    mstring none(nullptr, 64);
    EXPECT_EQ(none.Assign("abc"), 0);
    EXPECT_EQ(none.Compare("zzz"), 0); // no buffer: the length field

    string bare;
    EXPECT_EQ(bare.Append("abc"), 0);
    EXPECT_EQ(bare.text, nullptr);

    char existing[12] = "hello";
    mstring a;
    // Attach takes the buffer as it stands: capacity 12 and length 5, keeping "hello" in place.
    a.Attach(existing, 12, 5);
    EXPECT_EQ(a.capacity, 12u);
    EXPECT_EQ(a.Append("!!"), 7);
    EXPECT_STREQ(existing, "hello!!");

    char name[8] = {'a', 'b', 'c', 'd', 'e', 0, 0, 0};
    string inl;
    inl.AttachText(name, 5);
    // The test expects capacity 8 for a 5-character text given without a buffer size.
    EXPECT_EQ(inl.capacity, 8u);
    EXPECT_EQ(inl.Compare("abcde"), 0);

    char raw[8];
    std::memset(raw, 'Z', sizeof raw);
    raw[0] = 'q';
    string b;
    b.AttachBuffer(raw, 8, 1);
    // AttachBuffer zero-fills the rest of the terminator's word (raw[1] to raw[3]), which Sound
    // checks.
    EXPECT_TRUE(Sound(b));
    EXPECT_STREQ(raw, "q");
}

TEST(String, CopiesOwnTheirText)
{
    cstring<16> a;
    a.Assign("one");
    cstring<16> b(a);
    b.Append("two");
    EXPECT_STREQ(a.text, "one");
    EXPECT_STREQ(b.text, "onetwo");
    // A fixed copy points at its own buffer, not at the source's.
    EXPECT_EQ(b.text, b.buffer);
    a = b;
    EXPECT_STREQ(a.text, "onetwo");
    EXPECT_EQ(a.text, a.buffer);

    dstring d;
    d.Assign("dyn");
    dstring e(d);
    e.Append("amic");
    EXPECT_STREQ(d.text, "dyn");
    EXPECT_STREQ(e.text, "dynamic");
    d = e;
    EXPECT_STREQ(d.text, "dynamic");
    // A dstring assignment gives the target its own allocation.
    EXPECT_NE(d.text, e.text);
}

TEST(DString, GrowthAndShrinkFigures)
{
    dstring d;
    EXPECT_EQ(d.capacity, 256u);
    EXPECT_EQ(d.growStep, 256u);
    EXPECT_TRUE(d.CanGrow());
    d.Assign("0123456789");
    std::string big = Repeat('b', 2000);
    EXPECT_EQ(d.Assign(big.c_str()), 2000);
    // 2000 characters plus the terminator need 2001 bytes, rounded up to 2004, plus one spare step
    // of 256.
    EXPECT_EQ(d.capacity, 2004u + 256u);
    EXPECT_EQ(d.Clear(), 0);
    // Clearing shrinks: the need of 4 is raised to the 256 step, and one step of slack is added,
    // giving 512.
    EXPECT_EQ(d.capacity, 512u); // need 4 raised to the step, plus one step

    struct CASE {
        u32 size;
        u32 capacity;
        u32 step;
    } sizes[] = {{0, 4, 4}, {1, 4, 4}, {10, 12, 12}, {16384, 16384, 16384}};
    for (const auto& c : sizes) {
        dstring s = dstring::dstringWithSize(c.size);
        EXPECT_EQ(s.capacity, c.capacity) << c.size;
        EXPECT_EQ(s.growStep, c.step) << c.size;
        EXPECT_TRUE(Sound(s));
    }

    // Slack of up to three steps is kept; more than that shrinks.
    dstring k = dstring::dstringWithSize(100);
    std::string t = Repeat('k', 450);
    k.Assign(t.c_str());
    // Step 100: 451 bytes round up to 452, plus one step, giving 552.
    EXPECT_EQ(k.capacity, 452u + 100u);
    k.SetLength(252); // need 256: slack 296 <= 300
    EXPECT_EQ(k.capacity, 552u);
    k.SetLength(248); // need 252: slack 300 <= 300
    EXPECT_EQ(k.capacity, 552u);
    k.SetLength(247); // need 248: slack 304 > 300, shrinks to 248 + 100
    EXPECT_EQ(k.capacity, 348u);
    EXPECT_EQ(k.length, 247u);
    EXPECT_TRUE(Sound(k));
}

TEST(DString, AppendsCostOneAllocationPerStep)
{
    // Capacity 64 with step 64, so each capacity change should cover about 64 more characters.
    dstring d = dstring::dstringWithSize(64);
    u32 changes = 0, last = d.capacity;
    for (int i = 0; i < 1000; i++) {
        d.AppendChar(char('a' + i % 26));
        if (d.capacity != last) changes++;
        last = d.capacity;
    }
    EXPECT_EQ(d.length, 1000u);
    // 1000 / 64 + 1 is 16, so at most 16 capacity changes for 1000 single-character appends.
    EXPECT_LE(changes, 1000u / 64u + 1);
    EXPECT_TRUE(Sound(d));
}

TEST(DString, LongTextsGrowByDoubling)
{
    // A 20 MB text appended in lines from a 128 KiB start: a few dozen
    // buffers, not one per step, and no shrinking between appends.
    dstring d = dstring::dstringWithSize(131072);
    std::string line = Repeat('l', 999) + "\n";
    u32 changes = 0, last = d.capacity;
    for (int i = 0; i < 20000; i++) {
        d.Append(line.c_str());
        if (d.capacity != last) {
            changes++;
            EXPECT_GT(d.capacity, last);
        }
        last = d.capacity;
    }
    EXPECT_EQ(d.length, 20000000u);
    // Ten changes for 20,000,000 characters from a 131072 start means the capacity more than
    // doubles each time, since a fixed step would need about 150 changes.
    EXPECT_LE(changes, 10u);
    // At most double the text plus two start sizes.
    EXPECT_LE(d.capacity, 2u * d.length + 2u * 131072u);
    EXPECT_TRUE(Sound(d));
    // Emptied, it gives the memory back.
    d.Clear();
    // The same need-plus-one-step rule as for the default dstring: 4 raised to 131072, plus
    // 131072, is 262144.
    EXPECT_EQ(d.capacity, 2u * 131072u);
}

// Writing a string's own text back into it must not read freed or
// overwritten memory, whether or not the buffer moves.
TEST(DString, SourcesInsideTheOwnBufferAreCopiedFirst)
{
    dstring d = dstring::dstringWithSize(8);
    d.Assign("hello world");
    // The source "world" starts inside the buffer being overwritten.
    d.Assign(d.text + 6);
    EXPECT_STREQ(d.text, "world");

    std::string half = Repeat('h', 300);
    dstring e = dstring::dstringWithSize(16);
    e.Assign(half.c_str());
    // Grows from 300 to 600 characters, so the old buffer, which the source points into, is
    // replaced.
    e.Append(e.text); // must reallocate
    EXPECT_EQ(e.length, 600u);
    EXPECT_EQ(std::string(e.text), half + half);

    e.Assign("abcdef");
    // "abcdef" with "abcdef" inserted at 3 gives "abc" + "abcdef" + "def".
    e.Insert(3, e.text, -1);
    EXPECT_STREQ(e.text, "abcabcdefdef");
    e.AssignMid(&e, 3, 6);
    EXPECT_STREQ(e.text, "abcdef");
    e.AppendString(&e);
    EXPECT_STREQ(e.text, "abcdefabcdef");
    e.AssignString(&e);
    EXPECT_STREQ(e.text, "abcdefabcdef");
    // The source is the last two characters, "ef"; the 'e' is escaped.
    e.AppendEscaped(e.text + 10, "e");
    EXPECT_STREQ(e.text, "abcdefabcdef\\ef");
    e.Assign("x.ab");
    e.ReplaceExtension(e.text + 1);
    EXPECT_STREQ(e.text, "x.ab");
    e.Assign("aXa");
    // The expected text shows only the leading 'a' replaced by "Xa"; the 'a' after 'X' stays as it
    // is.
    e.AssignReplaceWord(e.text, "a", e.text + 1);
    EXPECT_STREQ(e.text, "XaXa");
    // Position 1, count 1 on "XaXa": "X", then the whole old text "XaXa", then "Xa".
    e.AssignSplice(e.text, e.text, 1, 1);
    EXPECT_STREQ(e.text, "XXaXaXa");
    e.Assign("dir/name.ext");
    // The name part is written into the same string it is read from.
    e.SplitNameExt(&e, nullptr);
    EXPECT_STREQ(e.text, "name");

    cstring<16> f;
    f.Assign("abcdef");
    f.Insert(0, f.text + 2, 2);
    EXPECT_STREQ(f.text, "cdabcdef");
    EXPECT_TRUE(Sound(f));
}

// A random mix of edits on a fixed and on a growing string against a plain
// model of the cutting rules.
TEST(String, EditsMatchTheCuttingModel)
{
    cstring<16> fixed;
    dstring grow = dstring::dstringWithSize(4);
    string* subjects[] = {&fixed, &grow};
    for (string* s : subjects) {
        std::string model;
        // A fixed string cuts every write, while a growing one never does.
        bool cuts = !s->CanGrow();
        u32 cap = s->capacity;
        // The characters a fixed string can still hold from index at: with capacity 16 and at =
        // 10, that is 15 - 10 = 5.
        auto room = [&](size_t at) -> size_t { return !cuts ? SIZE_MAX : (cap - 1 > at ? cap - 1 - at : 0); };
        u32 seed = 12345;
        auto next = [&](u32 n) {
            // A fixed linear congruential generator, so any failure repeats with the same step
            // number.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        for (int step = 0; step < 3000; step++) {
            char letter = char('a' + next(26));
            std::string word = Repeat(letter, next(9));
            u32 op = next(8);
            std::string before = model;
            switch (op) {
            case 0:
                s->Assign(word.c_str());
                model = word.substr(0, room(0));
                break;
            case 1:
                s->Append(word.c_str());
                model += word.substr(0, room(model.size()));
                break;
            case 2:
                s->AppendChar('!');
                if (room(model.size())) model += '!';
                break;
            case 3: {
                // The position may be up to two past the end, which the model treats as an append.
                size_t p = next(u32(model.size()) + 3);
                s->Insert(i32(p), word.c_str(), -1);
                // When the fixed string is full, Insert leaves the text unchanged instead of
                // cutting the old text.
                size_t n = std::min(word.size(), room(model.size()));
                if (n == 0) break;
                if (p >= model.size())
                    model += word.substr(0, n);
                else
                    model.insert(p, word.substr(0, n));
                break;
            }
            case 4: {
                // Positions up to one past the end are tested; a delete there changes nothing.
                size_t p = next(u32(model.size()) + 2), n = next(6);
                s->Delete(i32(p), i32(n));
                if (p < model.size()) model.erase(p, n);
                break;
            }
            case 5:
                // PopChar returns 0 on an empty string, so the model only pops when a character
                // was removed.
                if (s->PopChar() && !model.empty()) model.pop_back();
                break;
            case 6:
                s->AppendChar(' ');
                if (room(model.size())) model += ' ';
                s->TrimRight();
                while (!model.empty() && model.back() == ' ') model.pop_back();
                break;
            case 7: {
                // n never exceeds the length, so SetLength here only shortens or keeps the text.
                size_t n = next(u32(model.size()) + 1);
                s->SetLength(i32(n));
                model.resize(n);
                break;
            }
            }
            ASSERT_EQ(std::string(s->text), model)
                << "step " << step << " op " << op << " on " << before << " word " << word;
            ASSERT_EQ(s->length, model.size());
            ASSERT_TRUE(Sound(*s));
        }
    }
}

TEST(String, AssigningVariants)
{
    cstring<32> s;
    EXPECT_EQ(s.Assign(nullptr), 0);
    EXPECT_EQ(s.AssignN("abcdef", 3), 3);
    EXPECT_EQ(s.AssignN("ab", 10), 2);
    // A negative count gives the empty text, not the whole source.
    EXPECT_EQ(s.AssignN("ab", -1), 0);

    cstring<32> src;
    src.Assign("0123456789");
    struct CASE {
        i32 position, count;
        const char* result;
    } mids[] = {{2, 3, "234"}, {7, -1, "789"}, {8, 10, "89"}, {10, 1, ""}, {11, 1, ""}, {-1, 2, ""}, {0, 0, ""}};
    for (const auto& c : mids) {
        s.Assign("junk");
        s.AssignMid(&src, c.position, c.count);
        EXPECT_STREQ(s.text, c.result) << c.position << "," << c.count;
        EXPECT_TRUE(Sound(s));
    }
    s.AssignMid(nullptr, 0, 3);
    EXPECT_STREQ(s.text, "");
    s.Assign("x");
    s.AssignString(nullptr);
    EXPECT_STREQ(s.text, "");

    const char* path = "/a.b/c.d.txt";
    // The returned pointer is the last '.' in the source, and the text is cut there.
    EXPECT_EQ(s.AssignWithoutExtension(path), path + 8);
    EXPECT_STREQ(s.text, "/a.b/c.d");
    const char* folderDot = "/a.b/c";
    EXPECT_EQ(s.AssignWithoutExtension(folderDot), folderDot + 2);
    EXPECT_STREQ(s.text, "/a"); // a '.' in a folder name counts
    // With no '.', the whole text is copied and nullptr is returned.
    EXPECT_EQ(s.AssignWithoutExtension("plain"), nullptr);
    EXPECT_STREQ(s.text, "plain");
    EXPECT_EQ(s.AssignWithoutExtension(""), nullptr);
}

TEST(String, FormattingMembers)
{
    dstring d;
    std::string long1500 = Repeat('f', 1500);
    // Even a growing string takes at most 1023 characters from one Format call; AppendFormat adds
    // up to 1023 more, giving 2046.
    EXPECT_EQ(d.Format("%s", long1500.c_str()), 1023);
    EXPECT_EQ(d.AppendFormat("%s", long1500.c_str()), 2046);
    d.Format("%d/%s", 5, "x");
    EXPECT_STREQ(d.text, "5/x");
    d.AppendFormat(" %04X", 0xBEEF);
    EXPECT_STREQ(d.text, "5/x BEEF");

    struct CASE {
        float f;
        const char* text;
    } floats[] = {{1.0f, "1"},     {1.5f, "1.5"}, {100.0f, "100"}, {0.25f, "0.25"},         {0.0f, "0"},
                  {-2.5f, "-2.5"}, {1e-7f, "0"},  {-1e-7f, "-0"},  {123456.5f, "123456.5"}, {10.0f, "10"}};
    for (const auto& c : floats) {
        d.FormatFloat(c.f);
        EXPECT_STREQ(d.text, c.text) << c.f;
        d.Assign("v=");
        d.AppendFloat(c.f);
        EXPECT_EQ(std::string(d.text), std::string("v=") + c.text);
    }
    // Zeros go only behind a stored '.': a cut integer part stays as it is.
    cstring<4> small;
    small.FormatFloat(100.0f);
    EXPECT_STREQ(small.text, "100");
    cstring<8> eight;
    eight.Assign("ab");
    eight.AppendFloat(100.0f);
    EXPECT_STREQ(eight.text, "ab100");

    float list[3] = {1.0f, -0.5f, 2.25f};
    d.Clear();
    d.AppendFloatList(list, 3);
    // List entries are written with six decimals and separated by commas, with no separator before
    // the first.
    EXPECT_STREQ(d.text, "1.000000,-0.500000,2.250000");
    d.AppendFloatList(list, 0);
    EXPECT_STREQ(d.text, "1.000000,-0.500000,2.250000");

    // The most significant byte is written first.
    d.FormatIp(0x7F000001u);
    EXPECT_STREQ(d.text, "127.0.0.1");
    d.AppendIp(0x0A000001u);
    // AppendIp adds no separator before the address.
    EXPECT_STREQ(d.text, "127.0.0.110.0.0.1");
    // The first argument holds the first four bytes, and the low 16 bits of the second hold the
    // last two.
    d.FormatMac(0x0123ABCDu, 0xEF01u);
    EXPECT_STREQ(d.text, "01:23:AB:CD:EF:01");
    d.Assign("mac ");
    d.AppendMac(0, 0xFF);
    EXPECT_STREQ(d.text, "mac 00:00:00:00:00:FF");
}

TEST(String, FormatByteSizeThresholds)
{
    struct CASE {
        i32 count;
        const char* text;
    } cases[] = {
        {-5, "0 B"},
        {0, "0 B"},
        {5, "5 B"},
        {999, "999 B"},
        {1000, "0.98 KB"},
        {10239, "10.00 KB"},
        {10240, "10.0 KB"},
        {102399, "100.0 KB"},
        {102400, "100 KB"},
        {1023999, "1000 KB"},
        {1024000, "0.98 MB"},
        {10485759, "10.00 MB"},
        {10485760, "10.0 MB"},
        {104857599, "100.0 MB"},
        {104857600, "100 MB"},
        {1048575999, "1000 MB"},
        {1048576000, "0.98 GB"},
        {INT_MAX, "2.00 GB"},
    };
    cstring<32> s;
    for (const auto& c : cases) {
        s.FormatByteSize(c.count, "B");
        EXPECT_STREQ(s.text, c.text) << c.count;
    }
    s.FormatByteSize(2048, nullptr);
    // With no suffix, only the unit letter is written.
    EXPECT_STREQ(s.text, "2.00 K");
    s.Assign("B");
    s.FormatByteSize(5, s.text); // the suffix may be the string's own text
    EXPECT_STREQ(s.text, "5 B");
}

TEST(String, ReadTokenQuotesEscapesAndGrowth)
{
    struct CASE {
        const char* source;
        const char* delimiters;
        bool escapes;
        const char* token;
        const char* rest;
    } cases[] = {
        {"\"a\\\"b\" rest", nullptr, true, "a\"b", "rest"},
        {"\"a\\\\b\" rest", nullptr, true, "a\\b", "rest"},
        {"\"a\\\"b\" rest", nullptr, false, "a\\", "b\" rest"},
        {"abc,def", ",", false, "abc", ",def"},
        {"word\tnext", nullptr, false, "word", "next"},
        {"word\nnext", nullptr, false, "word", "\nnext"},
        {"'it''s'", nullptr, true, "it", "'s'"},
        {"\"open\\", nullptr, true, "open", ""},
        {"\"unterminated", nullptr, true, "unterminated", ""},
        {"a\\ b", nullptr, true, "a\\", "b"}, // escapes apply inside quotes only
        {"", nullptr, false, "", ""},
    };
    for (const auto& c : cases) {
        dstring d;
        d.Assign("junk");
        EXPECT_STREQ(d.ReadToken(c.source, c.delimiters, c.escapes), c.rest) << c.source;
        EXPECT_STREQ(d.text, c.token) << c.source;
        EXPECT_TRUE(Sound(d));
    }
    cstring<8> fixed;
    // The token is cut to 7 characters, but all of it is consumed from the source.
    EXPECT_STREQ(fixed.ReadToken("abcdefghijklmnop tail", nullptr, false), "tail");
    EXPECT_STREQ(fixed.text, "abcdefg");
    EXPECT_TRUE(Sound(fixed));

    std::string long1000 = Repeat('t', 1000) + " end";
    dstring grow = dstring::dstringWithSize(4);
    EXPECT_STREQ(grow.ReadToken(long1000.c_str(), nullptr, false), "end");
    EXPECT_EQ(grow.length, 1000u);
    EXPECT_TRUE(Sound(grow));
    // A null source returns nullptr and empties the string.
    EXPECT_EQ(grow.ReadToken(nullptr, nullptr, false), nullptr);
    EXPECT_EQ(grow.length, 0u);
}

TEST(String, InsertAndDelete)
{
    struct CASE {
        const char* start;
        i32 position;
        const char* insert;
        i32 n;
        const char* result;
    } inserts[] = {
        {"abc", 1, "XY", -1, "aXYbc"},        {"abc", 0, "XY", 1, "Xabc"},        {"abc", 3, "XY", -1, "abcXY"},
        {"abc", 5, "XY", -1, "abcXY"},        {"abc", 10, "XY", -1, "abcXY"}, // past the end: appended
        {"abc", -2, "xyz", -1, "zabc"}, // the first two characters fall before index 0
        {"abc", -5, "xyz", -1, "abc"},        {"abc", 1, "XY", 10, "aXYbc"}, // n never reads past the terminator
        {"abcdefg", 2, "XYZ", -1, "abcdefg"},                                // full: the old text is kept whole
        {"abcde", 2, "XYZ", -1, "abXYcde"},   {"abcde", 6, "XYZ", -1, "abcdeXY"},
    };
    for (const auto& c : inserts) {
        cstring<8> s;
        s.Assign(c.start);
        s.Insert(c.position, c.insert, c.n);
        EXPECT_STREQ(s.text, c.result) << c.start << " @" << c.position;
        EXPECT_TRUE(Sound(s));
    }

    struct DCASE {
        i32 position, count;
        const char* result;
    } deletes[] = {{-2, 5, "def"},   {1, 2, "adef"},    {3, 100, "abc"}, {1, 0, "abcdef"},
                   {6, 1, "abcdef"}, {-7, 3, "abcdef"}, {0, 6, ""},      {-1, INT_MAX, ""}};
    for (const auto& c : deletes) {
        dstring s;
        s.Assign("abcdef");
        s.Delete(c.position, c.count);
        EXPECT_STREQ(s.text, c.result) << c.position << "," << c.count;
        EXPECT_TRUE(Sound(s));
    }
}

TEST(String, PopTrimAndIncrement)
{
    cstring<16> s;
    s.Assign("ab");
    EXPECT_EQ(s.PopChar(), 'b');
    EXPECT_EQ(s.PopChar(), 'a');
    EXPECT_EQ(s.PopChar(), 0);
    s.Assign("x \t  ");
    s.TrimRight();
    // Tabs are not removed; only trailing spaces go.
    EXPECT_STREQ(s.text, "x \t"); // blanks only

    // The number is counted in its digits: past 32 bits it neither takes a
    // sign nor wraps.
    struct CASE {
        const char* start;
        bool blank;
        const char* result;
    } cases[] = {
        {"name", true, "name 2"},
        {"name", false, "name2"},
        {"a9", false, "a10"},
        {"123", false, "124"},
        {"file 2", true, "file 3"},
        {"", true, " 2"},
        {"x099", true, "x100"},
        {"x009", false, "x10"},
        {"x2147483647", false, "x2147483648"},
        {"n99999999999", false, "n100000000000"},
    };
    for (const auto& c : cases) {
        s.Assign(c.start);
        s.IncrementNumber(c.blank);
        EXPECT_STREQ(s.text, c.result) << c.start;
        EXPECT_TRUE(Sound(s));
    }
    // A full fixed string gives up characters before the number, never digits of it.
    const CASE full[] = {
        {"abcdef9", false, "abcde10"}, {"abcde99", false, "abcd100"}, {"abcdefg", false, "abcdef2"},
        {"abcdefg", true, "abcde 2"},  {"abcde9", false, "abcde10"},  {"1234567", false, "1234568"},
    };
    for (const auto& c : full) {
        cstring<8> f;
        f.Assign(c.start);
        f.IncrementNumber(c.blank);
        EXPECT_STREQ(f.text, c.result) << c.start;
        EXPECT_TRUE(Sound(f));
    }
}

TEST(String, ExtensionsAndPathPieces)
{
    struct CASE {
        const char* path;
        const char* replaced; // ReplaceExtension(".xml")
        const char* name;
        const char* extension;
        const char* folder;
        const char* file;
    } cases[] = {
        {"/a/b/file.txt", "/a/b/file.xml", "file", ".txt", "/a/b", "file.txt"},
        {"/a.d/file", "/a.d/file.xml", "file", "", "/a.d", "file"},
        {"C:\\x\\y.tar.gz", "C:\\x\\y.tar.xml", "y.tar", ".gz", "C:\\x", "y.tar.gz"},
        {"plain", "plain.xml", "plain", "", "", "plain"},
        {"/root", "/root.xml", "root", "", "", "root"},
    };
    for (const auto& c : cases) {
        cstring<64> s, name, ext, folder, file;
        s.Assign(c.path);
        s.SplitNameExt(&name, &ext);
        EXPECT_STREQ(name.text, c.name) << c.path;
        EXPECT_STREQ(ext.text, c.extension) << c.path;
        s.GetFolder(&folder);
        EXPECT_STREQ(folder.text, c.folder) << c.path;
        EXPECT_STREQ(s.GetFileName(&file), c.file) << c.path;
        EXPECT_STREQ(file.text, c.file) << c.path;
        s.ReplaceExtension(".xml");
        EXPECT_STREQ(s.text, c.replaced) << c.path;
    }
    cstring<16> s;
    s.Assign("a.txt");
    // A null extension removes the old one.
    s.ReplaceExtension(nullptr);
    EXPECT_STREQ(s.text, "a");
    s.Assign("abcdefghij.t");
    s.ReplaceExtension(".longer"); // cut at the capacity
    EXPECT_STREQ(s.text, "abcdefghij.long");
    cstring<8> ext;
    ext.Assign(".png");
    s.Assign("pic.jpg");
    s.SetExtension(&ext);
    EXPECT_STREQ(s.text, "pic.png");
    s.Assign("dir.d/pic");
    s.SetExtension(&ext);
    // Unlike AssignWithoutExtension, SetExtension ignores a '.' in a folder name and appends.
    EXPECT_STREQ(s.text, "dir.d/pic.png");
}

TEST(String, ComparingAndSearching)
{
    cstring<16> s;
    s.Assign("abc");
    EXPECT_EQ(s.Compare("abc"), 0);
    // Any string compares greater than a null text.
    EXPECT_GT(s.Compare(nullptr), 0);
    EXPECT_LT(s.Compare("abd"), 0);
    cstring<16> t;
    t.Assign("ABC");
    EXPECT_GT(s.CompareString(&t), 0);
    EXPECT_EQ(s.CompareNoCaseString(&t), 0);
    EXPECT_EQ(s.CompareNoCase("AbC"), 0);
    EXPECT_LT(s.CompareNoCase("abcd"), 0);

    struct CASE {
        char c;
        i32 from;
        i32 result;
    } last[] = {{'a', -1, 0}, {'c', -1, 2}, {'b', 1, 1}, {'c', 1, 0}, {'c', 99, 2}, {'c', -2, -1}, {'a', 0, 0}};
    // A from of -1 searches the whole text, and a from past the end is clamped to it.
    for (const auto& c : last) EXPECT_EQ(s.FindLastChar(c.c, c.from), c.result) << c.c << c.from;

    s.Assign("abcabc");
    // A negative start is treated as 0.
    EXPECT_EQ(s.FindChar('c', -5), 2);
    EXPECT_EQ(s.FindChar('c', 3), 5);
    EXPECT_EQ(s.FindChar('a', 6), -1);
    EXPECT_EQ(s.FindChar('z', 0), -1);
    EXPECT_EQ(s.FindAnyChar("zc"), 2);
    EXPECT_EQ(s.FindAnyChar(""), -1);
    EXPECT_EQ(s.FindAnyChar(nullptr), -1);
    EXPECT_EQ(s.Find("ca", 0), 2);
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("bc", 7), -1);
    EXPECT_EQ(s.Find("cab", 3), -1);

    s.Assign("\"-12\"");
    i32 v = 0;
    // The quotes around the number are accepted.
    EXPECT_EQ(string::ParseInt(&s, &v, INT_MIN, INT_MAX, 0), -12);
    EXPECT_EQ(v, -12);
    // With no string, this call returns the upper bound 10, not the default 20.
    EXPECT_EQ(string::ParseInt(nullptr, nullptr, 0, 10, 20), 10);
    s.Assign("2.5");
    float f = 0;
    EXPECT_EQ(string::ParseFloat(&s, &f, 0, 10, 0), 2.5f);
    EXPECT_EQ(f, 2.5f);
}

TEST(String, EscapingReplacingAndSplicing)
{
    dstring d;
    d.Assign("x=");
    d.AppendEscaped("a\"b\\c", "\"\\");
    EXPECT_STREQ(d.text, "x=a\\\"b\\\\c");
    d.Assign("");
    d.AppendEscaped("plain\"", nullptr);
    EXPECT_STREQ(d.text, "plain\"");
    cstring<8> f;
    // A cut copy leaves room for every escape of the source.
    f.Assign("ab");
    // cstring<8> holds 7 characters.
    f.AppendEscaped("\"\"\"\"", "\""); // 7 - 2 - 4 escapes: one source character
    EXPECT_STREQ(f.text, "ab\\\"");
    f.Assign("abc");
    f.AppendEscaped("\"\"\"\"", "\""); // 7 - 3 - 4: nothing at all
    EXPECT_STREQ(f.text, "abc");
    f.Assign("ab");
    f.AppendEscaped("x\"yz", "\""); // 2 + 4 + 1 < 8: all of it
    EXPECT_STREQ(f.text, "abx\\\"yz");
    EXPECT_TRUE(Sound(f));

    // "valued" starts with "value", so it is replaced as well.
    d.AssignReplaceWord("value+value*valued", "value", "v1");
    EXPECT_STREQ(d.text, "v1+v1*v1d");
    d.AssignReplaceWord("a a a a", "a", "longer");
    EXPECT_STREQ(d.text, "longer longer longer longer");
    // An empty word leaves the text unchanged.
    d.AssignReplaceWord("same", "", "x");
    EXPECT_STREQ(d.text, "same");
    // A count of 0 inserts at the position without removing anything.
    d.AssignSplice("hello world", "big ", 6, 0);
    EXPECT_STREQ(d.text, "hello big world");
    EXPECT_TRUE(Sound(d));
}

// A rewritten text is cut at the capacity like every other write: a result
// that just fits keeps its last character, and a growing string loses none.
TEST(String, RewritesFillTheWholeCapacity)
{
    std::string t255 = Repeat('w', 255), t12 = "abcdefghijkl";
    struct CASE {
        // Rows with size 0 use a cstring<8>, which holds 7 characters, so a 7-character result
        // fills it exactly.
        u32 size;          // dstring size; 0: a cstring<8>
        const char* start; // the string's text before the call
        bool splice;
        const char* text;
        const char* other; // word to replace, or splice replacement
        i32 position, count;
        const char* result;
    } cases[] = {
        {0, "", false, "abcdefg", "x", 0, 0, "abcdefg"},
        {0, "", true, "abcdef", "X", 1, 0, "aXbcdef"},
        {256, t255.c_str(), false, t255.c_str(), "x", 0, 0, t255.c_str()},
        {256, t255.c_str(), true, t255.c_str(), "", 0, 0, t255.c_str()},
        {4, "", true, t12.c_str(), "", 20, 12, t12.c_str()},        // past the end: nothing skipped
        {4, "", true, t12.c_str(), "XYZ", 10, 50, "abcdefghijXYZ"}, // the count stops at the end
    };
    int row = 0;
    for (const auto& c : cases) {
        row++;
        cstring<8> fixed;
        dstring grow = dstring::dstringWithSize(c.size ? c.size : 4);
        // Picks the cstring or the dstring as the subject, so both run through the same call.
        string* s = c.size ? (string*)&grow : (string*)&fixed;
        s->Assign(c.start);
        if (c.splice)
            s->AssignSplice(c.text, c.other, c.position, c.count);
        else
            s->AssignReplaceWord(c.text, c.other, "y");
        EXPECT_STREQ(s->text, c.result) << "row " << row;
        EXPECT_TRUE(Sound(*s)) << "row " << row;
    }
}

} // namespace
