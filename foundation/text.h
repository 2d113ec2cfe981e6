// Scanning numbers, addresses and tokens out of C strings, C-string helpers,
// natural-order comparison, paths, UTF-8 counting and number formatting.
//
// The scanners share one pattern: they take a position, store a clamped value
// through an optional out pointer (or the default when no number is there) and
// return the position after what they consumed, with one closing double quote
// and the blanks and tabs behind it already skipped, so calls chain along a
// text. Nothing here depends on the process locale.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "foundation/base.h"
#include "foundation/str.h"

// Number scanners.
const char* Str_ParseInt(const char* p, i32* out, i32 min, i32 max, i32 def);
i32 Str_ToInt(const char* p, i32 min, i32 max, i32 def);
const char* Str_ParseUInt(const char* p, u32* out, u32 min, u32 max, u32 def);
const char* Str_ParseFloat(const char* p, float* out, float min, float max, float def);
const char* Str_ParseNumber(const char* p, i32* intOut, float* floatOut, i32* isFloat, float min, float max, float def);
const char* Str_ParseIntList(const char* p, i32* array, i32* count, i32 maxCount, i32 min, i32 max, i32 def);
const char* Str_ParseUIntList(const char* p, u32* array, i32* count, i32 maxCount, u32 min, u32 max, u32 def);
const char* Str_ParseFloatList(const char* p, float* array, i32* count, i32 maxCount, float min, float max, float def);
const char* Str_ParseIp(const char* p, u32* out);
const char* Str_ParseMac(const char* p, u32* high, u16* low);

// Tokens and separators.
const char* Str_ReadToken(const char* p, char* buffer, i32 size, const char* delimiters);
const char* Str_SkipSeparators(const char* p); // blanks, tabs and commas
const char* Str_SkipBlanks(const char* p);     // blanks and tabs
const char* Str_FindLineEnd(const char* p);
const char* Str_NextLine(const char* p);

// Character classes (ASCII only).
bool Str_IsDigit(int c);
bool Str_IsHexDigit(int c);
i32 Str_HexValue(int c);
bool Str_IsAlpha(int c);
int Str_ToUpper(int c);

// C-string helpers; null pointers are tolerated where noted.
i32 Str_Length(const char* s);                         // 0 for null
char* Str_Copy(char* dst, const char* src);            // nothing when either is null
char* Str_Concat(char* dst, const char* src);          // nothing when either is null
char* Str_CopyN(char* dst, const char* src, i32 n);    // strncpy; nothing when n < 1
i32 Str_Compare(const char* a, const char* b);         // 0 when either is null
i32 Str_CompareN(const char* a, const char* b, i32 n); // 0 when either is null or n < 1
i32 Str_CompareNoCase(const char* a, const char* b);
i32 Str_CompareNoCaseN(const char* a, const char* b, i32 n);
i32 Str_CompareNatural(const char* a, const char* b);
i32 Str_FindChar(const char* s, int c); // -1 when none or null
i32 Str_Find(const char* s, const char* sought, i32 start);
char* Str_TrimRight(char* s);
u32 Str_Sum(const char* s);
i32 Sys_Strlen(const char* s);
char* Sys_Strcpy(char* dst, const char* src);
u64 Sys_ReadBE64(const void* bytes);

// Rewriting into an output buffer of size bytes (at most size - 1 characters
// and the terminator). Both return the number of characters written.
i32 Str_ReplaceWord(char* out, const char* text, const char* word, const char* replacement, i32 size);
i32 Str_Splice(char* out, const char* text, const char* replacement, i32 position, i32 count, i32 size);

// Formatting into caller buffers that must be large enough.
i32 Str_Printf(char* buffer, const char* format, ...) TAVIK_PRINTF(2, 3);
// vsnprintf with the "C" locale's numbers, whatever the process locale is.
i32 Str_FormatV(char* buffer, size_t size, const char* format, va_list args);
char* Str_FormatInt(char* buffer, i32 n);     // returns the buffer
char* Str_FormatIntEnd(char* buffer, i32 n);  // returns the terminator
char* Str_FormatFloat(char* buffer, float f); // "%f"
char* Str_FormatIp(char* buffer, u32 ip);
char* Str_FormatMac(char* buffer, u32 high, u32 low);

// Paths on C strings; separators are '/', ':' and '\\'.
void Path_SplitNameExt(const char* path, char* name, char* extension);
char* Path_ReplaceExtension(char* path, const char* extension);
i32 Path_GetFolder(const char* path, string* out);
const char* Path_GetFileName(const char* path);

// UTF-8 (one- to three-byte forms). byteCount < 0 reads up to the terminator.
i32 Utf8_Length(const char* s, i32 byteCount);
u32 Utf8_CharAt(const char* s, i32 index, i32 byteCount);
