// Helpers shared by the XML modules (not part of their surface).
#pragma once

#include "foundation/xml.h"

// Makes an attribute that is in no list yet, its name and value copied into
// its own block. Null when memory runs out.
XML_ATTRIBUTE* Xml_NewAttribute(const string* name, const string* value);
