/*
 * Counts calls made through the Gl table. Install replaces each entry with a generated wrapper
 * that adds one to a per-name counter and then forwards to a saved copy of the entry that was live
 * before. Install has to run after the real table is loaded, because it copies whatever Gl holds
 * at that moment.
 */
#include "tests/render/gl_counter.h"

#include "render/gl/gl_api.h"

// This copy of the table is what every wrapper forwards to, so it must never itself hold the
// counting wrappers.
static GL_API real;

std::map<std::string, int>& GlCounter_Calls()
{
    static std::map<std::string, int> calls;
    return calls;
}

void GlCounter_Reset() { GlCounter_Calls().clear(); }

int GlCounter_Get(const std::string& name)
{
    auto found = GlCounter_Calls().find(name);
    return found == GlCounter_Calls().end() ? 0 : found->second;
}

#define GL_COUNTER_WRAPPER(ret, name, params, args, lookup)                                                            \
    static ret Count##name params                                                                                      \
    {                                                                                                                  \
        GlCounter_Calls()[#name]++;                                                                                    \
        return real.name args;                                                                                         \
    }
GL_API_FUNCTIONS(GL_COUNTER_WRAPPER)
#undef GL_COUNTER_WRAPPER

void GlCounter_Install()
{
    // The copy is taken before the swap, so a wrapper never forwards to itself.
    real = Gl;
#define GL_COUNTER_SET(ret, name, params, args, lookup) Gl.name = Count##name;
    GL_API_FUNCTIONS(GL_COUNTER_SET)
#undef GL_COUNTER_SET
    GlCounter_Reset();
}
