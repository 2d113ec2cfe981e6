// What every owner of a bitmap does before freeing it.
#include "render/gfx.h"

void Bitmap_ReleaseTexture(BITMAP* bitmap)
{
    if (!bitmap) return;
    void (*release)(void*) = bitmap->release;
    void* arg = bitmap->releaseArg;
    // Cleared first, so that a release that frees other bitmaps can never
    // come back to this one.
    bitmap->release = nullptr;
    bitmap->releaseArg = nullptr;
    if (release) release(arg);
    bitmap->texture = nullptr;
}
