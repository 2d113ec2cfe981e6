// OBJECTALIAS: a window that shows another object elsewhere: it draws the
// target with the target's own drawing at its own size and passes touches on
// to the target as proxy cursors.
#pragma once

#include "foundation/list.h"
#include "runtime/object.h"
#include "windows/cursor.h"
#include "windows/window.h"

struct ALIAS_PROXY;
struct ALIAS_PROXY_LIST : list<ALIAS_PROXY_LIST, ALIAS_PROXY> {};
struct ALIAS_PROXY : element<ALIAS_PROXY_LIST, ALIAS_PROXY> {
    CURSOR* touch = nullptr;
    CURSOR* proxy = nullptr;
};

constexpr u32 ALIAS_PATH_CAPACITY = 256;

struct OBJECTALIAS : WINDOW {
    cstring<ALIAS_PATH_CAPACITY> path;
    ENGINE* engine = nullptr;
    ALIAS_LINK link;
    ALIAS_PROXY_LIST proxies;
    u32 capture = 0;

    OBJECTALIAS();
    ~OBJECTALIAS() override;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

extern OBJECTALIAS Alias_Prototype;
void Alias_StaticInit();

WINDOW* Alias_New();
void Alias_Delete(WINDOW* window);
int Alias_Redraw(WINDOW* window, int width, int height);
long Alias_Message(WINDOW* window, int message, long a, long b, long c);
// Links the alias to the object its path names (from the root object); the
// engine's alias-linked callback hears of it. 1 when linked.
int Alias_Link(OBJECTALIAS* alias);
void Alias_Unlink(OBJECTALIAS* alias);
OBJECT* Alias_GetTarget(OBJECTALIAS* alias);
// The 16 x 16 checkerboard an unlinked alias draws.
BITMAP* Alias_Placeholder();
// Frees the alias's proxy cursors (its target is going away).
void Alias_ForgetTarget(WINDOW* window);
