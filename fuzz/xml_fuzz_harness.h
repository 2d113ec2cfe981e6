// One run of the XML reader over arbitrary bytes, shared by the fuzz target and
// by the test that replays the saved corpus. The callback behaves like a real
// reader (consumes attributes, deletes finished tags, switches escapes off),
// steered by the first byte, and whatever tree is left is written and read
// back.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/str.h"
#include "foundation/xml.h"

namespace xml_fuzz {

struct RUN {
    XML_DOCUMENT* document;
    u8 options;
    u32 events;
};

inline int Callback(XML_TAG* tag, void* context, i32 event)
{
    RUN* run = static_cast<RUN*>(context);
    run->events++;
    static cstring<8> names[4];
    if (!names[0].length) {
        names[0].Assign("a");
        names[1].Assign("x");
        names[2].Assign("ip");
        names[3].Assign("");
    }
    if (event == XML_EVENT_OPEN) {
        volatile size_t n = std::char_traits<char>::length(tag->content);
        (void)n;
        if ((run->options & 0x10) && run->events > 3) Xml_SetEscapes(run->document, 0);
    }
    if (run->options & 1) {
        cstring<64> out;
        Xml_TakeAttrString(&tag->attributes, &names[0], &out);
        i32 ints[4];
        Xml_TakeAttrInts(&tag->attributes, &names[1], ints, -100, 100, 7, 4);
        u32 ip;
        Xml_TakeAttrIp(&tag->attributes, &names[2], &ip, 0);
        float f[3];
        Xml_TakeAttrFloats(&tag->attributes, &names[3], f, 3, -1.0f, 1.0f, 0.5f);
    }
    if (event != XML_EVENT_OPEN && (run->options & 2) && (run->events % 3) == 0) delete tag;
    return 0;
}

inline void Run(const u8* data, size_t size)
{
    u8 options = size ? data[0] : 0;
    std::string text(reinterpret_cast<const char*>(data), size); // stops at the first zero byte when parsed
    XML_DOCUMENT document;
    RUN run{&document, options, 0};
    Xml_Parse(&document, text.c_str(), Callback, &run);

    dstring out(4096);
    Xml_Write(&document, &out);
    XML_DOCUMENT again;
    RUN rerun{&again, u8(options & ~2u), 0};
    Xml_Parse(&again, out.text, Callback, &rerun);
    dstring out2(4096);
    Xml_Write(&again, &out2);
}

} // namespace xml_fuzz
