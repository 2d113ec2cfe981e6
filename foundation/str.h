// Counted strings with a capacity. Every kind shares one record layout and one
// rule: text that does not fit is cut silently at the capacity.
//
//   string      the base; no buffer of its own
//   mstring     a fixed buffer owned by someone else
//   cstring<N>  an mstring over its own inline array of N bytes
//   dstring     a heap buffer that grows and shrinks (Sys_Malloc / Sys_Free)
//
// Invariants after every write: at most capacity - 1 characters are stored,
// text[length] is 0 and so is every byte from length to the end of the 4-byte
// word that holds it (the zero fill). Copies between strings rely on the zero
// fill and move whole 4-byte words.
//
// Every member returns the new length unless its comment says otherwise, and a
// string without buffer (text null) ignores every write.
#pragma once

#include <cstdarg>

#include "foundation/base.h"

#if defined(__GNUC__)
#define TAVIK_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define TAVIK_PRINTF(fmt, args)
#endif

class string {
public:
    char* text;   // null: no buffer, every write does nothing
    u32 capacity; // bytes of the buffer including the terminator; a multiple of 4
    u32 length;   // characters before the terminator

    string();
    string(const string&) = delete;
    string& operator=(const string&) = delete;
    virtual ~string();

    // Growth. The fixed kinds do nothing; dstring reallocates.
    virtual bool CanGrow() const;
    virtual i32 Compact();
    virtual i32 Reserve(u32 size, bool keep);

    // Pointing at existing buffers.
    i32 AttachText(char* buffer, i32 length);                 // inline name area, already zero-filled
    i32 AttachBuffer(char* buffer, i32 capacity, i32 length); // writes the zero fill

    // Assigning (the previous text is replaced).
    i32 Assign(const char* s);
    i32 AssignN(const char* s, i32 n);
    i32 AssignString(const string* s);
    i32 AssignStringN(const string* s, i32 n);
    i32 AssignMid(const string* s, i32 position, i32 count);
    i32 SetLength(i32 n);
    i32 Clear();
    i32 Format(const char* format, ...) TAVIK_PRINTF(2, 3);
    i32 FormatV(const char* format, va_list args);
    i32 FormatFloat(float f);
    i32 FormatIp(u32 ip);
    i32 FormatMac(u32 high, u32 low);
    i32 FormatByteSize(i32 count, const char* suffix);
    i32 AssignReplaceWord(const char* text, const char* word, const char* replacement);
    i32 AssignSplice(const char* text, const char* replacement, i32 position, i32 count);
    // Returns the '.' in s where the copy stopped, null when there is none.
    const char* AssignWithoutExtension(const char* s);

    // Appending.
    i32 AppendChar(char c);
    i32 Append(const char* s);
    i32 AppendBytes(const void* bytes, i32 n);
    i32 AppendN(const char* s, i32 n);
    i32 AppendString(const string* s);
    i32 AppendStringN(const string* s, i32 n);
    i32 AppendEscaped(const char* s, const char* escapeSet);
    i32 AppendEscapedString(const string* s, const char* escapeSet);
    i32 AppendFormat(const char* format, ...) TAVIK_PRINTF(2, 3);
    i32 AppendFormatV(const char* format, va_list args);
    i32 AppendFloat(float f);
    i32 AppendFloatList(const float* floats, i32 n);
    i32 AppendIp(u32 ip);
    i32 AppendMac(u32 high, u32 low);

    // Editing in place.
    i32 Insert(i32 position, const char* s, i32 n); // n < 0: the whole C string
    i32 Delete(i32 position, i32 count);
    char PopChar(); // returns the removed character, 0 when empty
    i32 TrimRight();
    // Returns the position in source after the token and the blanks behind it.
    const char* ReadToken(const char* source, const char* delimiters, bool escapes);
    i32 ReplaceExtension(const char* extension);
    i32 SetExtension(const string* extension);
    i32 IncrementNumber(bool blank);

    // Reading (no change to the string).
    i32 Compare(const char* s) const;
    i32 CompareString(const string* s) const;
    i32 CompareNoCase(const char* s) const;
    i32 CompareNoCaseString(const string* s) const;
    i32 FindChar(char c, i32 start) const;
    i32 FindLastChar(char c, i32 from) const;
    i32 FindAnyChar(const char* set) const;
    i32 Find(const char* s, i32 start) const;
    const char* GetFileName(string* out) const; // pointer into text; also assigned to out when given
    i32 GetFolder(string* out) const;           // returns the folder's length
    void SplitNameExt(string* name, string* extension) const;

    // Number scanning over a string's text (a null string reads as no text).
    static i32 ParseInt(const string* s, i32* out, i32 min, i32 max, i32 def);
    static float ParseFloat(const string* s, float* out, float min, float max, float def);

protected:
    void ZeroFill();
};

class mstring : public string {
public:
    mstring();
    mstring(char* buffer, i32 size);
    bool CanGrow() const override;
    i32 Compact() override;
    i32 Reserve(u32 size, bool keep) override;
    i32 Attach(char* buffer, i32 size, i32 length); // takes over existing text, buffer untouched
};

template <int N>
class cstring : public mstring {
    static_assert(N >= 4, "a cstring needs room for one word");

public:
    char buffer[N];

    cstring() : mstring(buffer, N) {}
    cstring(const cstring& o) : mstring(buffer, N) { AssignString(&o); }
    cstring& operator=(const cstring& o)
    {
        AssignString(&o);
        return *this;
    }
};

class dstring : public string {
public:
    u32 growStep; // the smallest buffer and the unit of growth
    char* heap;   // owned buffer (text points to the same one)

    dstring();                  // 256 bytes, growth step 256
    explicit dstring(u32 size); // size rounded up to a multiple of 4 (0 gives 4), also the step
    dstring(const dstring& o);
    dstring& operator=(const dstring& o);
    ~dstring() override;

    static dstring dstringWithSize(u32 size) { return dstring(size); }

    // Allocates the rounded size and makes it the buffer and step; does not free an earlier buffer.
    i32 Allocate(u32 size);

    bool CanGrow() const override;
    i32 Compact() override;
    i32 Reserve(u32 size, bool keep) override;
};
