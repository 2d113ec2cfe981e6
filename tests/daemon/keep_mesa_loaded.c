/* Preloaded into the daemon programs the X tests start: Mesa's libraries stay
 * loaded after SDL lets them go at exit, so the two blocks Mesa's software
 * renderer keeps are still held by its data at the leak check (or named,
 * tests/lsan.supp). Unloaded, they show up as leaks of no library. */
#include <dlfcn.h>

__attribute__((constructor)) static void KeepMesaLoaded(void)
{
    static const char* const libraries[] = {"libEGL_mesa.so.0",
                                            "libGLX_mesa.so.0",
                                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                            "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                                            "libEGL.so.1",
                                            "libGL.so.1",
                                            "libGLX.so.0",
                                            "libGLdispatch.so.0"};
    for (unsigned i = 0; i < sizeof libraries / sizeof libraries[0]; i++)
        dlopen(libraries[i], RTLD_NOW | RTLD_NODELETE);
}
