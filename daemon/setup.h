// The daemon's saved port connections: the preference "Setup", one tag line
// per sticky binding ("<MIDITARGET type=... local=... host=... remote=.../>"
// or KBMOUSETARGET). The text helpers here know nothing of the hub; the hub's
// side (restoring a binding, collecting them for the save) is below them.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct DAEMON;
struct SHAREDPORT;
struct XML_TAG;

constexpr u32 SETUP_MAX_PORTS = 256; // per list, as the hub keeps them

// One line of the text, as read.
struct SETUP_TARGET {
    u32 kind = 0;      // 0 MIDI, 1 keyboard/mouse
    u32 direction = 0; // 0 a local input sent to the peer, 1 a local output fed by it
    cstring<256> local, host, remote;
    cstring<128> address; // keyboard/mouse: the peer's IPv4 address or USB device; empty in older files
    cstring<16> type;     // the type as written when a whole number (direction is it clamped), else empty
};

// Appends one line; the names are written with '"' and '\' escaped, so
// whatever they hold (a peer's name comes from the device) reads back
// unchanged and cannot end the value early. The address is written only
// when given.
void Setup_AppendTarget(string* text, u32 kind, u32 direction, const char* local, const char* host, const char* remote,
                        const char* address = nullptr);
// Reads a parsed tag into target (its attributes are taken); false for a tag
// that is neither MIDITARGET nor KBMOUSETARGET. Missing attributes read as
// empty names and type 0; type is clamped to 0..1.
bool Setup_TakeTarget(XML_TAG* tag, SETUP_TARGET* target);
// Parses the text (backslash escapes on) and calls apply once per target in
// text order. 1, or 0 after a parse error (the lines before it were applied;
// the reason is in the last error).
int Setup_Parse(const char* text, void (*apply)(const SETUP_TARGET* target, void* context), void* context);

// True when the text is exactly what the writer makes of the lines it holds,
// a type taken as the nearest of 0 and 1 counted as written: false for a
// parse error, a cut line, junk between the lines or a value the reader does
// not take.
bool Setup_IsWhole(const char* text);

// ---- The hub's side ------------------------------------------------------------------------

// The tag callback of the restore: restores one binding on the hub given as
// context. Each tag once (its opening or its empty form).
int DaemonApp_ReadTarget(XML_TAG* tag, void* context, i32 event);
// Restores one target on the hub, under the list's mutex: the named port (made
// when missing and remote is not empty) gets the binding as a sticky one.
void Setup_RestoreTarget(DAEMON* hub, const SETUP_TARGET* target);
// The address a keyboard/mouse output's binding keeps, from its "address"
// value: a dotted IPv4 address, else a USB device; none when empty.
void Setup_RestoreAddress(SHAREDPORT* port, const char* address);
// That address as saved: empty for other ports and for none.
void Setup_AddressOf(const SHAREDPORT* port, string* address);
// Restores every line of the text on the hub. As Setup_Parse.
int Setup_Restore(DAEMON* hub, const char* text);
// Appends every sticky binding that has a peer name, grouped by kind and
// direction, in list order (ascending names); a keyboard/mouse output with
// the address its peer was chosen at.
void Setup_Collect(DAEMON* hub, string* text);
// Collects and writes the preference "Setup" (atomically: the old file stays
// when the new one cannot be written whole). False when it could not be
// written; then "Tavik Daemon: the connections could not be saved: <reason>"
// is logged.
bool Setup_Save(DAEMON* hub);
// Reads the preference "Setup" and restores what it can; false when there is
// none. A text that is not whole has its preferences file kept as ".bad"
// first, with a line that says so.
bool Setup_Load(DAEMON* hub);
