// The window-tree XML dialect: how a window tree is stored (projects, modules),
// copied (the clipboard), edited (every undoable edit and every edit sent to a
// device) and undone.
//
// Elements: VDML (a file's root, ignored), WINDOW (one window; nested WINDOW
// elements are its children in child-list order), DELETE (the WINDOW elements
// inside name windows to destroy), COPY delta_x delta_y (paste: every WINDOW
// inside is created; the top-level ones are shifted), RENAME text (the WINDOW
// inside names the window to rename), SETID id (the WINDOW inside names the
// window to re-number). Any other element is a class-specific child of the
// current window, handed to it with MSG_XML_READ_TAG.
//
// The reader applies a text to an existing tree and, when asked, writes into an
// undo string the text that puts the tree back byte for byte: applying an edit
// and then its undo text gives the same Window_WriteXml output as before.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"
#include "foundation/xml.h"
#include "windows/window.h"

struct RESOURCE_ENTRY;
struct WINDOW_XML_INDEX;

// Writer mask (Window_WriteXml, Window_XmlWriteTag). The class attribute is
// always written.
enum : u32 {
    WINDOW_XML_TEXT = 0x2,
    WINDOW_XML_X = 0x4,
    WINDOW_XML_Y = 0x8,
    WINDOW_XML_WIDTH = 0x10,
    WINDOW_XML_HEIGHT = 0x20,
    WINDOW_XML_ID = 0x40,           // only when the id is non-zero
    WINDOW_XML_STATE = 0x80,        // the low eight bits of the flags
    WINDOW_XML_CLASS_HOOKS = 0x100, // MSG_XML_WRITE extras and MSG_XML_WRITE_TAG children
    WINDOW_XML_GROUP = 0x200,
    WINDOW_XML_FONT = 0x400,         // only when the window has a font
    WINDOW_XML_CHILDREN = 0x10000,   // the subtree, with the same mask
    WINDOW_XML_SELF_CLOSE = 0x20000, // "/>" instead of ">" (Window_XmlWriteTag only)

    WINDOW_XML_ALL = 0x10FFF,   // projects, uploads, clipboard copies
    WINDOW_XML_IDENTITY = 0x43, // class, text and id: names a window inside an edit
};

// Read flags: the flags argument of Window_ReadXml and the b argument of
// MSG_XML_READ_TAG (which also carries the parse event, 1 opened or 3 opened
// and closed at once).
enum : u32 {
    WINDOW_XML_READ_EVENT = 0x3,
    WINDOW_XML_READ_PASTE = 0x40000,     // WINDOW elements are always created; in
                                         // MSG_XML_READ_TAG: directly inside a COPY
    WINDOW_XML_READ_IN_DELETE = 0x80000, // MSG_XML_READ_TAG: inside a DELETE
};

// Paths and the reader's nesting stop here, so that every window an edit can
// reach can also be named by its undo text.
constexpr int WINDOW_XML_MAX_DEPTH = 256;

// Called per window while reading: kind 0 when a WINDOW element opens on a
// window (created or matched; it is now the current window), kind 1 just
// before a window named inside a DELETE is destroyed.
typedef void (*WINDOW_XML_CALLBACK)(WINDOW* window, void* context, int kind);

// One open WINDOW element whose window became the current window.
struct WINDOW_XML_LEVEL {
    WINDOW* window;
    WINDOW* previous; // the current window before it opened
    u8 pasted;        // created by this read's paste
};

// The state of one Window_ReadXml call (on the caller's stack).
struct WINDOW_XML_READER {
    WINDOW* readParent; // the window the text is applied to (the root when none was given)
    WINDOW* current;    // parent for the next WINDOW element; the root stands for none
    cstring<1024> renameText;
    WINDOW_XML_CALLBACK callback;
    void* context;
    i32 renameDepth;
    i32 setIdDepth;
    u32 setId;
    i32 skipDepth; // open WINDOW elements without a window; their content is passed over
    i32 deleteDepth;
    i32 copyDepth;
    u32 flags;
    i32 deltaX;
    i32 deltaY;
    WINDOW* shifted;  // the window that took the paste delta and is still open
    string* undo;     // null: no undo text
    i32 pasteNesting; // elements opened inside a COPY and not yet closed

    // Open WINDOW elements with a window, outermost first.
    i32 depth;
    WINDOW_XML_LEVEL levels[WINDOW_XML_MAX_DEPTH];
    // Pasted group g (1..255) becomes groups[g]; zeroed for every read.
    u32 groups[256];
    u32 undoStart; // where this read's inverses go in undo
    // Undo text a class writes for a pasted class-specific element.
    dstring* undoScratch;
    // Set when the read had to stop: the reason (also put in the last error).
    const char* failure;
    // Children of the parents looked below, by text and by id (made on first use).
    WINDOW_XML_INDEX* index;
    // WINDOW elements outside a DELETE that opened on no window.
    u64 missed;
};

// True while the reader creates a window for a paste (inside a COPY, or a read
// with WINDOW_XML_READ_PASTE): a class may give such a window what a file's
// window may do without, such as a name an edit can reach it by.
bool Window_XmlCreatingPasted();

// Appends the window as one WINDOW element (with its subtree when mask has
// WINDOW_XML_CHILDREN) to out, its position offset by (dx, dy) and its
// children's by nothing. 0 when the window is not live or any window was
// destroyed during the write (out then holds a partial or stale element).
int Window_WriteXml(WINDOW* window, string* out, u32 mask, int dx, int dy);

// Appends one WINDOW start tag: class always (not escaped), then the
// attributes mask selects in the order text (escaped; when given), x, y,
// width, height, id (non-zero only), state, group, font (when given), then
// one blank and the extras verbatim (WINDOW_XML_CLASS_HOOKS, when given, even
// empty), ended by ">\n" or "/>\n".
// rect is x, y, width, height (null reads as zeros). Nothing when out is null.
void Window_XmlWriteTag(string* out, const char* className, const string* text, const WINDOWRECT* rect, u32 id,
                        u32 flags, u32 group, const string* extras, const RESOURCE_ENTRY* font, u32 mask);

// Appends the start tags that lead from below top (the root when null) down to
// and including window, each naming its window by class and text (id 0) or by
// class and id, and returns how many it wrote. 0 when out or window is null,
// either is not live, or window is top. -1, with nothing written and the last
// error set, when window does not lie below top, the path would be longer
// than WINDOW_XML_MAX_DEPTH levels or a level has neither text nor id: such a
// path would name another window, or make one.
int Window_XmlWritePath(WINDOW* window, string* out, WINDOW* top);
// The number of levels Window_XmlWritePath would write, or -1 as it fails.
int Window_XmlPathDepth(WINDOW* window, WINDOW* top);

// Appends n times "</WINDOW>\n" (nothing when n < 1 or out is null).
void Window_XmlWriteCloseTags(string* out, int n);

// Appends the identity tag of a window, self-closed: class, text (escaped) and
// the id when non-zero. Undo texts name windows with it.
void Window_XmlWriteIdentity(string* out, const char* className, const string* text, u32 id);

// Applies text to the tree below parent (the root when null). callback and
// context may be null; undo, when given, receives after what it holds the
// inverse of the edits that need one (pastes, re-numbering, renaming), the
// last edit's first, so that the whole undoes in the right order. Moves,
// re-ordering, state, groups and deletions leave none: the caller writes
// those inverses with the writer before it applies them. flags: WINDOW_XML_READ_PASTE
// to create every WINDOW; (dx, dy) shifts the first positioned window.
// 1 on success. 0 for a null text or a parent that is not live, and when the
// read stopped on a parse error, an element nested deeper than
// WINDOW_XML_MAX_DEPTH, an id that would overflow or an edit whose undo text
// cannot name its window; the reason is in the last error and the tree keeps
// what was applied before (and undo its inverse).
int Window_ReadXml(WINDOW* parent, const char* text, WINDOW_XML_CALLBACK callback, void* context, string* undo,
                   u32 flags, int dx, int dy);
// Window_ReadXml without an undo text or a shift that also gives, in missed,
// how many WINDOW elements outside a DELETE opened on no window: none could be
// made or matched, or an element around them had none. Counted as the reader
// parses, so text inside values never counts.
int Window_ReadXmlCountingMissed(WINDOW* parent, const char* text, WINDOW_XML_CALLBACK callback, void* context,
                                 u32 flags, u64* missed);

// Reads one WINDOW element: matches it to a child of the current window and
// updates it, or creates a window. Returns the window, or null when there is
// none (no match inside a DELETE, the creation failed, the window vanished).
WINDOW* Window_XmlReadWindowTag(WINDOW_XML_READER* reader, XML_TAG* tag);

// The first child of parent (the root when null) that matches: the class name
// (ASCII case ignored; empty matches every class; an unknown one only plain
// windows, with the last error "Unknown Window Type"), then with an empty text
// a non-zero id equal to the child's id, with a text an equal text (and the id
// too when it is non-zero). Null when none.
WINDOW* Window_FindChildByClass(WINDOW* parent, const char* className, const string* text, u32 id);
