// The consuming attribute getters: each deletes the attribute it reads, so
// what is left on a tag afterwards is what no reader used.
#include "foundation/text.h"
#include "foundation/xml.h"

namespace {
// The attribute named exactly name (case-sensitive), or null.
XML_ATTRIBUTE* Find(XML_ATTRIBUTE_LIST* attributes, const string* name)
{
    // A null list or null name counts as not found, so the caller still gets its not-found default
    // and false.
    if (!attributes || !name) return nullptr;
    return BsTree_FindName<XML_ATTRIBUTE_LIST, XML_ATTRIBUTE>(attributes, name->text);
}

// The parse function returns the position after the number it read; getting p back unchanged means
// no number, which ends the loop. After each item one comma and then blanks or tabs are skipped,
// so "3, 7" with count 2 fills array[0] = 3 and array[1] = 7.
template <class T, class PARSE>
bool TakeNumbers(XML_ATTRIBUTE_LIST* attributes, const string* name, T* array, T min, T max, T def, i32 count,
                 PARSE parse)
{
    XML_ATTRIBUTE* a = Find(attributes, name);
    if (!a) {
        if (array) array[0] = def;
        return false;
    }
    const char* p = a->value.text;
    // A null value or null array skips parsing, but the attribute is still consumed and true
    // returned.
    if (p && array) {
        for (i32 i = 0; i < count; i++) {
            const char* q = parse(p, &array[i], min, max, def);
            if (q == p) break;
            p = q;
            if (*p == ',') p++;
            while (*p == ' ' || *p == '\t') p++;
        }
    }
    delete a;
    return true;
}
} // namespace

string* Xml_TakeAttrString(XML_ATTRIBUTE_LIST* attributes, const string* name, string* out)
{
    XML_ATTRIBUTE* a = Find(attributes, name);
    if (!a) return nullptr;
    // The attribute stays in the list here, so the returned pointer lives only as long as the
    // attribute does.
    if (!out) return &a->value;
    out->AssignString(&a->value);
    delete a;
    return out;
}

bool Xml_TakeAttrIp(XML_ATTRIBUTE_LIST* attributes, const string* name, u32* out, u32 def)
{
    XML_ATTRIBUTE* a = Find(attributes, name);
    if (!a) {
        if (out) *out = def;
        return false;
    }
    // The parse result is not checked: once found, the attribute is always deleted and true
    // returned.
    u32 ip = 0;
    Str_ParseIp(a->value.text, &ip);
    if (out) *out = ip;
    delete a;
    return true;
}

bool Xml_TakeAttrInts(XML_ATTRIBUTE_LIST* attributes, const string* name, i32* array, i32 min, i32 max, i32 def,
                      i32 count)
{
    return TakeNumbers<i32>(attributes, name, array, min, max, def, count, Str_ParseInt);
}

bool Xml_TakeAttrUInts(XML_ATTRIBUTE_LIST* attributes, const string* name, u32* array, u32 min, u32 max, u32 def,
                       i32 count)
{
    return TakeNumbers<u32>(attributes, name, array, min, max, def, count, Str_ParseUInt);
}

bool Xml_TakeAttrIntList(XML_ATTRIBUTE_LIST* attributes, const string* name, i32* array, i32* count, i32 maxCount,
                         i32 min, i32 max, i32 def)
{
    XML_ATTRIBUTE* a = Find(attributes, name);
    // n stays 0 when the attribute is missing, so count is written on both paths before the
    // not-found return.
    i32 n = 0;
    if (a) Str_ParseIntList(a->value.text, array, &n, maxCount, min, max, def);
    if (count) *count = n;
    if (!a) return false;
    delete a;
    return true;
}

bool Xml_TakeAttrFloats(XML_ATTRIBUTE_LIST* attributes, const string* name, float* array, i32 count, float min,
                        float max, float def)
{
    XML_ATTRIBUTE* a = Find(attributes, name);
    if (!a) {
        if (array) array[0] = def;
        return false;
    }
    // As with the other getters, a found attribute yields true however many floats were read.
    i32 n = 0;
    Str_ParseFloatList(a->value.text, array, &n, count, min, max, def);
    delete a;
    return true;
}
