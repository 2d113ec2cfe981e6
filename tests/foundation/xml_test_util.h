// Small helpers shared by the XML tests.
#pragma once

#include <string>
#include <vector>

#include "foundation/str.h"
#include "foundation/xml.h"

// A name or text for the calls that take a string.
struct XmlText : cstring<512> {
    explicit XmlText(const char* s) { Assign(s); }
};

// Records every event as "<event>:<name>" (and ":<content>" for event 1).
struct XmlEventLog {
    std::vector<std::string> events;

    static int Callback(XML_TAG* tag, void* context, i32 event)
    {
        XmlEventLog* log = static_cast<XmlEventLog*>(context);
        std::string e = std::to_string(event) + ":" + tag->text;
        if (event == XML_EVENT_OPEN) e += std::string(":") + tag->content;
        log->events.push_back(e);
        return 0;
    }
};

inline std::string XmlWritten(const XML_DOCUMENT& document)
{
    dstring out(1024);
    Xml_Write(&document, &out);
    return out.text;
}
