// CUSTOMMIDI: a named MIDI output of an object whose data bytes and channel
// come from expressions and which sends when its trigger expression fires.
#pragma once

#include "foundation/list.h"
#include "foundation/str.h"
#include "runtime/object.h"
#include "script/symbol.h"

struct CUSTOMMIDI : bs_cstring<64, CUSTOMMIDI_LIST, CUSTOMMIDI> {
    i32 target = TARGET_NONE, targetResolved = TARGET_NONE;
    i32 trigger[4] = {1, 1, 1, 1};
    OBJECT* owner = nullptr;
    u32 flag = 1;
    u32 status = 0x90;
    i32 scaleMin = 0, scaleMax = 16383;
    cstring<256> data1, data2, channel, triggerScript;
    CODE_BLOCK data1Code, data2Code, channelCode, triggerCode;
    // Sender state.
    u16 lastData1[256] = {};
    u8 lastData2[256] = {};
    u8 lastChannel = 0;
    u8 lastTrigger[256] = {};
    u8 message[258] = {};
    u32 counts[3] = {};

    CUSTOMMIDI();
    ~CUSTOMMIDI() override;

    // Budget blocks, tag 0.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

void CustomMidi_Construct(CUSTOMMIDI* record);
CUSTOMMIDI* Object_AddCustomMidi(OBJECT* object, const char* name);
void CustomMidi_CopyConstruct(CUSTOMMIDI* record, const CUSTOMMIDI* source);
void CustomMidi_Copy(CUSTOMMIDI* record, const CUSTOMMIDI* source);
void CustomMidi_Set(CUSTOMMIDI* record, u32 status, const char* data1, const char* data2, const char* channel);
// Compiles one expression text of the record in its owner's scope.
void CustomMidi_Compile(CUSTOMMIDI* record, CODE_BLOCK* code, const string* text);
CUSTOMMIDI* Object_FindCustomMidi(OBJECT* object, const char* name);
