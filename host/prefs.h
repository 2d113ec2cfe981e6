// The application's stored preferences: one typed file per program (raw byte
// values of an exact size, and texts), replaced atomically on every write.
// Keys and texts are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

class string;

// ---- Where the file lives -----------------------------------------------------------

// The preferences file of the program named fileName (for example
// "tavik-editor"): $XDG_CONFIG_HOME/tavik/<fileName>.prefs, with
// $XDG_CONFIG_HOME defaulting to ~/.config. False when no home is known.
bool Prefs_UseConfigFolder(const char* fileName);
// Keeps the file in the given folder instead (headless runs and tests use a
// temporary folder). The folder is created when missing.
void Prefs_UseFolder(const char* folder, const char* fileName);
// Keeps the file in a new temporary folder (headless runs); false when none
// could be made. Prefs_RemoveTemporaryFolder removes it with its files.
bool Prefs_UseTemporaryFolder(const char* fileName);
void Prefs_RemoveTemporaryFolder();
// The file in use, "" before either call.
const char* Prefs_GetPath();

// A file larger than this is never read: it is damaged, or not ours.
constexpr long long PREFS_MAX_FILE_BYTES = 16LL << 20;

// Run at start, before anything is written: a file that cannot be read whole
// is kept as "<file>.bad" and a line says so. A file over
// PREFS_MAX_FILE_BYTES is moved there unread and the defaults are used;
// otherwise the file stays and what could be read of it is used. True when
// the file was whole (or there is none).
bool Prefs_KeepIfDamaged();
// The same for a value that its reader found damaged although the file read
// whole: the file is kept as "<file>.bad" with the reason in the line.
void Prefs_KeepAsBad(const char* why);

// ---- The stored values -------------------------------------------------------------

// Stores the bytes as a data value; nothing for a null or empty key, null data
// or a length below 1.
void Mac_WritePrefData(const char* key, const void* data, int length);
// 1 when the value is data of exactly size bytes, copied into buffer; else 0
// and the buffer is untouched.
int Mac_ReadPrefData(const char* key, void* buffer, int size);
// Stores the string's text as a text value. False when the file could not be
// replaced (the old one stays); the reason is in the last error.
bool Mac_WritePrefString(const char* key, const string* value);
// True when the key holds a text, which is assigned to value.
bool Mac_ReadPrefString(const char* key, string* value);
// Removes every key of the application's preferences (the preferences store).
void Mac_ClearPreferences();
// Removes every stored preference of the application.
void Sys_ResetPreferences();

// ---- The file format ----------------------------------------------------------------

enum : char {
    PREF_DATA = 'D',
    PREF_TEXT = 'T',
};

struct PREF_ENTRY {
    std::string key;
    char type; // PREF_DATA or PREF_TEXT
    std::string value;
};

// Reads a preferences file. Lines that cannot be read are skipped and make the
// result false (the entries read are kept), as does a last line without its
// line feed (a cut file).
bool Prefs_Parse(const char* bytes, size_t n, std::vector<PREF_ENTRY>* entries);
// Writes the entries in the format Prefs_Parse reads.
std::string Prefs_Format(const std::vector<PREF_ENTRY>& entries);
// True for a key the file can hold: 1-255 bytes, none a control character or
// a blank.
bool Prefs_IsValidKey(const char* key);
