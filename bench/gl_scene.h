// What the GL benchmarks share: one headless 1920 x 1080 window on EGL
// llvmpipe with the driver installed, the 1000-object scene (a 24 x 24 rounded
// rectangle, a 24 x 24 bitmap and a line each) through the driver and as a
// raw GL loop, and raw programs made without the driver.
#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/gfx.h"
#include "render/gl/gl_api.h"
#include "render/gl/gl_context.h"
#include "render/gl/gles.h"

namespace bench {

constexpr int kWidth = 1920, kHeight = 1080;

struct Scene {
    GLES_CONTEXT* context = nullptr;
    GLSURFACE* surface = nullptr;
    BITMAP* bitmap = nullptr;
    bool ok = false;
};

inline Scene& Shared()
{
    static Scene s = [] {
        setenv("LP_NUM_THREADS", "2", 0);
        Scene s;
        if (!GlContext_CreateMaster(1)) return s;
        Gles_InstallDriver(1.0f);
        s.context = Gles_CreateContext(1);
        s.surface = GlContext_CreateSurface(kWidth, kHeight);
        if (!s.context || !s.surface) return s;
        s.bitmap = static_cast<BITMAP*>(std::calloc(1, sizeof(BITMAP) + 24 * 24 * 4));
        s.bitmap->format = 0x8888;
        s.bitmap->width = s.bitmap->height = 24;
        u32* p = reinterpret_cast<u32*>(s.bitmap + 1);
        for (int i = 0; i < 24 * 24; i++) p[i] = (i % 7 ? 0xC0000000u : 0xFF000000u) | u32(i * 2654435761u >> 8);
        GFXCONTEXT& g = Gfx_Driver.context;
        g.viewScale = 1.0f;
        g.surfaceWidth = g.osWindowWidth = kWidth;
        g.surfaceHeight = g.osWindowHeight = kHeight;
        g.clip = {0, 0, kWidth, kHeight};
        s.ok = true;
        return s;
    }();
    return s;
}

inline void Position(int i, int* x, int* y)
{
    *x = (i * 37) % (kWidth - 48);
    *y = ((i * 37) / (kWidth - 48) * 29 + i * 11) % (kHeight - 48);
}

// The objects of the scene through GFX_DRIVER.
inline void DriverObjects(const Scene& s, int n)
{
    GFX_DRIVER& d = Gfx_Driver;
    for (int i = 0; i < n; i++) {
        int x, y;
        Position(i, &x, &y);
        d.FillRoundRect(x, y, 24, 24, 6, 0x60305070);
        d.DrawBitmap(x + 24, y, s.bitmap, 0, 0);
        d.DrawLine(x, y + 24, x + 48, y + 24, 0x7F7F7F7F);
    }
}

struct RawProgram {
    GLuint program = 0;
    GLint position = -1, texcoord = -1, colorAttrib = -1, color = -1, matrix = -1, tex = -1;
};

inline RawProgram MakeRawProgram(const char* vs, const char* fs)
{
    RawProgram r;
    GLuint v = Gl.CreateShader(GL_VERTEX_SHADER), f = Gl.CreateShader(GL_FRAGMENT_SHADER);
    Gl.ShaderSource(v, 1, &vs, nullptr);
    Gl.ShaderSource(f, 1, &fs, nullptr);
    Gl.CompileShader(v);
    Gl.CompileShader(f);
    r.program = Gl.CreateProgram();
    Gl.AttachShader(r.program, v);
    Gl.AttachShader(r.program, f);
    Gl.LinkProgram(r.program);
    r.position = Gl.GetAttribLocation(r.program, "position");
    r.texcoord = Gl.GetAttribLocation(r.program, "texcoord");
    r.colorAttrib = Gl.GetAttribLocation(r.program, "vcolor");
    r.color = Gl.GetUniformLocation(r.program, "color");
    r.matrix = Gl.GetUniformLocation(r.program, "m");
    r.tex = Gl.GetUniformLocation(r.program, "tex");
    return r;
}

// The screen projection of the whole window.
inline const float* ScreenMatrix()
{
    static const float m[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    return m;
}

// The raw loop's flat program.
inline RawProgram& RawFlat()
{
    static RawProgram r = MakeRawProgram("#version 120\nattribute vec2 position;\nuniform mat4 m;\n"
                                         "void main() { gl_Position = m * vec4(position, 0.0, 1.0); }\n",
                                         "#version 120\nuniform vec4 color;\nvoid main() { gl_FragColor = color; }\n");
    return r;
}

// The textured and tinted program of the two-program raw loop.
inline RawProgram& RawTextured()
{
    static RawProgram r =
        MakeRawProgram("#version 120\nattribute vec2 position;\nattribute vec2 texcoord;\nuniform mat4 m;\n"
                       "varying vec2 t;\n"
                       "void main() { t = texcoord; gl_Position = m * vec4(position, 0.0, 1.0); }\n",
                       "#version 120\nuniform sampler2D tex;\nuniform vec4 color;\nvarying vec2 t;\n"
                       "void main() { gl_FragColor = texture2D(tex, t) * color; }\n");
    return r;
}

// The raw GL peer of DriverObjects: one draw per shape; with two programs it
// switches to the textured program for the bitmap and back. Needs a 32 x 32
// texture bound; leaves the flat program current with blending on.
struct RawObjects {
    std::vector<float> round; // a rounded rectangle's 36 outline points at the origin
    std::vector<float> points = std::vector<float>(72);

    RawObjects()
    {
        const float pi = 3.14159265f;
        for (int k = 0; k < 4; k++) {
            float cx = (k == 0 || k == 1) ? 18.0f : 6.0f, cy = (k == 1 || k == 2) ? 18.0f : 6.0f;
            for (int i = 0; i <= 8; i++) {
                float t = -pi / 2 + float(k) * pi / 2 + float(i) * 0.125f * pi / 2;
                round.push_back(cx + 6 * std::cos(t));
                round.push_back(cy + 6 * std::sin(t));
            }
        }
    }

    void Draw(int n, bool two)
    {
        RawProgram& r = RawFlat();
        RawProgram& t = RawTextured();
        const float uv[8] = {0, 0, 0.75f, 0, 0, 0.75f, 0.75f, 0.75f};
        const float* m = ScreenMatrix();
        Gl.UseProgram(r.program);
        Gl.UniformMatrix4fv(r.matrix, 1, GL_FALSE, m);
        Gl.EnableVertexAttribArray(GLuint(r.position));
        Gl.Enable(GL_BLEND);
        Gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        for (int i = 0; i < n; i++) {
            int xi, yi;
            Position(i, &xi, &yi);
            float x = float(xi), y = float(yi);
            for (int k = 0; k < 72; k += 2) {
                points[k] = round[k] + x;
                points[k + 1] = round[k + 1] + y;
            }
            Gl.Uniform4f(r.color, 0.4f, 0.6f, 0.9f, 0.75f);
            Gl.VertexAttribPointer(GLuint(r.position), 2, GL_FLOAT, GL_FALSE, 0, points.data());
            Gl.DrawArrays(GL_TRIANGLE_FAN, 0, 36);
            const float quad[8] = {x + 24, y, x + 48, y, x + 24, y + 24, x + 48, y + 24};
            if (two) {
                Gl.UseProgram(t.program);
                Gl.UniformMatrix4fv(t.matrix, 1, GL_FALSE, m);
                Gl.EnableVertexAttribArray(GLuint(t.position));
                Gl.EnableVertexAttribArray(GLuint(t.texcoord));
                Gl.Uniform4f(t.color, 1, 1, 1, 1);
                Gl.VertexAttribPointer(GLuint(t.position), 2, GL_FLOAT, GL_FALSE, 0, quad);
                Gl.VertexAttribPointer(GLuint(t.texcoord), 2, GL_FLOAT, GL_FALSE, 0, uv);
                Gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                Gl.UseProgram(r.program);
                Gl.UniformMatrix4fv(r.matrix, 1, GL_FALSE, m);
            } else {
                Gl.Uniform4f(r.color, 1, 1, 1, 0.75f);
                Gl.VertexAttribPointer(GLuint(r.position), 2, GL_FLOAT, GL_FALSE, 0, quad);
                Gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            const float line[4] = {x, y + 24, x + 48, y + 24};
            Gl.Uniform4f(r.color, 1, 1, 1, 1);
            Gl.VertexAttribPointer(GLuint(r.position), 2, GL_FLOAT, GL_FALSE, 0, line);
            Gl.DrawArrays(GL_LINES, 0, 2);
        }
    }
};

// After a raw loop: the driver's cache must not trust what the loop changed.
inline void ForgetRawState(Scene& s)
{
    if (!s.context) return;
    s.context->currentProgram = nullptr;
    s.context->boundTexture = 0;
    s.context->blending = 0;
    s.context->blendSource = s.context->blendDest = 0;
}

} // namespace bench
