// The GL entry points the drawing driver uses, loaded once through the GL
// context backend's proc-address lookup. Every GL call of the driver goes
// through Gl, so a test can put counting wrappers in front of any entry.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include "foundation/base.h"

// X(return type, name, parameter list, argument list, lookup): lookup 0 is a core
// name, 1 a framebuffer-family name that desktop GL 2.1 offers with the EXT
// suffix and GL ES 2 without one.
#define GL_API_FUNCTIONS(X)                                                                                            \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), 0)                                       \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), 0)                                        \
    X(void, Enable, (GLenum cap), (cap), 0)                                                                            \
    X(void, Disable, (GLenum cap), (cap), 0)                                                                           \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), 0)                                 \
    X(void, Clear, (GLbitfield mask), (mask), 0)                                                                       \
    X(void, ClearStencil, (GLint s), (s), 0)                                                                           \
    X(void, BlendFuncSeparate, (GLenum sc, GLenum dc, GLenum sa, GLenum da), (sc, dc, sa, da), 0)                      \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a), 0)                          \
    X(void, StencilFunc, (GLenum f, GLint ref, GLuint mask), (f, ref, mask), 0)                                        \
    X(void, StencilOp, (GLenum sf, GLenum df, GLenum dp), (sf, df, dp), 0)                                             \
    X(void, LineWidth, (GLfloat w), (w), 0)                                                                            \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), 0)                            \
    X(void, GetIntegerv, (GLenum name, GLint * v), (name, v), 0)                                                       \
    X(GLenum, GetError, (), (), 0)                                                                                     \
    X(const GLubyte*, GetString, (GLenum name), (name), 0)                                                             \
    X(void, Finish, (), (), 0)                                                                                         \
    X(void, PixelStorei, (GLenum name, GLint v), (name, v), 0)                                                         \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p), (x, y, w, h, f, t, p),  \
      0)                                                                                                               \
    X(void, GenTextures, (GLsizei n, GLuint * t), (n, t), 0)                                                           \
    X(void, DeleteTextures, (GLsizei n, const GLuint* t), (n, t), 0)                                                   \
    X(void, BindTexture, (GLenum target, GLuint t), (target, t), 0)                                                    \
    X(void, TexParameteri, (GLenum target, GLenum name, GLint v), (target, name, v), 0)                                \
    X(void, TexImage2D,                                                                                                \
      (GLenum tg, GLint l, GLint inf, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum t, const void* p),               \
      (tg, l, inf, w, h, b, f, t, p), 0)                                                                               \
    X(void, TexSubImage2D,                                                                                             \
      (GLenum tg, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, const void* p),                 \
      (tg, l, x, y, w, h, f, t, p), 0)                                                                                 \
    X(void, ActiveTexture, (GLenum unit), (unit), 0)                                                                   \
    X(GLuint, CreateShader, (GLenum kind), (kind), 0)                                                                  \
    X(void, ShaderSource, (GLuint s, GLsizei n, const GLchar* const* src, const GLint* len), (s, n, src, len), 0)      \
    X(void, CompileShader, (GLuint s), (s), 0)                                                                         \
    X(void, GetShaderiv, (GLuint s, GLenum name, GLint * v), (s, name, v), 0)                                          \
    X(void, GetShaderInfoLog, (GLuint s, GLsizei max, GLsizei * len, GLchar * log), (s, max, len, log), 0)             \
    X(GLuint, CreateProgram, (), (), 0)                                                                                \
    X(void, AttachShader, (GLuint p, GLuint s), (p, s), 0)                                                             \
    X(void, LinkProgram, (GLuint p), (p), 0)                                                                           \
    X(void, ValidateProgram, (GLuint p), (p), 0)                                                                       \
    X(void, GetProgramiv, (GLuint p, GLenum name, GLint * v), (p, name, v), 0)                                         \
    X(void, GetProgramInfoLog, (GLuint p, GLsizei max, GLsizei * len, GLchar * log), (p, max, len, log), 0)            \
    X(void, UseProgram, (GLuint p), (p), 0)                                                                            \
    X(GLint, GetAttribLocation, (GLuint p, const GLchar* name), (p, name), 0)                                          \
    X(GLint, GetUniformLocation, (GLuint p, const GLchar* name), (p, name), 0)                                         \
    X(void, Uniform1f, (GLint l, GLfloat a), (l, a), 0)                                                                \
    X(void, Uniform2f, (GLint l, GLfloat a, GLfloat b), (l, a, b), 0)                                                  \
    X(void, Uniform3f, (GLint l, GLfloat a, GLfloat b, GLfloat c), (l, a, b, c), 0)                                    \
    X(void, Uniform4f, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d), 0)                      \
    X(void, Uniform1i, (GLint l, GLint a), (l, a), 0)                                                                  \
    X(void, Uniform2i, (GLint l, GLint a, GLint b), (l, a, b), 0)                                                      \
    X(void, Uniform3i, (GLint l, GLint a, GLint b, GLint c), (l, a, b, c), 0)                                          \
    X(void, Uniform4i, (GLint l, GLint a, GLint b, GLint c, GLint d), (l, a, b, c, d), 0)                              \
    X(void, UniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* m), (l, n, t, m), 0)                    \
    X(void, EnableVertexAttribArray, (GLuint i), (i), 0)                                                               \
    X(void, DisableVertexAttribArray, (GLuint i), (i), 0)                                                              \
    X(void, VertexAttribPointer, (GLuint i, GLint n, GLenum t, GLboolean nm, GLsizei st, const void* p),               \
      (i, n, t, nm, st, p), 0)                                                                                         \
    X(void, GenerateMipmap, (GLenum target), (target), 1)                                                              \
    X(void, GenFramebuffers, (GLsizei n, GLuint * f), (n, f), 1)                                                       \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* f), (n, f), 1)                                               \
    X(void, BindFramebuffer, (GLenum target, GLuint f), (target, f), 1)                                                \
    X(void, FramebufferTexture2D, (GLenum tg, GLenum at, GLenum tt, GLuint t, GLint l), (tg, at, tt, t, l), 1)         \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target), 1)                                                    \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * r), (n, r), 1)                                                      \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* r), (n, r), 1)                                              \
    X(void, BindRenderbuffer, (GLenum target, GLuint r), (target, r), 1)                                               \
    X(void, RenderbufferStorage, (GLenum tg, GLenum f, GLsizei w, GLsizei h), (tg, f, w, h), 1)                        \
    X(void, RenderbufferStorageMultisample, (GLenum tg, GLsizei s, GLenum f, GLsizei w, GLsizei h), (tg, s, f, w, h),  \
      1)                                                                                                               \
    X(void, FramebufferRenderbuffer, (GLenum tg, GLenum at, GLenum rt, GLuint r), (tg, at, rt, r), 1)                  \
    X(void, BlitFramebuffer,                                                                                           \
      (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield m, GLenum fl),               \
      (a, b, c, d, e, f, g, h, m, fl), 1)

// Holds one function pointer per GL_API_FUNCTIONS entry, in list order, named without the "gl"
// prefix; for example, glBindFramebuffer is called as Gl.BindFramebuffer.
struct GL_API {
// Turns each entry into a pointer field: X(void, Enable, (GLenum cap), (cap), 0) becomes void
// (*Enable)(GLenum cap). The argument list and the lookup kind are not used here.
#define GL_API_FIELD(ret, name, params, args, lookup) ret(*name) params;
    // A new entry in GL_API_FUNCTIONS adds a field here and is also required by GlApi_Load, so one
    // name the platform lacks makes the whole load fail.
    GL_API_FUNCTIONS(GL_API_FIELD)
#undef GL_API_FIELD
};

// The loaded entry points; every field null until GlApi_Load succeeds.
extern GL_API Gl;

// Looks every entry up (framebuffer-family names with the EXT suffix first on
// desktop GL, without a suffix first on GL ES). Returns false, leaving Gl
// empty, when any entry is missing. Loading again for the same kind does
// nothing, so wrappers a test put in front of entries stay.
bool GlApi_Load(void* (*getProcAddress)(const char* name), u32 desktop);
// Forgets the table (the next load looks every entry up again).
void GlApi_Reset();
