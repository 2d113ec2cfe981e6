// Paths in the scope tree: dotted script names (Page1.Fader1.x) and
// "/"-separated OSC addresses.
#include "script/symbol.h"

// Reads the next component into key (cut to a name's 67 characters) and
// steps over the separator behind it. *more tells whether another component
// follows.
static const char* Path_Next(cstring<68>* key, const char* p, bool* more)
{
    p = key->ReadToken(p, "./", true);
    *more = p && *p;
    if (*more && (*p == '.' || *p == '/')) p++;
    return p;
}

SYMBOL* Scope_FindSymbolPath(SCOPE* scope, const char* path, SCOPE** outScope)
{
    if (!scope || !path) return nullptr;
    cstring<68> key;
    bool more;
    const char* p = Path_Next(&key, path, &more);
    if (!key.length) {
        if (outScope) *outScope = scope;
        return nullptr;
    }
    // The first component: in the scope or the nearest ancestor that has it.
    SCOPE* s = scope;
    for (;;) {
        if (!more)
            if (SYMBOL* symbol = Scope_FindSymbol(s, key.text)) return symbol;
        if (SCOPE* child = Scope_FindChild(s, key.text)) {
            if (!more) {
                if (outScope) *outScope = s;
                return nullptr;
            }
            s = child;
            break;
        }
        s = Scope_Parent(s);
        if (!s) return nullptr;
    }
    // Every later component strictly downward.
    for (;;) {
        p = Path_Next(&key, p, &more);
        if (!more) {
            if (SYMBOL* symbol = Scope_FindSymbol(s, key.text)) return symbol;
            if (Scope_FindChild(s, key.text) && outScope) *outScope = s;
            return nullptr;
        }
        s = Scope_FindChild(s, key.text);
        if (!s) return nullptr;
    }
}

SCOPE* Scope_FindScopePath(SCOPE* scope, const char* path)
{
    if (!scope || !path) return nullptr;
    cstring<68> key;
    bool more;
    const char* p = Path_Next(&key, path, &more);
    if (!key.length) return nullptr;
    SCOPE* s = scope;
    SCOPE* child;
    while (!(child = Scope_FindChild(s, key.text))) {
        s = Scope_Parent(s);
        if (!s) return nullptr;
    }
    s = child;
    while (more) {
        p = Path_Next(&key, p, &more);
        s = Scope_FindChild(s, key.text);
        if (!s) return nullptr;
    }
    return s;
}

// Appends the names from the topmost scope below the root down to scope,
// each followed by the separator.
static void Path_AppendScopes(const SCOPE* scope, string* out, char separator)
{
    const SCOPE* parent = Scope_Parent(scope);
    if (!parent) return; // the root is never part of a path
    Path_AppendScopes(parent, out, separator);
    out->AppendString(scope);
    out->AppendChar(separator);
}

void Scope_BuildPath(const SCOPE* scope, const char* name, string* out, char separator, char leading)
{
    if (!out) return;
    out->Clear();
    if (leading) out->AppendChar(leading);
    if (scope) Path_AppendScopes(scope, out, separator);
    if (name)
        out->Append(name);
    else if (scope && Scope_Parent(scope) && out->length && out->text[out->length - 1] == separator)
        out->PopChar();
}
