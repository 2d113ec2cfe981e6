// Character boundaries and byte classes of the text model. A character is a
// valid UTF-8 sequence or one byte that starts none; offsets are in bytes.
// Classification is locale-free: ASCII letters, digits, "_" and every byte
// of 0x80 and above are word bytes; case is ASCII only.
#pragma once

#include <string>
#include <string_view>

#include "foundation/base.h"

// Bytes in the character that starts at i (1 at the end or for a bad byte).
u64 Utf8Text_CharLength(std::string_view s, u64 i);
// 0 and the length are boundaries; offsets beyond the text are not.
bool Utf8Text_IsBoundary(std::string_view s, u64 offset);
// The start of the character holding the byte at offset (offset itself on a boundary).
u64 Utf8Text_Floor(std::string_view s, u64 offset);
// The end of the character holding the byte before offset (offset itself on a boundary).
u64 Utf8Text_Ceil(std::string_view s, u64 offset);
// One character back from offset (0 stays 0) / forward (the length stays).
u64 Utf8Text_Prev(std::string_view s, u64 offset);
u64 Utf8Text_Next(std::string_view s, u64 offset);
// The longest prefix of at most max bytes that ends on a boundary.
u64 Utf8Text_Cut(std::string_view s, u64 max);
// The UTF-8 bytes of a code point (below 0x110000).
std::string Utf8Text_Encode(u32 codepoint);
// The text up to its first NUL.
std::string_view Utf8Text_UpToNul(std::string_view s);

bool Utf8Text_IsWordByte(u8 b);
bool Utf8Text_IsLower(u8 b);
bool Utf8Text_IsUpper(u8 b);
// 1 blank (tab, space), 3 line break (LF, CR), 0 word, 2 other.
u32 Utf8Text_ByteClass(u8 b);
