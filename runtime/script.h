// SCRIPT: a named function of an object written in the script language,
// started by its trigger (every frame, an expression, OSC, MIDI, a clock,
// after loading, by another script, or a hook of its class). SCRIPT_HOOK:
// an event an object class offers to scripts.
#pragma once

#include "foundation/list.h"
#include "foundation/str.h"
#include "runtime/object.h"
#include "runtime/variable.h"
#include "script/symbol.h"
#include "script/value.h"

// Trigger types.
enum : u32 {
    TRIGGER_EXPRESSION = 0,
    TRIGGER_FRAME = 1,
    TRIGGER_OSC = 2,
    TRIGGER_MIDI = 3,
    TRIGGER_MANUAL = 4,
    TRIGGER_LOAD = 5,
    TRIGGER_CLOCK = 6,
    TRIGGER_HOOK = 255,
};

// Script flag bits.
enum : u32 {
    SCRIPT_RUNS = 0x01,
    SCRIPT_CUSTOM_OSC = 0x08,
};

constexpr u32 SCRIPT_TEXT_CAPACITY = 4096;
constexpr u32 SCRIPT_NAME_CAPACITY = 64; // the header, with its argument list

struct NotificationSubscriber;
struct NotificationSubscriberList : list<NotificationSubscriberList, NotificationSubscriber> {
    SCRIPT_HOOK* hook = nullptr;
};
struct NotificationSubscriber : element<NotificationSubscriberList, NotificationSubscriber> {
    virtual void notify(long a, long b, long c) = 0;
    virtual ~NotificationSubscriber();
};

struct SCRIPT_HOOK : element<SCRIPT_HOOK_LIST, SCRIPT_HOOK> {
    const string* functionName = nullptr;
    const string* label = nullptr;
    const string* argumentNames = nullptr; // "a, b" or empty/null
    NotificationSubscriberList subscribers;
    u8 fired = 0;
};

struct TOKEN_MARK;
struct TOKEN_MARK_LIST : list<TOKEN_MARK_LIST, TOKEN_MARK> {};
struct TOKEN_MARK : element<TOKEN_MARK_LIST, TOKEN_MARK> {
    u32 offset;
    u32 kind;
};

struct SYMBOL_LIST;

struct SCRIPT : bs_cstring<64, SCRIPT_LIST, SCRIPT> {
    struct ScriptNotificationSubscriber : NotificationSubscriber {
        SCRIPT* script = nullptr;
        void notify(long a, long b, long c) override;
    };

    OBJECT* owner = nullptr;
    u32 flag = 1;
    cstring<256> triggerScript;
    cstring<SCRIPT_TEXT_CAPACITY> source; // the script's text
    u32 triggerType = TRIGGER_MANUAL;
    SCRIPT_VALUE triggerValues[256] = {};
    OSC_ADDRESS oscAddress;
    MIDI_ROUTE midi;
    i32 clock = 0;
    i32 clockDiv = 4;
    i32 lastClockStep = -1;
    SYMBOL_LIST triggerSymbols;
    SYMBOL triggerSymbol;
    SYMBOL functionSymbol;
    u32 trigger = 1;
    ScriptNotificationSubscriber subscriber;
    TOKEN_MARK_LIST tokenMarks;
    u32 serial = 0;

    SCRIPT();
    ~SCRIPT() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

void Script_Construct(SCRIPT* script);
SCRIPT* Object_AddScript(OBJECT* object, const char* header);
void Script_CopyConstruct(SCRIPT* script, const SCRIPT* source);
void Script_Copy(SCRIPT* script, const SCRIPT* source);
void Script_SetOscAddress(SCRIPT* script, const char* text);
void Script_RegisterOscAddress(SCRIPT* script, int enter);
void Script_UpdateOscAddress(SCRIPT* script);
void Script_RecordTokenMark(u32 offset, u32 kind, void* script);
void Script_ClearTokenMarks(TOKEN_MARK_LIST* list);
// Parses the header into the function symbol, clears the marks, compiles the text.
int Script_Compile(SCRIPT* script);
int Script_CompileTrigger(SCRIPT* script);
// The header the trigger type asks for (bare name from the current header).
void Script_BuildHeader(SCRIPT* script, u32 type, SCRIPT_HOOK* hook, string* out);
// Renames the script (and its function symbol) to header.
int Script_Rename(SCRIPT* script, const char* header);
// The script of a 'scsy' function symbol.
SCRIPT* Script_FromSymbol(SYMBOL* symbol);
// The script's header (its name).
inline const char* Script_Header(const SCRIPT* script) { return static_cast<const string*>(script)->text; }
u32 Script_NextSerial();

void Script_SubscribeToHook(SCRIPT* script, const char* functionName);
void ScriptSubscriber_Attach(NotificationSubscriber* subscriber, SCRIPT_HOOK* hook);
SCRIPT_HOOK* Script_GetSubscribedHook(SCRIPT* script);
SCRIPT_HOOK* Object_FindScriptHook(OBJECT* object, const char* functionName);

SCRIPT_HOOK* Object_AddScriptHook(SCRIPT_HOOK_LIST* hooks, const string* functionName, const string* label,
                                  const string* argumentNames);
void ScriptHook_Fire(SCRIPT_HOOK* hook, long a, long b, long c);
void Object_ResetScriptHooks(SCRIPT_HOOK_LIST* hooks);
void ScriptHookList_Destroy(SCRIPT_HOOK_LIST* hooks);
