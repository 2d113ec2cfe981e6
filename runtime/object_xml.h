// The object elements of the project format: the common attributes of an
// object's WINDOW tag and the VARIABLE, PARAM, FUNCTION, MIDIOUT, SCRIPT and
// RESOURCE child elements. Devices read the same text, byte for byte.
#pragma once

#include "foundation/str.h"
#include "foundation/xml.h"
#include "runtime/custom_midi.h"
#include "runtime/object.h"
#include "runtime/script.h"
#include "runtime/variable.h"

// Attribute masks.
enum : u32 {
    XMLMASK_KBMOUSE_SCALE = 0x1000,
    XMLMASK_KBMOUSE_TARGET = 0x2000,
    XMLMASK_KBMOUSE_TRIGGER = 0x4000,
    XMLMASK_KBMOUSE_MESSAGE = 0x8000,
    XMLMASK_EXPRESSION = 0x10000,
    XMLMASK_VALUE = 0x20000,
    XMLMASK_SEND = 0x40000,
    XMLMASK_OSC_TARGET = 0x80000,
    XMLMASK_OSC_TRIGGER = 0x100000,
    XMLMASK_OSC_MESSAGE = 0x200000,
    XMLMASK_MIDI_TARGET = 0x400000,
    XMLMASK_MIDI_TRIGGER = 0x800000,
    XMLMASK_MIDI_MESSAGE = 0x1000000,
    XMLMASK_MIDI_SCALE = 0x2000000,
    XMLMASK_OSC_SCALE = 0x4000000,
    XMLMASK_TRIGGER = 0x80000000,
    XMLMASK_ALL = 0xFFFFF000,
    XMLMASK_FUNCTION = 0x50000,
    XMLMASK_VARIABLE = 0x7BFDF000,
};

// The fixed element and attribute names.
struct OBJECT_XML_NAMES {
    dstring variable, param, function, midiout, script, resource;
    dstring name, value, send, oscTarget, oscTrigger, oscMessage, midiTarget, midiTrigger, midiMessage, midiScale,
        oscScale, kbmouseTarget, kbmouseTrigger, kbmouseMessage, kbmouseScale;
    dstring message, data1, data2, channel, triggerScript, target, trigger, scale, flag;
    dstring scriptText, triggerType, triggerName, clock, clockDiv;
    dstring type, data, rename, rescale;
};
const OBJECT_XML_NAMES& ObjectXml_Names();

// Appends text with a backslash before each double quote and backslash.
void ObjectXml_AppendEscaped(string* out, const char* text);

string* Object_WriteCommonXml(OBJECT* object, string* out);
XML_ATTRIBUTE_LIST* Object_ReadCommonXml(OBJECT* object, XML_TAG* tag, int withAttributes);
string* Variable_WriteXml(VARIABLE* variable, string* out, u32 mask);
string* CustomMidi_WriteXml(CUSTOMMIDI* record, string* out, u32 mask);
string* Script_WriteXml(SCRIPT* script, string* out, u32 mask);
// Every variable, MIDI output and script with the full mask.
long Object_WriteXmlTags(OBJECT* object, string* out);
// MSG_XML_READ_TAG: one child element.
long Object_ReadXmlTag(OBJECT* object, XML_TAG* tag, u32 flags, string* undo);
long Variable_ReadXml(OBJECT* object, XML_TAG* tag, u32 flags, string* undo);
long CustomMidi_ReadXml(OBJECT* object, XML_TAG* tag, u32 flags, string* undo);
long Script_ReadXml(OBJECT* object, XML_TAG* tag, u32 flags, string* undo);
long ProjectResource_ReadXml(OBJECT* object, XML_TAG* tag, u32 flags, string* undo);
