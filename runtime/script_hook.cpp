// Script hooks: events an object class offers; scripts subscribe by the
// hook's function name and run when the class fires it.
#include <new>

#include "foundation/mem.h"
#include "runtime/engine.h"
#include "runtime/script.h"
#include "script/vm.h"

NotificationSubscriber::~NotificationSubscriber()
{
    // Leaving the hook's list on destruction keeps a destroyed subscriber out of ScriptHook_Fire's
    // walk.
    List_UnlinkNode<NotificationSubscriberList, NotificationSubscriber>(this);
}

// A hook hands three values; the script gets as many as its header names.
void SCRIPT::ScriptNotificationSubscriber::notify(long a, long b, long c)
{
    // A script not flagged SCRIPT_RUNS, or without owner or engine, ignores the event.
    if (!script || !(script->flag & SCRIPT_RUNS) || !script->owner) return;
    ENGINE* engine = script->owner->engine;
    if (!engine) return;
    SCRIPT_VALUE args[3];
    u32 counts[3] = {1, 1, 1};
    long in[3] = {a, b, c};
    for (int i = 0; i < 3; i++) {
        Parser_InitValue(&args[i]);
        // Each long is cut to i32, and every argument counts as one value.
        Parser_SetInt(&args[i], i32(in[i]));
    }
    // n is the smaller of the header's arity and 3: a header with two parameters gets a and b, and
    // c is dropped. The run's result is not used.
    u32 n = script->functionSymbol.arity < 3 ? script->functionSymbol.arity : 3;
    u32 count = 0;
    Parser_Run(&engine->vm, &script->functionSymbol.code, &count, args, counts, n);
}

void ScriptSubscriber_Attach(NotificationSubscriber* subscriber, SCRIPT_HOOK* hook)
{
    if (!subscriber) return;
    // Always leaves its current list first; a null hook only detaches.
    List_UnlinkNode<NotificationSubscriberList, NotificationSubscriber>(subscriber);
    if (hook) List_Append<NotificationSubscriberList, NotificationSubscriber>(&hook->subscribers, subscriber);
}

SCRIPT_HOOK* Script_GetSubscribedHook(SCRIPT* script)
{
    // The hook comes from the back pointer Object_AddScriptHook sets on its subscriber list.
    return script && script->subscriber.owner ? script->subscriber.owner->hook : nullptr;
}

SCRIPT_HOOK* Object_FindScriptHook(OBJECT* object, const char* functionName)
{
    if (!object || !functionName || !*functionName) return nullptr;
    // Linear search; the first hook whose name matches wins.
    for (SCRIPT_HOOK* h = object->hooks.first; h; h = h->next)
        if (h->functionName && h->functionName->Compare(functionName) == 0) return h;
    return nullptr;
}

void Script_SubscribeToHook(SCRIPT* script, const char* functionName)
{
    if (!script) return;
    // Detaching first means an unknown name leaves the script subscribed to nothing.
    ScriptSubscriber_Attach(&script->subscriber, nullptr);
    if (SCRIPT_HOOK* hook = Object_FindScriptHook(script->owner, functionName))
        ScriptSubscriber_Attach(&script->subscriber, hook);
}

SCRIPT_HOOK* Object_AddScriptHook(SCRIPT_HOOK_LIST* hooks, const string* functionName, const string* label,
                                  const string* argumentNames)
{
    if (!hooks) return nullptr;
    // The three strings are stored as pointers, so the caller must keep them alive as long as the
    // hook.
    void* block = Mem_Alloc(sizeof(SCRIPT_HOOK), 0);
    if (!block) return nullptr;
    SCRIPT_HOOK* hook = new (block) SCRIPT_HOOK();
    hook->functionName = functionName;
    hook->label = label;
    hook->argumentNames = argumentNames;
    hook->subscribers.hook = hook;
    List_Append<SCRIPT_HOOK_LIST, SCRIPT_HOOK>(hooks, hook);
    return hook;
}

void ScriptHook_Fire(SCRIPT_HOOK* hook, long a, long b, long c)
{
    if (!hook) return;
    for (NotificationSubscriber* s = hook->subscribers.first; s;) {
        // The next one is read first: a script may leave the hook as it runs.
        NotificationSubscriber* next = s->next;
        s->notify(a, b, c);
        s = next;
    }
}

void Object_ResetScriptHooks(SCRIPT_HOOK_LIST* hooks)
{
    if (!hooks) return;
    // Only the fired marks are cleared; subscriptions stay.
    for (SCRIPT_HOOK* h = hooks->first; h; h = h->next) h->fired = 0;
}

void ScriptHookList_Destroy(SCRIPT_HOOK_LIST* hooks)
{
    if (!hooks) return;
    while (SCRIPT_HOOK* hook = hooks->first) {
        // Subscribers are detached before the hook is destroyed and freed, so none stays linked
        // into freed memory.
        List_DetachAll<NotificationSubscriberList, NotificationSubscriber>(&hook->subscribers);
        List_UnlinkNode<SCRIPT_HOOK_LIST, SCRIPT_HOOK>(hook);
        hook->~SCRIPT_HOOK();
        Mem_Free(hook, 0);
    }
}
