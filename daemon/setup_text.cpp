// Writing and reading the lines of the "Setup" text.
#include "daemon/setup.h"
#include <cstring>

#include "foundation/xml.h"

namespace {

// The names the reader matches, made once.
struct SETUP_NAMES {
    cstring<16> midi, kbmouse, type, local, host, remote, address;
    SETUP_NAMES()
    {
        midi.Assign("MIDITARGET");
        kbmouse.Assign("KBMOUSETARGET");
        type.Assign("type");
        local.Assign("local");
        host.Assign("host");
        remote.Assign("remote");
        address.Assign("address");
    }
};

const SETUP_NAMES& Names()
{
    static const SETUP_NAMES names;
    return names;
}

void AppendAttribute(string* text, const char* name, const char* value)
{
    text->Append(name);
    text->Append("=\"");
    text->AppendEscaped(value ? value : "", "\"\\");
    text->AppendChar('"');
}

struct PARSE_CONTEXT {
    void (*apply)(const SETUP_TARGET*, void*);
    void* context;
};

int ApplyTag(XML_TAG* tag, void* context, i32 event)
{
    // Each tag once: when it opens, or when it is written empty.
    if (event == XML_EVENT_CLOSE) return 0;
    auto* parse = static_cast<PARSE_CONTEXT*>(context);
    SETUP_TARGET target;
    if (Setup_TakeTarget(tag, &target)) parse->apply(&target, parse->context);
    return 0;
}

// One line with the type value as given.
void AppendLine(string* text, u32 kind, const char* type, const char* local, const char* host, const char* remote,
                const char* address)
{
    text->Append(kind == 1 ? "<KBMOUSETARGET " : "<MIDITARGET ");
    AppendAttribute(text, "type", type);
    text->AppendChar(' ');
    AppendAttribute(text, "local", local);
    text->AppendChar(' ');
    AppendAttribute(text, "host", host);
    text->AppendChar(' ');
    AppendAttribute(text, "remote", remote);
    if (address && *address) {
        text->AppendChar(' ');
        AppendAttribute(text, "address", address);
    }
    text->Append("/>\n");
}

// A whole number the reader takes and clamps to 0..1: digits after an
// optional minus, few enough not to wrap.
bool IsWholeNumber(const char* value)
{
    if (*value == '-') value++;
    int digits = 0;
    while (*value >= '0' && *value <= '9' && digits <= 9) value++, digits++;
    return digits > 0 && digits <= 9 && *value == 0;
}

} // namespace

void Setup_AppendTarget(string* text, u32 kind, u32 direction, const char* local, const char* host, const char* remote,
                        const char* address)
{
    AppendLine(text, kind, direction ? "1" : "0", local, host, remote, address);
}

bool Setup_TakeTarget(XML_TAG* tag, SETUP_TARGET* target)
{
    const SETUP_NAMES& n = Names();
    bool kbmouse = tag->CompareString(&n.kbmouse) == 0;
    if (!kbmouse && tag->CompareString(&n.midi) != 0) return false;
    target->kind = kbmouse ? 1 : 0;
    target->local.Clear();
    target->host.Clear();
    target->remote.Clear();
    target->address.Clear();
    Xml_TakeAttrString(&tag->attributes, &n.local, &target->local);
    Xml_TakeAttrString(&tag->attributes, &n.address, &target->address);
    Xml_TakeAttrString(&tag->attributes, &n.remote, &target->remote);
    Xml_TakeAttrString(&tag->attributes, &n.host, &target->host);
    target->type.Clear();
    string* given = Xml_TakeAttrString(&tag->attributes, &n.type, nullptr);
    if (given && given->length < target->type.capacity && IsWholeNumber(given->text)) target->type.AssignString(given);
    i32 type = 0;
    Xml_TakeAttrInts(&tag->attributes, &n.type, &type, 0, 1, 0, 1);
    target->direction = u32(type);
    return true;
}

int Setup_Parse(const char* text, void (*apply)(const SETUP_TARGET* target, void* context), void* context)
{
    XML_DOCUMENT document;
    PARSE_CONTEXT parse = {apply, context};
    int ok = Xml_Parse(&document, text ? text : "", ApplyTag, &parse);
    while (XML_TAG* tag = document.first) delete tag;
    return ok;
}

bool Setup_IsWhole(const char* text)
{
    // The lines read back and written again give the same text; anything
    // else (a cut line, junk between lines, a tag or value the reader does
    // not take) was not read whole. A type is taken as the nearest of 0 and
    // 1, so its own digits are kept in the comparison.
    dstring again;
    auto append = [](const SETUP_TARGET* t, void* out) {
        AppendLine(static_cast<string*>(out), t->kind,
                   t->type.length ? t->type.text
                   : t->direction ? "1"
                                  : "0",
                   t->local.text, t->host.text, t->remote.text, t->address.text);
    };
    int ok = Setup_Parse(text, append, &again);
    return ok && strcmp(again.text ? again.text : "", text ? text : "") == 0;
}
