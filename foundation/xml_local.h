// Helpers shared by the XML modules (not part of their surface).
#pragma once

#include "foundation/xml.h"

// The same from n characters of name and v of value (neither holds a zero).
XML_ATTRIBUTE* Xml_NewAttributeN(XML_DOCUMENT* document, const char* name, u32 n, const char* value, u32 v);
// Xml_NewTag from the n characters of name (no zero among them).
XML_TAG* Xml_NewTagN(XML_DOCUMENT* document, const char* name, u32 n, XML_TAG* parent);

// Room for one tag or attribute of size bytes from the document's arena, or
// a tracked heap block of its own when document is null or the object is
// large. Null when memory runs out.
void* XmlArena_Alloc(XML_DOCUMENT* document, size_t size);
// Gives an object of XmlArena_Alloc back (to its arena's free list, or to the
// heap); nothing for null.
void XmlArena_Free(void* p);
// Frees the document's arena as a whole: its objects must be gone.
void XmlArena_Release(XML_DOCUMENT* document);
