// Fixed-width integer names and four-character codes used across the system.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t i8;
typedef std::uint8_t u8;
typedef std::int16_t i16;
typedef std::uint16_t u16;
typedef std::int32_t i32;
typedef std::uint32_t u32;
typedef std::int64_t i64;
typedef std::uint64_t u64;

// A four-character code: the first character lands in the most significant byte,
// so FOURCC("_WND") == '_WND' as a multi-character literal would read.
constexpr u32 FOURCC(const char (&c)[5])
{
    return (u32(u8(c[0])) << 24) | (u32(u8(c[1])) << 16) | (u32(u8(c[2])) << 8) | u32(u8(c[3]));
}

// ---- Process-wide globals ----------------------------------------------------------------

// Creates (create != 0) or frees (create == 0) the globals of the foundation
// library: the XML reader's shared buffers and the last-error text. Sys_Init
// creates them; the first creation also has them freed at exit. Each is
// created on first use as well, so tools and tests that never call Sys_Init
// work the same, and a message reported after the freeing is still kept.
// Creating what exists or freeing what is gone does nothing.
void Base_InitGlobals(int create);
