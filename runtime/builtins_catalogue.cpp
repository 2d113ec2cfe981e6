// The host function catalogue: names, arities, flags and the help texts the
// editor shows, registered in this order. The texts are kept as they are,
// misprints included: projects and the editor's help rely on them.
#include "runtime/builtins.h"
#include "runtime/builtins_local.h"

namespace {

// One catalogue row holds the name scripts call, the number of arguments, the symbol flags, the
// help prototype the editor shows, the help category, and the handler that runs.
struct HOST_BUILTIN {
    const char* name;
    // This is the fixed argument count. It includes the target or object argument, so invoke with
    // N extra arguments has arity N + 2; for example, invoke5 has 7.
    u32 arity;
    u32 flags;
    // This text is shown as help exactly as it stands.
    const char* prototype;
    const char* category;
    VM_HANDLER handler;
};

// These short names keep each row on one line.
constexpr u32 V = SYMBOL_VOLATILE;
// Pure functions such as RGB, HSV and breakpointat can be run once when their arguments are
// constant. Every other row is volatile.
constexpr u32 P = SYMBOL_PURE;

// The row order is the registration order, and the editor groups help texts by the category
// column.
const HOST_BUILTIN Host_Builtins[] = {
    {"midiout", 2, V, "midiout(target, msg[])", "IO", Builtin_MidiOut},
    {"ctlout", 4, V, "ctlout(target, ctrl, val, chan)", "IO", Builtin_CtlOut},
    {"programchangeout", 3, V, "programchangeout(target, pgm, chan)", "IO", Builtin_ProgramChangeOut},
    {"noteout", 4, V, "noteout((target, note, vel, chan)", "IO", Builtin_NoteOut},
    {"polypressureout", 4, V, "polypressureout(target, note, pressure, chan)", "IO", Builtin_PolyPressureOut},
    {"sysexout", 2, V, "sysexout(target, databytes)", "IO", Builtin_SysexOut},
    {"channelpressureout", 3, V, "channelpressureout(target, pressure, chan)", "IO", Builtin_ChannelPressureOut},
    {"pitchbendout", 5, V, "pitchbendout(target, value, min, max, chan)", "IO", Builtin_PitchBendOut},
    {"oscout", 3, V, "oscout(target, address, args[])", "IO", Builtin_OscOut},
    {"mouseout", 3, V, "mouseout(target, x, y)", "IO", Builtin_MouseOut},
    {"clickout", 3, V, "clickout(target, x, y)", "IO", Builtin_ClickOut},
    {"mousedeltaout", 3, V, "mousedeltaout(target, dx, dy)", "IO", Builtin_MouseDeltaOut},
    {"keyout", 3, V, "keyout(target, key, state)", "IO", Builtin_KeyOut},
    {"keycomboout", 5, V, "keycomboout(target, ctrl, alt, shift, key)", "IO", Builtin_KeyComboOut},
    {"getobjectrect", 1, V, "getobjectrect(object)", "Object", Builtin_GetObjectRect},
    {"setobjectrect", 2, V, "setobjectrect(object, rect[])", "Object", Builtin_SetObjectRect},
    {"getattribute", 2, V, "getattribute(object, name)", "Object", Builtin_GetAttribute},
    {"setattribute", 3, V, "setattribute(object, name, value)", "Object", Builtin_SetAttribute},
    {"getfirst", 1, V, "getfirst(object)", "Object", Builtin_GetFirst},
    {"getnext", 1, V, "getnext(object)", "Object", Builtin_GetNext},
    {"getparent", 1, V, "getparent(object)", "Object", Builtin_GetParent},
    {"selecttab", 2, V, "selecttab(object, index)", "Object", Builtin_SelectTab},
    {"findobject", 1, V, "findobject(name)", "Object", Builtin_FindObject},
    {"findchild", 2, V, "findchild(object, name)", "Object", Builtin_FindChild},
    {"getobject", 0, V, "getobject()", "Object", Builtin_GetObject},
    {"setexpression", 3, V, "setexpression(object, name, value)", "Object", Builtin_SetExpression},
    {"getexpression", 2, V, "getexpression(object, name)", "Object", Builtin_GetExpression},
    {"invoke", 2, V, "invoke(object, name)", "Object", Builtin_Invoke0},
    {"invoke1", 3, V, "invoke1(object, name, arg1)", "Object", Builtin_Invoke1},
    {"invoke2", 4, V, "invoke2(object, name, arg1, arg2)", "Object", Builtin_Invoke2},
    {"invoke3", 5, V, "invoke3(object, name, arg1, arg2, arg3)", "Object", Builtin_Invoke3},
    {"invoke4", 6, V, "invoke4(object, name, arg1, arg2, arg3, arg4)", "Object", Builtin_Invoke4},
    {"invoke5", 7, V, "invoke5(object, name, arg1, arg2, arg3, arg4, arg5)", "Object", Builtin_Invoke5},
    {"invoke6", 8, V, "invoke6(object, name, arg1, arg2, arg3, arg4, arg5, arg6)", "Object", Builtin_Invoke6},
    {"invoke7", 9, V, "invoke7(object, name, arg1, arg2, arg3, arg4, arg5, arg6, arg7)", "Object", Builtin_Invoke7},
    {"invoke8", 10, V, "invoke8(object, name, arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg8)", "Object",
     Builtin_Invoke8},
    {"show", 2, V, "show(object, visible)", "Object", Builtin_Show},
    {"selectinterface", 1, V, "selectinterface(interface)", "Object", Builtin_SelectInterface},
    {"getattributelist", 1, V, "getattributelist(objet)", "Object", Builtin_GetAttributeList},
    {"breakpointat", 3, P, "breakpointat(x[], y[], phase)", "Vector", Builtin_BreakpointAt},
    {"RGB", 3, P, "RGB(r, g, b)", "Color", Builtin_Rgb},
    {"HSV", 3, P, "HSV(h, s, v)", "Color", Builtin_Hsv},
    {"clock_setbpm", 2, V, "clock_setbpm(target, bpm)", "Clock", Builtin_ClockSetBpm},
    {"clock_getbpm", 1, V, "clock_getbpm(target)", "Clock", Builtin_ClockGetBpm},
    {"clock_reset", 1, V, "clock_reset(target)", "Clock", Builtin_ClockReset},
    {"clock_start", 1, V, "clock_start(target)", "Clock", Builtin_ClockStart},
    {"clock_pause", 1, V, "clock_pause(target)", "Clock", Builtin_ClockPause},
    {"clock_stop", 1, V, "clock_stop(target)", "Clock", Builtin_ClockStop},
    {"clock_getbeats", 1, V, "clock_getbeats(target)", "Clock", Builtin_ClockGetBeats},
    {"clock_isrunning", 1, V, "clock_isrunning(target)", "Clock", Builtin_ClockIsRunning},
    {"clock_setoffset", 2, V, "clock_setoffset(target, ms)", "Clock", Builtin_ClockSetOffset},
};

} // namespace

void Engine_RegisterCatalogue(ENGINE* engine)
{
    // A null engine registers nothing.
    if (!engine) return;
    // Each row goes into the engine's script context as a global function, with its flags, help
    // text and category.
    for (const HOST_BUILTIN& b : Host_Builtins)
        Parser_RegisterFunction(&engine->vm, b.name, b.arity, b.handler, b.flags, b.prototype, b.category);
    // This is called once, only after every row has been registered.
    Builtin_AllowBorrowing();
}
