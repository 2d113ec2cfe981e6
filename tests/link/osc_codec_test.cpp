/*
 * Tests the OSC encoding helpers byte by byte and against liblo. The pointer writers and readers
 * take a cursor and an end and return the advanced cursor, or null when the item does not fit;
 * GUARDED catches any byte written past the end. Round trips check both directions: liblo
 * deserialises what the writers make, the readers decode what liblo serialises, and a hand-built
 * bundle equals liblo's bytes. The OSC_WRITER appenders are checked to stop at their capacity and
 * to report each append as 1 or 0.
 */
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/str.h"
#include "link/osc_codec.h"

namespace {

typedef std::vector<u8> BYTES;

// Builds a byte vector from int literals, each narrowed to u8.
BYTES Hex(std::initializer_list<int> v) { return BYTES(v.begin(), v.end()); }

// A buffer with guard bytes behind its end, to see that writers stop there.
struct GUARDED {
    // At most 64 usable bytes plus 8 that are always guards; size picks how many of the 64 a
    // writer may use, and every byte from size onward is a guard.
    u8 bytes[64 + 8];
    u32 size;
    // Fills the whole array, usable part included, with 0xEE.
    explicit GUARDED(u32 n) : size(n) { std::memset(bytes, 0xEE, sizeof bytes); }
    u8* begin() { return bytes; }
    u8* end() { return bytes + size; }
    // True when every byte from size to the end of the array is still 0xEE.
    bool GuardsIntact() const
    {
        for (u32 i = size; i < sizeof bytes; i++)
            if (bytes[i] != 0xEE) return false;
        return true;
    }
    // Copies the bytes from the start up to p, typically the cursor a writer returned.
    BYTES Until(const u8* p) const { return BYTES(bytes, bytes + (p - bytes)); }
};

// The bytes liblo makes of a message.
BYTES LoSerialise(const char* path, lo_message m)
{
    // The length for this path sizes the vector exactly before serialising into it; the message is
    // freed here, so the caller hands it over.
    size_t size = lo_message_length(m, path);
    BYTES b(size);
    lo_message_serialise(m, path, b.data(), &size);
    lo_message_free(m);
    return b;
}

} // namespace

TEST(OscCodec, WritersProduceTheItemBytes)
{
    struct CASE {
        const char* name;
        BYTES expected;
        u8* (*write)(u8* p, const u8* end);
    };
    // Strings are zero-padded to a multiple of 4 with at least one terminator, so "abc" takes 4
    // bytes and "abcd" 8. A blob is a big-endian count, the bytes, then padding: 5 bytes become
    // 4+5+3=12. Ints and floats are big-endian, so -2 is FF FF FF FE and 0.5f is 3F 00 00 00.
    const CASE cases[] = {
        {"empty text", Hex({0, 0, 0, 0}), [](u8* p, const u8* e) { return Osc_WriteString(p, e, ""); }},
        {"abc", Hex({0x61, 0x62, 0x63, 0}), [](u8* p, const u8* e) { return Osc_WriteString(p, e, "abc"); }},
        {"abcd", Hex({0x61, 0x62, 0x63, 0x64, 0, 0, 0, 0}),
         [](u8* p, const u8* e) { return Osc_WriteString(p, e, "abcd"); }},
        {"blob of 5", Hex({0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0}),
         [](u8* p, const u8* e) {
             const u8 b[5] = {1, 2, 3, 4, 5};
             return Osc_WriteBlob(p, e, b, 5);
         }},
        {"blob of 4", Hex({0, 0, 0, 4, 1, 2, 3, 4}),
         [](u8* p, const u8* e) {
             const u8 b[4] = {1, 2, 3, 4};
             return Osc_WriteBlob(p, e, b, 4);
         }},
        {"int", Hex({0xFF, 0xFF, 0xFF, 0xFE}), [](u8* p, const u8* e) { return Osc_WriteInt(p, e, u32(-2)); }},
        {"float 0.5", Hex({0x3F, 0, 0, 0}), [](u8* p, const u8* e) { return Osc_WriteFloat(p, e, 0.5f); }},
        {"/a ,f 0.5", Hex({0x2F, 0x61, 0, 0, 0x2C, 0x66, 0, 0, 0x3F, 0, 0, 0}),
         [](u8* p, const u8* e) {
             return Osc_WriteFloat(Osc_WriteString(Osc_WriteString(p, e, "/a"), e, ",f"), e, 0.5f);
         }},
        {"bundle without elements", Hex({'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         [](u8* p, const u8* e) { return Osc_WriteInt(Osc_WriteInt(Osc_WriteString(p, e, "#bundle"), e, 0), e, 0); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // 64 bytes hold every case.
        GUARDED buffer(64);
        u8* end = c.write(buffer.begin(), buffer.end());
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(buffer.Until(end), c.expected);
        // One byte less room: the result is null and nothing lands past the end.
        GUARDED tight(u32(c.expected.size() - 1));
        EXPECT_EQ(c.write(tight.begin(), tight.end()), nullptr);
        EXPECT_TRUE(tight.GuardsIntact());
    }
}

TEST(OscCodec, ReadersStopAtTheEnd)
{
    // Six letters and two zero bytes fill the 8-byte range used below; the trailing 0xAA lies
    // outside it.
    const BYTES abcdef = {'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 0xAA};
    const u8* p = abcdef.data();
    char text[4];
    // The 4-byte buffer keeps "abc" and a terminator: the text is cut without failing, and the
    // cursor still moves past the whole padded string.
    EXPECT_EQ(Osc_ReadStringBuf(p, p + 8, text, sizeof text), p + 8);
    EXPECT_STREQ(text, "abc");
    // A 1-byte buffer holds only the terminator.
    EXPECT_EQ(Osc_ReadStringBuf(p, p + 8, text, 1), p + 8);
    EXPECT_STREQ(text, "");
    cstring<8> s;
    EXPECT_EQ(Osc_ReadString(p, p + 8, &s), p + 8);
    EXPECT_STREQ(s.text, "abcdef");
    // The terminating word lies beyond the end.
    EXPECT_EQ(Osc_SkipString(p, p + 7), nullptr);
    // On failure the text buffer is left empty and the cstring's length is 0, not partly filled.
    EXPECT_EQ(Osc_ReadStringBuf(p, p + 4, text, sizeof text), nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(Osc_ReadString(p, p + 4, &s), nullptr);
    EXPECT_EQ(s.length, 0u);

    // Two big-endian words, 1 and 2, form the 64-bit value 2^32 + 2.
    const BYTES int64 = {0, 0, 0, 1, 0, 0, 0, 2};
    u64 v = 0;
    EXPECT_EQ(Osc_ReadInt64(int64.data(), int64.data() + 8, &v), int64.data() + 8);
    EXPECT_EQ(v, (u64(1) << 32) + 2);
    EXPECT_EQ(Osc_ReadInt64(int64.data(), int64.data() + 7, &v), nullptr);
    i32 i = 0;
    EXPECT_EQ(Osc_ReadInt(int64.data(), int64.data() + 4, &i), int64.data() + 4);
    // Three bytes are too few for an int, and a null cursor also fails, so a chain of reads keeps
    // failing after its first failure.
    EXPECT_EQ(Osc_ReadInt(int64.data() + 4, int64.data() + 7, &i), nullptr);
    EXPECT_EQ(Osc_ReadInt(nullptr, int64.data() + 7, &i), nullptr);

    struct BLOB {
        const char* name;
        BYTES bytes;
        bool fits;
    };
    // The output holds 3 bytes, so a fitting blob is cut to its first 3. A blob missing only its
    // trailing padding still passes, with the cursor at the data's end. A missing data byte, a
    // count of 0xFFFFFFFD far beyond the data, and a short count word all fail.
    const BLOB blobs[] = {
        {"5 bytes", {0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0}, true},
        {"padding missing at the end", {0, 0, 0, 5, 1, 2, 3, 4, 5}, true},
        {"a byte missing", {0, 0, 0, 5, 1, 2, 3, 4}, false},
        {"huge count", {0xFF, 0xFF, 0xFF, 0xFD, 1, 2, 3, 4}, false},
        {"no count", {0, 0, 0}, false},
    };
    for (const BLOB& b : blobs) {
        SCOPED_TRACE(b.name);
        u8 out[3] = {};
        const u8* q = Osc_ReadBlob(b.bytes.data(), b.bytes.data() + b.bytes.size(), out, sizeof out);
        EXPECT_EQ(q != nullptr, b.fits);
        if (q) {
            EXPECT_EQ(q, b.bytes.data() + b.bytes.size());
            EXPECT_EQ(BYTES(out, out + 3), Hex({1, 2, 3}));
        }
    }
}

TEST(OscCodec, AppendersNeverPassTheCapacity)
{
    struct CASE {
        u32 capacity;
        const char* text;
        BYTES expected;
    };
    // Text goes in whole 4-byte words with a terminator and is cut to the largest padded string
    // that fits. Capacity 8 keeps 7 letters and a zero, capacity 6 keeps "abc" and a zero, and
    // capacity 3 holds no word, so nothing is written.
    const CASE cases[] = {
        {16, "abc", Hex({'a', 'b', 'c', 0})},
        {8, "abcdefghij", Hex({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0})},
        {6, "abcdefghij", Hex({'a', 'b', 'c', 0})},
        {3, "abc", Hex({})},
        {8, "", Hex({0, 0, 0, 0})},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.capacity);
        GUARDED buffer(c.capacity);
        // The cursor starts at the buffer start.
        OSC_WRITER w = {buffer.begin(), buffer.begin(), c.capacity};
        // A cut string still counts as appended (1); only an append that writes nothing returns 0.
        EXPECT_EQ(Osc_AppendCString(&w, c.text), c.expected.empty() ? 0 : 1);
        EXPECT_EQ(buffer.Until(w.cursor), c.expected);
        EXPECT_TRUE(buffer.GuardsIntact());
    }

    GUARDED buffer(16);
    OSC_WRITER w = {buffer.begin(), buffer.begin(), 16};
    cstring<32> name;
    name.Assign("/status");
    EXPECT_EQ(Osc_AppendString(&w, &name), 1);
    // The 16 bytes are now full: 8 for "/status" with padding and 8 for the big-endian int64.
    EXPECT_EQ(Osc_AppendInt64(&w, 0x0102030405060708ull), 1);
    EXPECT_EQ(buffer.Until(w.cursor), Hex({'/', 's', 't', 'a', 't', 'u', 's', 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // With no room left, every further append returns 0.
    EXPECT_EQ(Osc_AppendInt64(&w, 1), 0);
    EXPECT_EQ(Osc_AppendString(&w, &name), 0);
    EXPECT_EQ(Osc_AppendCString(&w, "x"), 0);
    EXPECT_TRUE(buffer.GuardsIntact());
}

// liblo reads what the writers make.
TEST(OscCodec, LibloReadsWrittenMessages)
{
    u8 buffer[128];
    u8* end = buffer + sizeof buffer;
    const u8 blob[3] = {9, 8, 7};
    u8* p = Osc_WriteString(buffer, end, "/mix/fader1");
    // The tag string lists int, float, string and blob; the arguments follow in that order.
    p = Osc_WriteString(p, end, ",ifsb");
    p = Osc_WriteInt(p, end, u32(-42));
    p = Osc_WriteFloat(p, end, 0.25f);
    p = Osc_WriteString(p, end, "hello");
    p = Osc_WriteBlob(p, end, blob, 3);
    ASSERT_NE(p, nullptr);
    int result = 0;
    // result receives liblo's error code, which is printed if deserialising fails.
    lo_message m = lo_message_deserialise(buffer, p - buffer, &result);
    ASSERT_NE(m, nullptr) << result;
    // liblo gives the types without the leading comma.
    EXPECT_STREQ(lo_message_get_types(m), "ifsb");
    // liblo's arguments are packed 4-byte aligned: read them by bytes.
    lo_arg** args = lo_message_get_argv(m);
    i32 i;
    float f;
    i32 blobSize;
    std::memcpy(&i, args[0], 4);
    std::memcpy(&f, args[1], 4);
    std::memcpy(&blobSize, args[3], 4);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(f, 0.25f);
    EXPECT_STREQ(reinterpret_cast<const char*>(args[2]), "hello");
    EXPECT_EQ(blobSize, 3);
    // A blob argument starts with its 4-byte size, so its data begins at offset 4.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const u8*>(args[3]) + 4, blob, 3), 0);
    lo_message_free(m);
}

// The readers decode what liblo makes.
TEST(OscCodec, ReadersDecodeLibloMessages)
{
    lo_message m = lo_message_new();
    lo_message_add_int32(m, 7);
    lo_message_add_float(m, -1.5f);
    lo_message_add_int64(m, 0x1122334455667788ll);
    lo_message_add_string(m, "four");
    BYTES bytes = LoSerialise("/x", m);
    const u8* p = bytes.data();
    const u8* end = p + bytes.size();
    char address[16], tags[16], text[16];
    i32 i = 0;
    // The float is read as a raw 32-bit word through the int reader, then reinterpreted with
    // memcpy below.
    u32 f = 0;
    u64 h = 0;
    p = Osc_ReadStringBuf(p, end, address, sizeof address);
    p = Osc_ReadStringBuf(p, end, tags, sizeof tags);
    p = Osc_ReadInt(p, end, &i);
    p = Osc_ReadInt(p, end, &f);
    p = Osc_ReadInt64(p, end, &h);
    p = Osc_ReadStringBuf(p, end, text, sizeof text);
    // Ending exactly at end shows every item was consumed, including the padding after "four".
    ASSERT_EQ(p, end);
    EXPECT_STREQ(address, "/x");
    // Unlike liblo's type query, the reader keeps the comma.
    EXPECT_STREQ(tags, ",ifhs");
    EXPECT_EQ(i, 7);
    float value;
    std::memcpy(&value, &f, 4);
    EXPECT_EQ(value, -1.5f);
    EXPECT_EQ(h, 0x1122334455667788ull);
    EXPECT_STREQ(text, "four");
}

// A bundle made with the writers is byte for byte liblo's, time tag 1 (immediately).
TEST(OscCodec, BundleMatchesLiblo)
{
    lo_timetag now = LO_TT_IMMEDIATE;
    lo_bundle bundle = lo_bundle_new(now);
    lo_message m = lo_message_new();
    lo_message_add_float(m, 0.5f);
    lo_bundle_add_message(bundle, "/a", m);
    size_t size = lo_bundle_length(bundle);
    BYTES expected(size);
    lo_bundle_serialise(bundle, expected.data(), &size);
    lo_bundle_free_recursive(bundle);

    u8 buffer[64];
    u8* end = buffer + sizeof buffer;
    u8* p = Osc_WriteString(buffer, end, "#bundle");
    // The time tag as two words, 0 seconds and fraction 1.
    p = Osc_WriteInt(p, end, 0);
    p = Osc_WriteInt(p, end, 1);
    // The element size comes before the message but is known only once the message is written, so
    // a zero holds its place and the spot is remembered.
    u8* sizeAt = p;
    p = Osc_WriteInt(p, end, 0);
    u8* message = p;
    p = Osc_WriteFloat(Osc_WriteString(Osc_WriteString(p, end, "/a"), end, ",f"), end, 0.5f);
    ASSERT_NE(p, nullptr);
    // Patches the size: "/a" 4 + ",f" 4 + float 4 = 12 bytes.
    Osc_WriteInt(sizeAt, end, u32(p - message));
    EXPECT_EQ(BYTES(buffer, p), expected);
    // Checks the header bytes themselves: "#bundle" and its zero pad, then 0 and 1 as the time
    // tag.
    EXPECT_EQ(BYTES(buffer, buffer + 16), Hex({0x23, 0x62, 0x75, 0x6E, 0x64, 0x6C, 0x65, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}
