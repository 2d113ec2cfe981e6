// Open Sound Control 1.0 items at the byte level: every item 4-byte aligned,
// every number big-endian. Free functions over caller buffers; nothing
// allocates.
//
// Every reader and writer takes the item's position and the end of the buffer
// and returns the position just behind the item (after its padding), so calls
// chain. An item that would run past the end is neither read nor written: the
// result is null, and a null position gives null, so a chain of calls needs
// one check at its end.
//
//   int32  i   4 bytes                 string  s   text, NUL, zeros to a multiple of 4
//   float  f   IEEE 754 bit pattern    blob    b   int32 n, n bytes, zeros to a multiple of 4
//   int64  h   high word, low word
//
// A message is its address string, its type-tag string (",iss") and the
// arguments; a bundle is "#bundle", an 8-byte time tag and elements, each an
// int32 size followed by one message.
#pragma once

#include "foundation/base.h"

class string;

// A bounded output buffer: the appenders never write past base + capacity.
struct OSC_WRITER {
    u8* base;     // start of the buffer (4-byte aligned)
    u8* cursor;   // next byte to write; 4-byte aligned between operations
    u32 capacity; // bytes in the buffer
};

// ---- Readers -----------------------------------------------------------------------

// The int32 at p into *out (unsigned or signed).
const u8* Osc_ReadInt(const u8* p, const u8* end, u32* out);
const u8* Osc_ReadInt(const u8* p, const u8* end, i32* out);
// (first word << 32) | second word into *out.
const u8* Osc_ReadInt64(const u8* p, const u8* end, u64* out);
// Behind the string at p: steps over 4-byte words and stops behind the first
// whose fourth byte is zero; null when no such word lies before end.
const u8* Osc_SkipString(const u8* p, const u8* end);
// Copies the text up to its NUL, at most size - 1 characters, into buffer and
// terminates it (when buffer is given and size >= 1; a string that runs past
// end gives the empty text); then skips the string as Osc_SkipString does.
const u8* Osc_ReadStringBuf(const u8* p, const u8* end, char* buffer, u32 size);
// Assigns the text up to its NUL to out (when given; the string cuts it at its
// capacity; a string that runs past end clears out), then skips it.
const u8* Osc_ReadString(const u8* p, const u8* end, string* out);
// Reads the count n and copies min(n, size) of the n bytes behind it into
// buffer (when given); returns p + 4 + 4 * ((n + 3) / 4), or end for a blob
// whose n bytes reach the end without all of their padding.
const u8* Osc_ReadBlob(const u8* p, const u8* end, u8* buffer, u32 size);

// ---- Writers -----------------------------------------------------------------------

u8* Osc_WriteInt(u8* p, const u8* end, u32 value);
// The float's bit pattern as an int32.
u8* Osc_WriteFloat(u8* p, const u8* end, float value);
// The text, its NUL and zeros up to the next multiple of 4 from p (1 to 4
// bytes after the text; the empty text writes 4 zero bytes). A null text
// writes the empty text.
u8* Osc_WriteString(u8* p, const u8* end, const char* text);
// n as int32, the n bytes, then zeros to the next multiple of 4. The bytes
// may already lie behind the count (a blob gathered in place).
u8* Osc_WriteBlob(u8* p, const u8* end, const void* bytes, u32 n);

// ---- Appenders ---------------------------------------------------------------------

// Copies (length + 4) / 4 whole words of the string's buffer (its text, NUL
// and zero fill) to the cursor and advances it. 1, or 0 and nothing written
// when they do not fit.
int Osc_AppendString(OSC_WRITER* writer, const string* s);
// Bounded: writes as much of the text as fits in whole words before the end,
// always followed by its NUL and zeros to a multiple of 4, and advances the
// cursor. 1, or 0 and nothing written when not even 4 bytes are left.
int Osc_AppendCString(OSC_WRITER* writer, const char* text);
// The high word, then the low word. 1, or 0 and nothing written when they do
// not fit.
int Osc_AppendInt64(OSC_WRITER* writer, u64 value);
