// Base64 text (RFC 4648 alphabet).
#pragma once

#include "foundation/base.h"

// Decodes Base64 text (characters outside the alphabet are skipped, a '='
// ends the data) into a block from Sys_Malloc that the caller frees with
// Sys_Free; *size = the decoded byte count (0 for text that is not Base64).
// False only when no block could be allocated (outputs then 0 / null).
bool Mac_Base64Decode(const char* text, u8** data, u32* size);

class string;

// Appends the Base64 text of the n bytes to out, broken into lines of 64
// characters separated by CR LF. False when out is null or could not take the
// whole text (out then keeps its old text).
bool Mac_Base64Encode(string* out, const void* bytes, u32 n);
