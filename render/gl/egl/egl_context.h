// The headless GL context backend: EGL on Mesa's surfaceless platform, no
// config. A surface is a framebuffer object (RGBA8 colour, 8-bit stencil) of
// the surface's pixel size in a child context that shares the master. The
// display is opened once per process and never terminated.
#pragma once

#include "render/gl/gl_context.h"

const GLCONTEXT_BACKEND* GlEgl_Backend();
