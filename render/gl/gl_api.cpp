// Looking up the GL entry points once per kind of GL.
#include "render/gl/gl_api.h"

#include <string>

// Every entry stays null until a load succeeds.
GL_API Gl = {};

static int loadedKind = -1; // -1: nothing loaded, else the desktop flag

static void* Find(void* (*get)(const char*), const char* name, int lookup, u32 desktop)
{
    // For example, "GenFramebuffers" is looked up as "glGenFramebuffers".
    std::string base = std::string("gl") + name;
    if (lookup == 0) return get(base.c_str());
    // Row 0 is for GL ES and tries no suffix, then OES, then EXT. Row 1 is for desktop GL and
    // tries EXT, then no suffix, then ARB.
    const char* order[2][3] = {{"", "OES", "EXT"}, {"EXT", "", "ARB"}};
    for (const char* suffix : order[desktop ? 1 : 0]) {
        if (void* p = get((base + suffix).c_str())) return p;
    }
    return nullptr;
}

bool GlApi_Load(void* (*getProcAddress)(const char* name), u32 desktop)
{
    if (!getProcAddress) return false;
    // The same kind as the last successful load returns at once, with no lookups.
    if (loadedKind == int(desktop != 0)) return true;
    // Entries are gathered in a local table, so Gl is replaced only when every entry was found.
    GL_API api = {};
    bool complete = true;
// For each entry, stores the looked-up pointer and marks the load incomplete when the lookup
// fails.
#define GL_API_LOAD(ret, name, params, args, lookup)                                                                   \
    api.name = reinterpret_cast<ret(*) params>(Find(getProcAddress, #name, lookup, desktop));                          \
    if (!api.name) complete = false;
    GL_API_FUNCTIONS(GL_API_LOAD)
#undef GL_API_LOAD
    if (!complete) return false;
    Gl = api;
    loadedKind = desktop != 0;
    return true;
}

void GlApi_Reset()
{
    Gl = GL_API{};
    // The next GlApi_Load looks up every entry again, whichever kind it asks for.
    loadedKind = -1;
}
