// Editing in place: insert, delete, trim, extensions and trailing numbers.
#include <cstring>

#include "foundation/str.h"
#include "foundation/str_local.h"
#include "foundation/text.h"

i32 string::Insert(i32 position, const char* s, i32 n)
{
    if (!Str_CanWrite(this) || !s) return i32(length);
    // Never read past the source's terminator, whatever n says.
    u32 count = Str_ClampSize(n < 0 ? std::strlen(s) : strnlen(s, size_t(n)));
    i64 p = position;
    if (p < 0) {
        // The first -p characters of the source fall before index 0.
        if (-p >= i64(count)) return i32(length);
        s += -p;
        count -= u32(-p);
        p = 0;
    }
    STR_SOURCE src(this, s, count);
    if (!src.p) return i32(length);
    Reserve(Str_ClampSize(size_t(length) + count), true);
    // A position past the end appends, so the room is what follows the text.
    // (Counting it from the position would drop characters even from a
    // string that has just grown for them.)
    u32 room = Str_Room(this, length);
    if (count > room) count = room;
    if (count == 0) return i32(length);
    if (u64(p) >= length)
        std::memcpy(text + length, src.p, count);
    else {
        std::memmove(text + p + count, text + p, length - u32(p));
        std::memcpy(text + p, src.p, count);
    }
    length += count;
    Str_ZeroFill(this);
    return i32(length);
}

i32 string::Delete(i32 position, i32 count)
{
    if (!Str_CanWrite(this)) return i32(length);
    i64 p = position, n = count;
    if (p < 0) {
        n = p + n;
        p = 0;
    }
    if (n > i64(length) - p) n = i64(length) - p;
    if (n <= 0) return i32(length);
    if (p + n >= i64(length)) {
        length = u32(p);
        Str_ZeroFill(this);
        return i32(p);
    }
    std::memmove(text + p, text + p + n, size_t(i64(length) - p - n));
    length -= u32(n);
    Str_ZeroFill(this);
    return Compact();
}

char string::PopChar()
{
    if (!Str_CanWrite(this) || length == 0) return 0;
    char c = text[--length];
    Str_ZeroFill(this);
    Compact();
    return c;
}

i32 string::TrimRight()
{
    if (!Str_CanWrite(this)) return i32(length);
    while (length > 0 && text[length - 1] == ' ') length--;
    Str_ZeroFill(this);
    return Compact();
}

// Index of the extension's '.', or -1: scanning back, the first '.' or
// separator decides.
static i32 String_ExtensionDot(const string* s)
{
    for (i32 i = i32(s->length) - 1; i >= 0; i--) {
        char c = s->text[i];
        if (c == '.') return i;
        if (Str_IsSeparatorChar(c)) return -1;
    }
    return -1;
}

i32 string::ReplaceExtension(const char* extension)
{
    if (!Str_CanWrite(this)) return i32(length);
    u32 n = extension ? Str_ClampSize(std::strlen(extension)) : 0;
    STR_SOURCE src(this, extension, n); // cutting may overwrite a source inside this text
    i32 dot = String_ExtensionDot(this);
    if (dot >= 0) {
        length = u32(dot);
        Str_ZeroFill(this);
    }
    if (!extension || !src.p) return i32(length);
    Reserve(Str_ClampSize(size_t(length) + n + 1), true);
    for (u32 i = 0; i < n && length < capacity - 1; i++) text[length++] = src.p[i];
    Str_ZeroFill(this);
    return i32(length);
}

i32 string::SetExtension(const string* extension)
{
    if (!Str_CanWrite(this)) return i32(length);
    i32 dot = String_ExtensionDot(this);
    if (dot >= 0) SetLength(dot);
    return AppendString(extension);
}

i32 string::IncrementNumber(bool blank)
{
    if (!Str_CanWrite(this)) return i32(length);
    u32 digits = 0;
    while (digits < length && Str_IsDigit(text[length - 1 - digits])) digits++;
    u32 start = length - digits;
    // The number is counted up in its digits, not as a 32-bit value: a suffix
    // past 2147483647 would turn negative ("A-2147483648", which names read
    // back as another name) and a longer run would wrap to a smaller number.
    dstring number(digits + 3);
    if (digits == 0)
        number.Assign(blank ? " 2" : "2");
    else {
        u32 lead = start; // leading zeros are dropped: "x009" becomes "x10"
        while (lead + 1 < length && text[lead] == '0') lead++;
        number.AssignN(text + lead, i32(length - lead));
        i32 i = i32(number.length) - 1;
        while (i >= 0 && number.text[i] == '9') number.text[i--] = '0';
        if (i >= 0)
            number.text[i]++;
        else
            number.Insert(0, "1", 1);
    }
    i64 at = start;
    if (i64(start) + digits + 1 > i64(capacity)) at = i64(capacity) - (digits + 1);
    // A full fixed string would cut the new number ("abcdef9" would become
    // "abcdef1"): it gives up characters before the number instead, so the
    // number stays whole and really grows.
    i64 numberLength = i64(number.length);
    if (!CanGrow() && at + numberLength > i64(capacity) - 1) at = i64(capacity) - 1 - numberLength;
    if (at < 0) at = 0;
    Delete(i32(at), i32(i64(length) - at + 1));
    return Insert(i32(at), number.text, -1);
}
