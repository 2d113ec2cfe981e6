// Writing the object elements: the common attributes of the WINDOW tag and
// the VARIABLE, PARAM, FUNCTION, MIDIOUT and SCRIPT elements. Every text that
// a user or a peer can set is escaped (a backslash before '"' and '\'), the
// form the reader already reads, so no value breaks the file on reload.
#include <cstring>
#include <initializer_list>

#include "foundation/text.h"
#include "foundation/xml_output.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"

// Serializes an object's state into XML text: the attribute string of its WINDOW tag, and one
// self-closing element for each variable, parameter, function, MIDI output and script. The writers
// build their output without a general formatter. They use small number writers and Attr, which
// closes the previous attribute's quote and opens the next, so each element's last value stays
// open until the closing '"/>' is written. A bit mask chooses which attributes appear.
// Object_WriteXmlTags passes every bit and writes the variables first, then the MIDI outputs, then
// the scripts. Object_WriteCommonXml replaces the string's content, while the element writers
// append to it. ObjectXml_Names builds its name table once, on first use, and never frees it.
const OBJECT_XML_NAMES& ObjectXml_Names()
{
    static OBJECT_XML_NAMES* names = [] {
        OBJECT_XML_NAMES* n = new OBJECT_XML_NAMES();
        n->variable.Assign("VARIABLE");
        n->param.Assign("PARAM");
        n->function.Assign("FUNCTION");
        n->midiout.Assign("MIDIOUT");
        n->script.Assign("SCRIPT");
        n->resource.Assign("RESOURCE");
        n->name.Assign("name");
        n->value.Assign("value");
        n->send.Assign("send");
        n->oscTarget.Assign("osc_target");
        n->oscTrigger.Assign("osc_trigger");
        n->oscMessage.Assign("osc_message");
        n->midiTarget.Assign("midi_target");
        n->midiTrigger.Assign("midi_trigger");
        n->midiMessage.Assign("midi_message");
        n->midiScale.Assign("midi_scale");
        n->oscScale.Assign("osc_scale");
        n->kbmouseTarget.Assign("kbmouse_target");
        n->kbmouseTrigger.Assign("kbmouse_trigger");
        n->kbmouseMessage.Assign("kbmouse_message");
        n->kbmouseScale.Assign("kbmouse_scale");
        n->message.Assign("message");
        n->data1.Assign("data1");
        n->data2.Assign("data2");
        n->channel.Assign("channel");
        n->triggerScript.Assign("trigger_script");
        n->target.Assign("target");
        n->trigger.Assign("trigger");
        n->scale.Assign("scale");
        n->flag.Assign("flag");
        n->scriptText.Assign("script");
        n->triggerType.Assign("trigger_type");
        n->triggerName.Assign("trigger_name");
        n->clock.Assign("clock");
        n->clockDiv.Assign("clock_div");
        n->type.Assign("type");
        n->data.Assign("data");
        n->rename.Assign("rename");
        n->rescale.Assign("rescale");
        return n;
    }();
    return *names;
}

// Every escaped value in this file passes through this one wrapper around XmlOut_Escaped, so a
// change to the escape form here reaches all the writers at once.
void ObjectXml_AppendEscaped(string* out, const char* text) { XmlOut_Escaped(out, text); }

// Numbers without the formatter: the writers run for every record of a
// project, and these give the same text as "%d", "%f" and "%X".
static void AppendInt(string* out, i32 v)
{
    // The cast to u32 sends negatives to the slow path: -1 becomes 4294967295, which is not below
    // 10, so only 0 through 9 take the single-character branch.
    if (u32(v) < 10) {
        XmlOut_Char(out, char('0' + v));
        return;
    }
    // Str_FormatIntEnd returns the end of the digits it wrote, so the length is e - b and no
    // terminator is needed; 16 bytes hold any i32 with its sign.
    char b[16];
    char* e = Str_FormatIntEnd(b, v);
    XmlOut_Append(out, b, u32(e - b));
}

static void AppendInts(string* out, std::initializer_list<i32> values)
{
    // Commas go only between values, so {3, -2} gives "3,-2" and an empty list writes nothing.
    bool first = true;
    for (i32 v : values) {
        if (!first) XmlOut_Char(out, ',');
        AppendInt(out, v);
        first = false;
    }
}

static void AppendFixed(string* out, float f)
{
    char b[64];
    XmlOut_Text(out, Str_FormatFloat(b, f));
}

static void AppendHex(string* out, u32 v, int minDigits)
{
    char b[16];
    // Digits are written backwards from the end of b, low nibble first, so no reversal is needed.
    char* d = b + sizeof b;
    // The loop runs at least once, so 0 gives "0x0". It then continues past the last nonzero digit
    // until minDigits digits exist: 0x9 with minDigits 2 gives "0x09", and 0x90 with 1 gives
    // "0x90".
    do {
        *--d = "0123456789ABCDEF"[v & 15];
        v >>= 4;
    } while (v || b + sizeof b - d < minDigits);
    *--d = 'x';
    *--d = '0';
    // The prefix is added last, in front of the digits, so the written span runs from d to the end
    // of b.
    XmlOut_Append(out, d, u32(b + sizeof b - d));
}

// '" name="' between attributes of a child element, made where the name is
// known so that it is one copy.
template <size_t N>
static inline void Attr(string* out, const char (&name)[N])
{
    // N counts the name's terminator, so N - 1 name bytes plus four punctuation bytes make N + 3;
    // for "send" (N = 5) the eight bytes are '" send="'.
    char b[N + 3];
    // The leading quote closes the value of the previous attribute, which is why every element
    // writer ends with '"/>' rather than '/>'.
    b[0] = '"';
    b[1] = ' ';
    std::memcpy(b + 2, name, N - 1);
    b[N + 1] = '=';
    b[N + 2] = '"';
    XmlOut_Append(out, b, u32(N + 3));
}

static void AppendMidiMessage(string* out, const MIDI_ROUTE* midi)
{
    // Both status bounds are written in hex with the 0x prefix and the number bounds in decimal,
    // so statuses 0x90 and 0x9F with numbers 0 and 127 give "0x90,0x9F,0,127" before any extras.
    AppendHex(out, midi->firstStatus, 1);
    XmlOut_Char(out, ',');
    AppendHex(out, midi->lastStatus, 1);
    XmlOut_Char(out, ',');
    AppendInts(out, {midi->firstNumber, midi->lastNumber});
    // At most 254 extra values are written, even when extraCount is larger.
    for (i32 i = 0; i < midi->extraCount && i < 254; i++) {
        XmlOut_Char(out, ',');
        AppendInt(out, midi->extra[i]);
    }
}

// Declared ahead because Object_WriteCommonXml uses it before its definition further down.
template <size_t N>
static void AttrInt(string* out, const char (&name)[N], i32 value);

string* Object_WriteCommonXml(OBJECT* object, string* out)
{
    if (!out || !object) return out;
    // Replaces what out held, as the formatter did, without it.
    out->Clear();
    // The send value opens its own quote, and each AttrInt closes the value before it. The lone
    // quote after kbmouse_target closes the last one, so the fixed part reads send="…"
    // osc_target="…" midi_target="…" kbmouse_target="…".
    XmlOut_Literal(out, "send=\"");
    AppendInt(out, i32(object->objectFlags & 0x81));
    AttrInt(out, "osc_target", object->oscTarget);
    AttrInt(out, "midi_target", object->midiTarget);
    AttrInt(out, "kbmouse_target", object->kbMouseTarget);
    XmlOut_Char(out, '"');
    ATTRIBUTE_LIST* list = Object_GetAttributes(object);
    // Without an attribute list, only the four fixed attributes are written.
    if (!list) return out;
    for (ATTRIBUTE* a = list->first; a; a = a->next) {
        // Attributes flagged as not stored are skipped, and so are accessors and any type ordered
        // after ATTRIBUTE_FLOAT. What remains can be read straight from the object's field.
        if ((a->flags & ATTRIBUTE_NOT_STORED) || a->type == ATTRIBUTE_ACCESSOR) continue;
        if (a->type > ATTRIBUTE_FLOAT) continue;
        // Attribute_Field gives the attribute's storage inside this object; the type then decides
        // whether it is read as a string record or as an array of count ints or floats.
        void* field = Attribute_Field(a, object);
        XmlOut_Char(out, ' ');
        // XmlOut_String takes the attribute record here, as it takes string records elsewhere, and
        // writes the text that comes before '='.
        XmlOut_String(out, a);
        XmlOut_Literal(out, "=\"");
        if (a->type == ATTRIBUTE_STRING) {
            ObjectXml_AppendEscaped(out, static_cast<string*>(field)->text);
        } else {
            // Array fields write count elements joined by commas: an int field of count 2 holding
            // 4 and 7 gives "4,7". Every passing type other than string and int is written as
            // floats.
            for (u32 i = 0; i < a->count; i++) {
                if (i) XmlOut_Char(out, ',');
                if (a->type == ATTRIBUTE_INT)
                    AppendInt(out, static_cast<i32*>(field)[i]);
                else
                    AppendFixed(out, static_cast<float*>(field)[i]);
            }
        }
        XmlOut_Char(out, '"');
    }
    return out;
}

// The lines of a record that Variable_WriteXml reads.
static inline void Variable_PrefetchForWrite(const VARIABLE* v)
{
    // Each field line that Variable_WriteXml reads is requested; the hints change no output.
    __builtin_prefetch(&v->next);
    __builtin_prefetch(&v->symbol);
    __builtin_prefetch(&v->name);
    __builtin_prefetch(&v->flags);
    __builtin_prefetch(&v->values);
    __builtin_prefetch(&v->oscAddress);
    __builtin_prefetch(&v->midi);
    __builtin_prefetch(&v->kbMouseTarget);
    __builtin_prefetch(&v->kbMouseScale);
}

static void AppendScriptValues(string* out, const VARIABLE* variable)
{
    // The symbol's count decides how many values are written.
    const SYMBOL* s = &variable->symbol;
    const SCRIPT_VALUE* v = static_cast<const SCRIPT_VALUE*>(variable->values);
    for (u32 i = 0; i < s->count; i++) {
        if (i) XmlOut_Char(out, ',');
        const SCRIPT_VALUE* x = &v[i];
        // A value with a handler is formatted by that handler. Otherwise text is escaped inside
        // single quotes, floats go through AppendFixed, and every other type writes the low 32
        // bits of payload as a signed integer.
        if (x->handler) {
            x->handler->Format(out, x);
        } else if (x->type == VALUE_TEXT) {
            XmlOut_Char(out, '\'');
            ObjectXml_AppendEscaped(out, Parser_ValueText(x));
            XmlOut_Char(out, '\'');
        } else if (x->type == VALUE_FLOAT) {
            AppendFixed(out, Parser_ToFloat(x));
        } else {
            AppendInt(out, i32(u32(x->payload)));
        }
    }
}

// These helpers pair the separator with one value writer. Because the name is taken as an array,
// Attr can size its buffer at compile time.
template <size_t N>
static void AttrInt(string* out, const char (&name)[N], i32 value)
{
    Attr(out, name);
    AppendInt(out, value);
}

template <size_t N>
static void AttrInts(string* out, const char (&name)[N], std::initializer_list<i32> values)
{
    Attr(out, name);
    AppendInts(out, values);
}

template <size_t N>
static void AttrText(string* out, const char (&name)[N], const char* text)
{
    Attr(out, name);
    ObjectXml_AppendEscaped(out, text);
}

template <size_t N>
static void AttrMidiMessage(string* out, const char (&name)[N], const MIDI_ROUTE* midi)
{
    Attr(out, name);
    AppendMidiMessage(out, midi);
}

string* Variable_WriteXml(VARIABLE* variable, string* out, u32 mask)
{
    if (!out || !variable) return out;
    const OBJECT_XML_NAMES& n = ObjectXml_Names();
    // The element decides which mask bits survive. A builtin keeps every bit, a function keeps
    // only XMLMASK_FUNCTION, and a plain variable keeps XMLMASK_VARIABLE plus the value bit while
    // its code is not compiled.
    const string* element;
    if (variable->flags & VARIABLE_BUILTIN) {
        element = &n.param;
    } else if (variable->symbol.flags & SYMBOL_FUNCTION) {
        element = &n.function;
        mask &= XMLMASK_FUNCTION;
    } else {
        element = &n.variable;
        u32 reduced = mask & XMLMASK_VARIABLE;
        // For a compiled variable, the value bit survives only if XMLMASK_VARIABLE itself holds
        // it.
        if (variable->symbol.code.state != CODE_COMPILED) reduced |= mask & XMLMASK_VALUE;
        mask = reduced;
    }
    XmlOut_Char(out, '<');
    XmlOut_String(out, element);
    XmlOut_Literal(out, " name=\"");
    XmlOut_String(out, &variable->name);
    // The expression shares the name's quoted value after '=', so variable x with expression a+1
    // gives name="x=a+1"; only the expression part is escaped.
    if (mask & XMLMASK_EXPRESSION) {
        XmlOut_Char(out, '=');
        ObjectXml_AppendEscaped(out, variable->expression.text);
    }
    // The value is "0" when no values are allocated. Script values go through AppendScriptValues,
    // and anything else is read as symbol.count floats.
    if (mask & XMLMASK_VALUE) {
        Attr(out, "value");
        if (!variable->values)
            XmlOut_Char(out, '0');
        else if (variable->symbol.valueKind == SYMBOL_VALUES)
            AppendScriptValues(out, variable);
        else
            out->AppendFloatList(static_cast<float*>(variable->values), i32(variable->symbol.count));
    }
    const MIDI_ROUTE* midi = &variable->midi;
    // The remaining attributes follow in this fixed order, each only when its mask bit is set;
    // send keeps the low eight bits of flags.
    if (mask & XMLMASK_SEND) AttrInt(out, "send", i32(variable->flags & 0xFF));
    if (mask & XMLMASK_OSC_TARGET) AttrInt(out, "osc_target", variable->oscTarget);
    if (mask & XMLMASK_OSC_TRIGGER) AttrInt(out, "osc_trigger", variable->oscTrigger);
    if (mask & XMLMASK_OSC_MESSAGE) AttrText(out, "osc_message", variable->oscAddress.text);
    if (mask & XMLMASK_MIDI_TARGET) AttrInt(out, "midi_target", midi->target);
    if (mask & XMLMASK_MIDI_TRIGGER) AttrInt(out, "midi_trigger", midi->trigger);
    if (mask & XMLMASK_MIDI_MESSAGE) AttrMidiMessage(out, "midi_message", midi);
    if (mask & XMLMASK_MIDI_SCALE) AttrInts(out, "midi_scale", {midi->scaleMin, midi->scaleMax});
    if (mask & XMLMASK_OSC_SCALE) {
        Attr(out, "osc_scale");
        AppendFixed(out, variable->oscScaleMin);
        XmlOut_Char(out, ',');
        AppendFixed(out, variable->oscScaleMax);
    }
    // The keyboard/mouse message holds three i16 entries and the scale holds four, widened to i32
    // for AttrInts.
    const i16* m = variable->kbMouseMessage;
    const i16* k = variable->kbMouseScale;
    if (mask & XMLMASK_KBMOUSE_TARGET) AttrInt(out, "kbmouse_target", variable->kbMouseTarget);
    if (mask & XMLMASK_KBMOUSE_TRIGGER) AttrInt(out, "kbmouse_trigger", variable->kbMouseTrigger);
    if (mask & XMLMASK_KBMOUSE_MESSAGE) AttrInts(out, "kbmouse_message", {m[0], m[1], m[2]});
    if (mask & XMLMASK_KBMOUSE_SCALE) AttrInts(out, "kbmouse_scale", {k[0], k[1], k[2], k[3]});
    // The closing quote ends whichever value was written last, which is the name's value if no
    // other bit was set.
    XmlOut_Literal(out, "\"/>\n");
    return out;
}

string* CustomMidi_WriteXml(CUSTOMMIDI* record, string* out, u32 mask)
{
    if (!out || !record) return out;
    // A MIDI output's name is any text the element carried: escaped too.
    XmlOut_Literal(out, "<MIDIOUT name=\"");
    ObjectXml_AppendEscaped(out, record->text);
    if (mask & XMLMASK_MIDI_MESSAGE) {
        Attr(out, "message");
        // The status gets at least two hex digits, so 0x9 gives "0x09" and 0xB0 gives "0xB0".
        AppendHex(out, record->status, 2);
    }
    // The expression bit carries all four text fields, each escaped, in this order.
    if (mask & XMLMASK_EXPRESSION) {
        AttrText(out, "data1", record->data1.text);
        AttrText(out, "data2", record->data2.text);
        AttrText(out, "channel", record->channel.text);
        AttrText(out, "trigger_script", record->triggerScript.text);
    }
    const i32* t = record->trigger;
    if (mask & XMLMASK_MIDI_TARGET) AttrInt(out, "target", record->target);
    // The trigger is written as four comma-separated ints taken from the array at trigger.
    if (mask & XMLMASK_MIDI_TRIGGER) AttrInts(out, "trigger", {t[0], t[1], t[2], t[3]});
    if (mask & XMLMASK_MIDI_SCALE) AttrInts(out, "scale", {record->scaleMin, record->scaleMax});
    // The flag keeps only its low eight bits, like send in Variable_WriteXml.
    if (mask & XMLMASK_SEND) AttrInt(out, "flag", i32(record->flag & 0xFF));
    XmlOut_Literal(out, "\"/>\n");
    return out;
}

string* Script_WriteXml(SCRIPT* script, string* out, u32 mask)
{
    if (!out || !script) return out;
    XmlOut_Literal(out, "<SCRIPT name=\"");
    // Script_Header supplies the name value; unlike the text fields below, it does not pass
    // through the escaper.
    XmlOut_Text(out, Script_Header(script));
    if (mask & XMLMASK_EXPRESSION) {
        AttrText(out, "script", script->source.text);
        AttrText(out, "trigger_script", script->triggerScript.text);
    }
    if (mask & XMLMASK_TRIGGER) {
        AttrInt(out, "trigger_type", i32(script->triggerType));
        SCRIPT_HOOK* hook = Script_GetSubscribedHook(script);
        // trigger_name is written only for hook triggers whose subscribed hook exists and has a
        // function name; otherwise the attribute is absent rather than empty.
        if (script->triggerType == TRIGGER_HOOK && hook && hook->functionName)
            AttrText(out, "trigger_name", hook->functionName->text);
        AttrInt(out, "trigger", i32(script->trigger));
        AttrInt(out, "clock", script->clock);
        AttrInt(out, "clock_div", script->clockDiv);
    }
    // Here midi_message comes before midi_target, the reverse of Variable_WriteXml's order.
    if (mask & XMLMASK_OSC_MESSAGE) AttrText(out, "osc_message", script->oscAddress.text);
    if (mask & XMLMASK_MIDI_MESSAGE) AttrMidiMessage(out, "midi_message", &script->midi);
    if (mask & XMLMASK_MIDI_TARGET) AttrInt(out, "midi_target", script->midi.target);
    if (mask & XMLMASK_SEND) AttrInt(out, "flag", i32(script->flag & 0xFF));
    XmlOut_Literal(out, "\"/>\n");
    return out;
}

long Object_WriteXmlTags(OBJECT* object, string* out)
{
    // Returns 0 only for a null object or string; otherwise it returns 1 after appending, without
    // clearing out first.
    if (!out || !object) return 0;
    for (VARIABLE* v = object->variables.first; v; v = v->next) {
        // The records are large and far apart: the next one's lines are
        // asked for while this one is written.
        if (const VARIABLE* n = v->next) Variable_PrefetchForWrite(n);
        Variable_WriteXml(v, out, XMLMASK_ALL);
    }
    // MIDI outputs and scripts follow all the variables, so each kind's elements form one run in
    // the output.
    for (CUSTOMMIDI* m = object->midiOutputs.first; m; m = m->next) CustomMidi_WriteXml(m, out, XMLMASK_ALL);
    for (SCRIPT* s = object->scripts.first; s; s = s->next) Script_WriteXml(s, out, XMLMASK_ALL);
    return 1;
}
