// Compiling and linking programs, their cached locations, making a program
// current, and the user-program slots 29 to 36.
#include <cstring>
#include <new>

#include "foundation/log.h"
#include "render/gl/gles_local.h"

// Links one program per built-in shader into a table shared by every context, and exposes user
// programs through the Gfx program slots. Shaders compile with a version prefix chosen by the
// current context's desktop flag, so a context must be current before anything links. Each program
// record caches its attribute and uniform locations. Gles_BindProgram makes a record current both
// in GL and in the context, uploading the matrices and enabling the arrays the record has.
GLES_PROGRAM* Gles_Programs[GLES_PROGRAM_COUNT] = {};

static u32 CurrentDesktopFlag()
{
    GLES_CONTEXT* c = Gles_Current();
    // With no current context the flag defaults to 1.
    return c ? c->desktop : 1;
}

u32 Gles_CompileShader(const char* const* sources, int count, u32 kind)
{
    const char* all[8];
    // Slot 0 holds the version prefix, so at most 7 sources fit the eight-entry array; a negative
    // or larger count yields 0.
    if (count < 0 || count > 7) return 0;
    all[0] = Gles_VersionPrefix(CurrentDesktopFlag());
    for (int i = 0; i < count; i++) all[i + 1] = sources[i];
    GLuint shader = Gl.CreateShader(kind);
    if (!shader) return 0;
    Gl.ShaderSource(shader, count + 1, all, nullptr);
    Gl.CompileShader(shader);
    GLint ok = 0;
    Gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[257] = {};
        // The info log is cut to 256 characters, and a failed compile returns 0.
        Gl.GetShaderInfoLog(shader, 256, nullptr, log);
        Mac_Log("%s", log);
        return 0;
    }
    return shader;
}

i32 Gles_GetUniformLocation(GLES_PROGRAM* p, const char* name)
{
    if (!p || !name) return -1;
    auto found = p->uniformCache.find(name);
    if (found != p->uniformCache.end()) return found->second;
    i32 location = Gl.GetUniformLocation(p->program, name);
    // Missing names are cached too, as -1, so a later lookup of the same name skips the GL query.
    p->uniformCache.emplace(name, location);
    return location;
}

i32 Gles_GetAttribLocation(GLES_PROGRAM* p, const char* name)
{
    if (!p || !name) return -1;
    auto found = p->attribCache.find(name);
    if (found != p->attribCache.end()) return found->second;
    i32 location = Gl.GetAttribLocation(p->program, name);
    p->attribCache.emplace(name, location);
    return location;
}

GLES_PROGRAM* Gles_LinkProgram(const char* vertexSource, const char* fragmentSource)
{
    if (!vertexSource && !fragmentSource) return nullptr;
    // A single missing source is taken from the built-in textured program, so a caller may supply
    // just one stage; with neither source, nothing is linked.
    if (!vertexSource) vertexSource = Gles_ShaderSource(GLES_TEXTURED, false);
    if (!fragmentSource) fragmentSource = Gles_ShaderSource(GLES_TEXTURED, true);
    // The projection library is compiled as a second string of the same vertex shader, after the
    // caller's source.
    const char* vertex[2] = {vertexSource, Gles_ProjectionLibrary()};
    u32 vs = Gles_CompileShader(vertex, 2, GL_VERTEX_SHADER);
    if (!vs) return nullptr;
    u32 fs = Gles_CompileShader(&fragmentSource, 1, GL_FRAGMENT_SHADER);
    if (!fs) return nullptr;
    GLuint program = Gl.CreateProgram();
    Gl.AttachShader(program, vs);
    Gl.AttachShader(program, fs);
    Gl.LinkProgram(program);
    GLint ok = 0;
    Gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[257] = {};
        Gl.GetProgramInfoLog(program, 256, nullptr, log);
        Mac_Log("%s", log);
        return nullptr;
    }
    Gl.ValidateProgram(program);
    GLES_PROGRAM* p = new (std::nothrow) GLES_PROGRAM();
    if (!p) return nullptr;
    p->uniformCache.max_load_factor(1.0f);
    p->attribCache.max_load_factor(1.0f);
    p->program = program;
    // The attribute and the uniform both named "color" are looked up separately; a program may
    // have either, both or neither, and -1 marks an absent one.
    p->position = Gles_GetAttribLocation(p, "position");
    p->texcoord = Gles_GetAttribLocation(p, "texcoord");
    p->projectionMatrix = Gles_GetUniformLocation(p, "projectionMatrix");
    p->modelViewMatrix = Gles_GetUniformLocation(p, "modelViewMatrix");
    p->tex = Gles_GetUniformLocation(p, "tex");
    p->color = Gles_GetUniformLocation(p, "color");
    p->colorAttrib = Gles_GetAttribLocation(p, "color");
    return p;
}

bool Gles_BuildPrograms(GLES_CONTEXT* c, u32 desktop)
{
    c->desktop = desktop;
    // The context is made current here because Gles_CompileShader reads the desktop flag from the
    // current context.
    Gles_SetCurrentContext(c);
    bool all = true;
    for (int i = 0; i < GLES_PROGRAM_COUNT; i++) {
        // The table is shared, so only missing entries are linked and those linked by an earlier
        // context are reused. A failure leaves the successful entries in place for the next
        // attempt.
        if (!Gles_Programs[i])
            Gles_Programs[i] = Gles_LinkProgram(Gles_ShaderSource(i, false), Gles_ShaderSource(i, true));
        if (!Gles_Programs[i]) all = false;
    }
    if (!all) return false;
    c->flatProgram = Gles_Programs[GLES_FLAT];
    c->texturedProgram = Gles_Programs[GLES_TEXTURED];
    return true;
}

void Gles_BindProgram(GLES_CONTEXT* c, GLES_PROGRAM* p)
{
    // Rebinding the current program does nothing, so matrices and arrays are set up once per
    // switch.
    if (!c || !p || c->currentProgram == p) return;
    Gl.UseProgram(p->program);
    c->currentProgram = p;
    // Both matrices are pushed at each switch, since the context's matrices may have changed while
    // another program was in use; UploadMatrix skips values the program already holds.
    Gles_UploadProjection(c);
    Gles_UploadModelView(c);
    Gl.ActiveTexture(GL_TEXTURE0);
    // The sampler named "tex" always reads unit 0, the unit the texture cache tracks.
    Gl.Uniform1i(p->tex, 0);
    if (p->position >= 0) Gl.EnableVertexAttribArray(GLuint(p->position));
    if (p->texcoord >= 0) Gl.EnableVertexAttribArray(GLuint(p->texcoord));
    if (p->colorAttrib >= 0) Gl.EnableVertexAttribArray(GLuint(p->colorAttrib));
}

// --- Slots 29 to 36 ---

static void* CreateProgram(const char* vertexSource, const char* fragmentSource)
{
    // Nothing can be compiled before a context is current (GL may not even be loaded).
    if (!Gles_Current() || !Gl.CreateShader) return nullptr;
    return Gles_LinkProgram(vertexSource, fragmentSource);
}

static void UseProgram(void* program)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c) return;
    GLES_PROGRAM* p = static_cast<GLES_PROGRAM*>(program);
    c->userProgram = p;
    // A null program clears the user selection and falls back to the flat program.
    Gles_BindProgram(c, p ? p : Gles_Programs[GLES_FLAT]);
}

static void DeleteProgram(void* program)
{
    GLES_PROGRAM* p = static_cast<GLES_PROGRAM*>(program);
    if (!p) return;
    // A record still in use is forgotten first, so that nothing draws with it.
    for (GLES_CONTEXT* c = Gles_State.contexts.first; c; c = c->next) {
        if (c->userProgram == p) c->userProgram = nullptr;
        // Clearing currentProgram makes the next Gles_BindProgram issue UseProgram again rather
        // than trust a deleted record.
        if (c->currentProgram == p) c->currentProgram = nullptr;
    }
    delete p;
}

static int GetAttribLocation(void* program, const char* name)
{
    return Gles_GetAttribLocation(static_cast<GLES_PROGRAM*>(program), name);
}

static int GetUniformLocation(void* program, const char* name)
{
    return Gles_GetUniformLocation(static_cast<GLES_PROGRAM*>(program), name);
}

static void SetUniformFloat(void* program, const char* name, const float* v, int count)
{
    // As with any glUniform call, the values land in the program GL has in use; counts outside 1
    // to 4 set nothing.
    if (!program || !v) return;
    i32 l = Gles_GetUniformLocation(static_cast<GLES_PROGRAM*>(program), name);
    if (l < 0) return;
    switch (count) {
    case 1: Gl.Uniform1f(l, v[0]); break;
    case 2: Gl.Uniform2f(l, v[0], v[1]); break;
    case 3: Gl.Uniform3f(l, v[0], v[1], v[2]); break;
    case 4: Gl.Uniform4f(l, v[0], v[1], v[2], v[3]); break;
    default: break;
    }
}

static void SetUniformInt(void* program, const char* name, const int* v, int count)
{
    // The same rules as SetUniformFloat apply, for integer vectors.
    if (!program || !v) return;
    i32 l = Gles_GetUniformLocation(static_cast<GLES_PROGRAM*>(program), name);
    if (l < 0) return;
    switch (count) {
    case 1: Gl.Uniform1i(l, v[0]); break;
    case 2: Gl.Uniform2i(l, v[0], v[1]); break;
    case 3: Gl.Uniform3i(l, v[0], v[1], v[2]); break;
    case 4: Gl.Uniform4i(l, v[0], v[1], v[2], v[3]); break;
    default: break;
    }
}

static void SetUniformTexture(void* program, const char* name, int unit, BITMAP* bitmap)
{
    GLES_PROGRAM* p = static_cast<GLES_PROGRAM*>(program);
    if (!p || !bitmap) return;
    GLES_TEXTURE* t = Gles_TextureOf(bitmap);
    if (!t) return;
    i32 l = Gles_GetUniformLocation(p, name);
    Gl.ActiveTexture(GL_TEXTURE0 + GLenum(unit));
    Gl.Uniform1i(l, unit);
    GLES_CONTEXT* c = Gles_Current();
    // The context's cache describes unit 0 only; another unit is bound
    // directly and unit 0 made active again, so that later drawing binds
    // its textures where the cache says they are.
    if (unit == 0) {
        Gles_BindTexture(c, t->texture);
    } else {
        Gl.BindTexture(GL_TEXTURE_2D, t->texture);
    }
    // Every sampled bitmap gets linear filtering and edge clamping; the texture's parameter cache
    // turns repeats into no GL calls.
    Gles_SetFilters(t, GL_LINEAR, GL_LINEAR);
    Gles_SetWrap(t, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    if (unit != 0) Gl.ActiveTexture(GL_TEXTURE0);
}

void Gles_InstallProgramSlots(GFX_DRIVER* d)
{
    d->CreateProgram = CreateProgram;
    d->UseProgram = UseProgram;
    d->DeleteProgram = DeleteProgram;
    d->GetAttribLocation = GetAttribLocation;
    d->GetUniformLocation = GetUniformLocation;
    d->SetUniformFloat = SetUniformFloat;
    d->SetUniformInt = SetUniformInt;
    d->SetUniformTexture = SetUniformTexture;
}
