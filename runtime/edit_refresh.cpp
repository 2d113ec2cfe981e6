// The passes after an edit, limited to what it touched.
#include "runtime/edit_refresh.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "runtime/afterload.h"
#include "foundation/text.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "windows/window.h"

namespace {

// Past this the journal keeps only its overflow mark: an edit that names
// this much (a paste of thousands of objects) compiles every code that
// names anything, as a load does.
constexpr u32 ENGINE_NAME_JOURNAL_BYTES = 1 << 16;
// Symbol names are cut to this many characters when stored.
constexpr size_t NAME_STORED = 67;

bool Name_IsPart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The noted names as a set, for the words of code texts.
struct NOTED_NAMES {
    std::string copy; // the journal may grow while code is compiled
    std::unordered_set<std::string_view> names;
    bool all = false; // the journal overflowed

    explicit NOTED_NAMES(const ENGINE* engine)
    {
        all = engine->changedNamesOverflow != 0;
        if (engine->changedNames.text) copy.assign(engine->changedNames.text, engine->changedNames.length);
        const char* p = copy.data();
        for (size_t at = 0, start = 0; at < copy.size(); at++) {
            if (p[at] != '\n') continue;
            names.insert(std::string_view(p + start, std::min<size_t>(at - start, NAME_STORED)));
            start = at + 1;
        }
    }
    bool Any() const { return all || !names.empty(); }
    // A word of the text (a run of identifier characters) is a noted name.
    bool Mentioned(const string* text) const
    {
        if (all) return true;
        const char* s = text->text;
        for (u32 i = 0; s && i < text->length;) {
            if (!Name_IsPart(s[i])) {
                i++;
                continue;
            }
            u32 start = i;
            while (i < text->length && Name_IsPart(s[i])) i++;
            if (s[start] >= '0' && s[start] <= '9') continue; // a number
            if (names.count(std::string_view(s + start, std::min<size_t>(i - start, NAME_STORED)))) return true;
        }
        return false;
    }
};

// Code elsewhere in the tree: emptied because a symbol it named went away,
// or naming symbols (or failing to) where a noted name may now decide.
bool Refresh_PickElsewhere(const CODE_BLOCK* code, const string* text, void* argument)
{
    if (code->state == CODE_NONE) return true;
    const NOTED_NAMES* noted = static_cast<const NOTED_NAMES*>(argument);
    return noted->Any() && noted->Mentioned(text) && Code_IsStale(code);
}

void Refresh_Elsewhere(OBJECT* object, void* argument)
{
    Object_RecompileWhere(object, Refresh_PickElsewhere, argument);
}

// The objects at and below window (depth first).
void Refresh_CollectSubtree(WINDOW* window, std::vector<OBJECT*>* out)
{
    if (OBJECT* o = Object_Cast(window)) out->push_back(o);
    for (WINDOW* c = window->first; c; c = c->next) Refresh_CollectSubtree(c, out);
}

} // namespace

void Engine_NoteName(ENGINE* engine, const char* name)
{
    if (!engine || !name || !*name || engine->changedNamesOverflow) return;
    u32 length = u32(Str_Length(name));
    if (engine->changedNames.length + length + 1 > ENGINE_NAME_JOURNAL_BYTES) {
        engine->changedNamesOverflow = 1;
        engine->changedNames.Clear();
        return;
    }
    u32 before = engine->changedNames.length;
    engine->changedNames.AppendN(name, i32(length));
    engine->changedNames.AppendChar('\n');
    // A journal that could not grow stands for every name.
    if (engine->changedNames.length != before + length + 1) engine->changedNamesOverflow = 1;
}

void Engine_ClearNames(ENGINE* engine)
{
    if (!engine) return;
    engine->changedNames.Clear();
    engine->changedNamesOverflow = 0;
}

void Engine_RefreshEdited(ENGINE* engine, const ENGINE_EDITED* edited, u32 count)
{
    if (!engine || !engine->rootObject) return;
    std::vector<OBJECT*> touched;
    for (u32 i = 0; i < count; i++) {
        WINDOW* w = edited[i].window;
        if (!Window_IsWindow(w)) continue;
        if (edited[i].subtree)
            Refresh_CollectSubtree(w, &touched);
        else if (OBJECT* o = Object_Cast(w))
            touched.push_back(o);
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (OBJECT* o : touched) Object_NotifyRecords(o, engine);
    for (OBJECT* o : touched) Object_Recompile(o);
    {
        NOTED_NAMES noted(engine);
        Object_ForEachInTree(engine->rootObject, Refresh_Elsewhere, &noted);
    }
    Engine_ClearNames(engine);
    Engine_RelinkAliases(engine);
    Engine_RunLoadScripts(engine);
}
