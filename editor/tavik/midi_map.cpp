// The MIDI map list's rows: every MIDI message the project's objects can send.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/list.h"
#include "editor/editor_document.h"
#include "editor/tavik/items.h"
#include "link/midi_tables.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/variable.h"
#include "script/symbol.h"
#include "script/value.h"
#include "script/vm.h"

int Expr_IsSingleOperand(const char* text)
{
    if (!text) return 1;
    int depth = 0;
    for (const char* p = text; *p; p++) {
        switch (*p) {
        case '(':
        case '[':
        case '{': depth++; break;
        case ')':
        case ']':
        case '}':
            if (depth > 0) depth--;
            break;
        default:
            if (depth == 0 && std::strchr("!%&*+-/:?^|", *p)) return 0;
        }
    }
    return 1;
}

namespace {

// The cells of one row; the list copies the texts.
struct MIDI_MAP_ROW {
    const char* name;
    u32 status;
    const char* channel;
    const char* param1;
    const char* param2;
    const char* target;
    u32 data1, data2;
};

void AddRow(WINDOW* list, const MIDI_MAP_ROW& r)
{
    // The message the row stands for: status, then the two data bytes.
    u64 key = u64(r.status & 0xFF) + (u64(r.data1 & 0xFF) << 8) + (u64(r.data2 & 0xFF) << 16);
    LISTROW* row = ListBox_AddRow(list, r.name, nullptr, key, key, nullptr);
    if (!row) return;
    char type[8];
    u32 s = r.status & 0xFF;
    std::snprintf(type, sizeof type, "%02X", s < 0xF0 ? s & 0xF0 : s);
    ListBox_AddCell(row, type, nullptr, 0, 0, nullptr);
    ListBox_AddCell(row, r.channel, nullptr, 0, 0, nullptr);
    ListBox_AddCell(row, Midi_StatusLongName(s), nullptr, 0, 0, nullptr);
    ListBox_AddCell(row, r.param1, nullptr, 0, 0, nullptr);
    ListBox_AddCell(row, r.param2, nullptr, 0, 0, nullptr);
    ListBox_AddCell(row, r.target, nullptr, 0, 0, nullptr);
}

// Channel text of a channel message; "-" for system messages.
void ChannelText(char (&out)[8], u32 status)
{
    if ((status & 0xFF) < 0xF0)
        std::snprintf(out, sizeof out, "%u", (status & 15) + 1);
    else
        std::snprintf(out, sizeof out, "-");
}

// A 14-bit value goes into the key as its low 7 bits and the rest.
void SplitValue(u32 status, u32 value, u32* data1, u32* data2)
{
    if (Midi_ValueByteCount(status) == 2) {
        *data1 = value & 0x7F;
        *data2 = (value >> 7) & 0x7F;
    } else {
        *data1 = value;
        *data2 = 0;
    }
}

i32 Step(i32 from, i32 to) { return to >= from ? 1 : -1; }

void AddExpressionRows(WINDOW* list, VARIABLE* v)
{
    const MIDI_ROUTE* m = &v->midi;
    if (m->targetResolved < 0) return;
    char target[48], channel[8], number[16], data[1200];
    std::snprintf(target, sizeof target, "MIDI %d%s", m->targetResolved,
                  m->target == TARGET_INHERIT   ? " (Parent)"
                  : m->target == TARGET_DEFAULT ? " (Project)"
                                                : "");
    dstring path(256);
    Scope_BuildPath(&v->owner->scope, v->symbol.text, &path, '.', 0);
    const char* full = v->name.text;
    u32 first = m->firstStatus & 0xFF, type = first < 0xF0 ? first & 0xF0 : first;
    i32 values = i32(v->symbol.count), rows = 0;
    i32 ch1 = i32(m->firstStatus & 15), ch2 = i32(m->lastStatus & 15);
    if (type >= 0x80 && type <= 0xB0) {
        i32 n1 = m->firstNumber, n2 = m->lastNumber;
        for (i32 ch = ch1; rows < values; ch += Step(ch1, ch2)) {
            for (i32 n = n1; rows < values; n += Step(n1, n2)) {
                ChannelText(channel, type | u32(ch));
                std::snprintf(number, sizeof number, "%d", n);
                AddRow(list, {path.text, type | u32(ch), channel, number, full, target, u32(n), 0});
                rows++;
                if (n == n2) break;
            }
            if (ch == ch2) break;
        }
    } else if (type >= 0xC0 && type <= 0xE0) {
        for (i32 ch = ch1; rows < values; ch += Step(ch1, ch2)) {
            ChannelText(channel, type | u32(ch));
            AddRow(list, {path.text, type | u32(ch), channel, full, "-", target, 0, 0});
            rows++;
            if (ch == ch2) break;
        }
    } else if (type == 0xF0) {
        i32 length = 0;
        data[0] = 0;
        for (i32 i = 0; i < m->extraCount && i < 254; i++)
            length += std::snprintf(data + length, sizeof data - size_t(length), i ? ", %d" : "%d", m->extra[i]);
        u32 d1 = m->extraCount > 0 ? m->extra[0] : 0, d2 = m->extraCount > 1 ? m->extra[1] : 0;
        AddRow(list, {data, 0xF0, "-", data, "-", target, d1, d2});
    } else if (type >= 0xF1 && type <= 0xF5) {
        AddRow(list, {path.text, type, "-", full, "-", target, 0, 0});
    } else if (type >= 0xF6) {
        AddRow(list, {path.text, type, "-", "-", "-", target, 0, 0});
    }
}

// The values of one of a record's expressions, rounded into 0..limit; their count.
u32 Evaluate(ENGINE* engine, CODE_BLOCK* code, u32* out, u32 limit)
{
    u32 n = 0;
    if (!engine || code->state != CODE_COMPILED) return 0;
    SCRIPT_VALUE* r = Parser_Run(&engine->vm, code, &n, nullptr, nullptr, 0);
    if (!r) return 0;
    if (n > 256) n = 256;
    for (u32 i = 0; i < n; i++) {
        float v = std::round(Parser_ToFloat(&r[i]));
        out[i] = v <= 0 || std::isnan(v) ? 0 : v >= float(limit) ? limit : u32(v);
    }
    return n;
}

void AddCustomMidiRows(WINDOW* list, CUSTOMMIDI* c)
{
    if (c->targetResolved < 0) return;
    u32 status = c->status & 0xFF, type = status < 0xF0 ? status & 0xF0 : status;
    if (type == 0xF0 || type < 0x80) return;
    char target[32], channel[8], p1[16], p2[300];
    std::snprintf(target, sizeof target, "MIDI %d", c->targetResolved);
    ENGINE* engine = c->owner ? c->owner->engine : nullptr;
    u32 d1[256], d2[256], ch[256];
    u32 n1 = Evaluate(engine, &c->data1Code, d1, Midi_ValueByteCount(type) == 2 ? 16383 : 127);
    u32 n2 = Evaluate(engine, &c->data2Code, d2, 127);
    // Channels 1..16, 1 without a channel expression.
    u32 channelNumber = Evaluate(engine, &c->channelCode, ch, 16) ? (ch[0] < 1 ? 1 : ch[0]) : 1;
    u32 s = type < 0xF0 ? type | (channelNumber - 1) : type;
    ChannelText(channel, s);
    bool constant = Parser_IsConstant(&c->data2Code);
    dstring expression(300);
    if (Expr_IsSingleOperand(c->data2.text))
        expression.Assign(c->data2.text);
    else
        expression.Format("(%s)", c->data2.text);
    auto second = [&](u32 index) {
        if (constant)
            std::snprintf(p2, sizeof p2, "%d", index < n2 ? d2[index] : 0);
        else
            std::snprintf(p2, sizeof p2, "%s[%u]", expression.text, index);
        return p2;
    };
    u32 dataBytes = Midi_MessageLength(type) - 1;
    if (Midi_ValueByteCount(type) == 2) {
        u32 value = n1 ? d1[0] : 0, lo, hi;
        SplitValue(type, value, &lo, &hi);
        std::snprintf(p1, sizeof p1, "%u", value);
        AddRow(list, {c->text, s, channel, p1, "-", target, lo, hi});
    } else if (dataBytes == 0) {
        if (n1)
            std::snprintf(p1, sizeof p1, "%u", d1[0]);
        else
            std::snprintf(p1, sizeof p1, "-");
        AddRow(list, {c->text, type, "-", p1, "-", target, n1 ? d1[0] : 0u, 0});
    } else if (!Midi_HasNumberByte(type)) {
        for (u32 i = 0; i < n1; i++) {
            std::snprintf(p1, sizeof p1, "%u", d1[i]);
            AddRow(list, {c->text, s, channel, p1, "-", target, d1[i], 0});
        }
    } else if (n1 == 1) {
        for (u32 i = 0; i < n2 && d1[0] + i <= 127; i++) {
            std::snprintf(p1, sizeof p1, "%u", d1[0] + i);
            AddRow(list, {c->text, s, channel, p1, second(i), target, d1[0] + i, d2[i]});
        }
    } else if (n2 == 1) {
        for (u32 i = 0; i < n1; i++) {
            std::snprintf(p1, sizeof p1, "%u", d1[i]);
            AddRow(list, {c->text, s, channel, p1, second(0), target, d1[i], d2[0]});
        }
    } else {
        for (u32 i = 0; i < n1 && i < n2; i++) {
            std::snprintf(p1, sizeof p1, "%u", d1[i]);
            AddRow(list, {c->text, s, channel, p1, second(i), target, d1[i], d2[i]});
        }
    }
}

void AddObjectRows(OBJECT* object, void* list) { MidiMap_AddRows(object, static_cast<WINDOW*>(list)); }

} // namespace

void MidiMap_AddRows(OBJECT* object, WINDOW* list)
{
    if (!object || !list) return;
    for (VARIABLE* v = object->variables.first; v; v = v->next) AddExpressionRows(list, v);
    for (CUSTOMMIDI* c = object->midiOutputs.first; c; c = c->next) AddCustomMidiRows(list, c);
}

void MidiMap_Refresh(WINDOW* list)
{
    ListBox_Clear(list);
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    if (engine && engine->rootObject) Object_ForEachInTree(engine->rootObject, AddObjectRows, list);
    if (LISTROW* first = ListBox_GetFirstRow(list)) {
        ListBox_SelectRow(first, 0);
        ListBox_ShowRow(first);
    }
}
