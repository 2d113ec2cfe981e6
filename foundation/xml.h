// The system's small XML dialect: a tree of tags with name-sorted attributes,
// an event-driven reader and a writer.
//
// The dialect has tags, attributes, one text content per tag, double or single
// quotes and backslash escapes inside quotes; no entities, comments,
// declarations or CDATA. Readers act on a tag while the parse runs (through the
// callback) and consume the attributes they use: every Xml_TakeAttr* getter
// deletes the attribute it reads, so whatever is left on a tag was not used.
//
// Memory: every tag and every attribute is one block that holds its record and
// its texts inline, carved from its document's arena: chunks of the tracked
// allocator (tag 0), freed as a whole with the document. Room given back by a
// deleted tag or attribute is reused by the next of its size. Deleting a tag
// deletes its subtree and its attributes and unlinks it; deep trees are
// deleted and written without recursion.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"

struct XML_TAG;
struct XML_ATTRIBUTE;
struct XML_ARENA;

// Tags under one parent: the children of a tag, or the top level of a document.
struct XML_TAG_LIST : list<XML_TAG_LIST, XML_TAG> {};

// A tag's attributes, kept in ascending strcmp order of their names; a name
// occurs at most once.
struct XML_ATTRIBUTE_LIST : bs_list<XML_ATTRIBUTE_LIST, XML_ATTRIBUTE> {};

// The top-level tags of a parse and the escape flag. Callers keep it on the
// stack and delete its tags when done (whatever is left goes with it).
struct XML_DOCUMENT : XML_TAG_LIST {
    u8 escapes = 1;             // 1: a backslash inside a quoted token makes the next character literal
    XML_ARENA* arena = nullptr; // the memory of its tags and attributes, made on first use

    XML_DOCUMENT() = default;
    XML_DOCUMENT(const XML_DOCUMENT&) = delete;
    XML_DOCUMENT& operator=(const XML_DOCUMENT&) = delete;
    ~XML_DOCUMENT();
};

// One element. The mstring part is the name (stored inline after the record);
// the XML_TAG_LIST part holds the children; the element part links the tag
// among its siblings (owner: the parent tag, or the document at the top level).
struct XML_TAG : mstring, XML_TAG_LIST, element<XML_TAG_LIST, XML_TAG> {
    XML_DOCUMENT* document = nullptr;
    XML_ATTRIBUTE_LIST attributes;
    // The text right after the opening tag (at most 255 characters). Points into
    // the parser's shared buffer: valid only during the callback with event 1.
    const char* content = nullptr;

    XML_TAG() = default;
    // Deletes the children and the attributes, then unlinks the tag.
    ~XML_TAG() override;
    // Tags come from Xml_NewTag (a block sized for the name, from the
    // document's arena), never from a plain new. Tags of a document must go
    // before the document does.
    static void* operator new(size_t) = delete;
    static void* operator new(size_t, void* block) noexcept { return block; }
    static void operator delete(void* p);

    // The parent tag; null at the top level and for an unlinked tag.
    XML_TAG* Parent() const;
};

// One attribute: the name is the bs_string part, the value follows it. Both
// texts are stored inline in the attribute's block, from the arena of its
// tag's document. Deleting an attribute takes it out of its list.
struct XML_ATTRIBUTE : bs_string<XML_ATTRIBUTE_LIST, XML_ATTRIBUTE> {
    mstring value;

    static void* operator new(size_t) = delete;
    static void* operator new(size_t, void* block) noexcept { return block; }
    static void operator delete(void* p);
};

// Parse events handed to the callback.
enum : i32 {
    XML_EVENT_OPEN = 1,  // opened with '>', its content read
    XML_EVENT_CLOSE = 2, // closed by its closing tag
    XML_EVENT_EMPTY = 3, // written as an empty-element tag (no event 1 before it)
};

// Called for every event; the result is ignored. On events 2 and 3 the
// callback may delete the tag it gets; on event 1 it must not. It must not
// start another Xml_Parse (the parser's buffers are shared).
typedef int (*XML_CALLBACK)(XML_TAG* tag, void* context, i32 event);

// Parses text into document (tags are appended to what it holds already) and
// calls callback as tags open and close. Returns 1 on success, also when the
// text ends with tags still open; 0 for a null text or an error, with the
// reason in the last error ("XML Parse Error : Invalid TAG", "XML Parse Error
// : Duplicate ATTRIBUTE"). Tags built before an error stay in the document.
// Names and contents longer than 255 characters are cut; values are not.
int Xml_Parse(XML_DOCUMENT* document, const char* text, XML_CALLBACK callback, void* context);
// Sets the escape flag. Xml_Parse sets it to 1 when it starts; a callback may
// clear it for the rest of the parse.
void Xml_SetEscapes(XML_DOCUMENT* document, int flag);

// Creates a tag named name, appended as the last child of parent or, when
// parent is null, as the last top-level tag of document. Null for a null or
// empty name or when memory runs out.
XML_TAG* Xml_NewTag(XML_DOCUMENT* document, const string* name, XML_TAG* parent);

// Consuming getters. Each looks the attribute up by its exact name in
// attributes (a tag's list); when found it reads the value and deletes the
// attribute.
//
// out null: returns the value and keeps the attribute. Otherwise assigns the
// value to out, deletes the attribute and returns out. Null when not found.
string* Xml_TakeAttrString(XML_ATTRIBUTE_LIST* attributes, const string* name, string* out);
// A dotted IPv4 address into out; not found: out = def, false.
bool Xml_TakeAttrIp(XML_ATTRIBUTE_LIST* attributes, const string* name, u32* out, u32 def);
// Up to count comma-separated integers clamped to [min, max] into array,
// stopping at the first item that is no number (its slot gets def); true even
// for an empty value. Not found: array[0] = def, false.
bool Xml_TakeAttrInts(XML_ATTRIBUTE_LIST* attributes, const string* name, i32* array, i32 min, i32 max, i32 def,
                      i32 count);
bool Xml_TakeAttrUInts(XML_ATTRIBUTE_LIST* attributes, const string* name, u32* array, u32 min, u32 max, u32 def,
                       i32 count);
// A comma-separated list of at most maxCount integers (Str_ParseIntList); the
// number read goes to count. Not found: count = 0, false.
bool Xml_TakeAttrIntList(XML_ATTRIBUTE_LIST* attributes, const string* name, i32* array, i32* count, i32 maxCount,
                         i32 min, i32 max, i32 def);
// At most count comma-separated floats (Str_ParseFloatList). Not found:
// array[0] = def, false.
bool Xml_TakeAttrFloats(XML_ATTRIBUTE_LIST* attributes, const string* name, float* array, i32 count, float min,
                        float max, float def);

// Flags of Xml_WriteTag.
enum : u32 {
    XML_WRITE_OPEN = 1,  // '<', the name and every attribute as name="value"
    XML_WRITE_CLOSE = 2, // with OPEN: end the tag with "/>"; alone: "</name>"
};

// Appends one tag line to out: with XML_WRITE_OPEN the name and the attributes
// in list order, then ">\n" or, with XML_WRITE_CLOSE too, "/>\n"; with
// XML_WRITE_CLOSE alone "</name>\n"; nothing without either. Values are
// written as stored (no escaping).
void Xml_WriteTag(const XML_TAG* tag, string* out, u32 flags);
// True when n more characters fit in out, after growing a growing string to
// at least twice its length, so that a writer appending a large text piece by
// piece pays a few copies of it rather than one per growth step.
bool Xml_MakeRoom(string* out, size_t n);
// Appends the tag and its subtree: a childless tag as an empty-element tag,
// otherwise its opening line, its children and its closing line.
void Xml_WriteTree(const XML_TAG* tag, string* out);
// Xml_WriteTree for every top-level tag in order; returns 1.
int Xml_Write(const XML_DOCUMENT* document, string* out);

// Creates or frees the reader's shared buffers (part of Base_InitGlobals).
void Xml_InitBuffers(int create);
