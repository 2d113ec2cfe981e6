// The sources of the seven shared shader programs, the projection library
// compiled behind every vertex shader, and the version prefixes.
#include "render/gl/gles.h"

// The vertex shaders declare applyProjection without a body; it is defined in projectionLibrary,
// which is compiled alongside each of them. The texture sample is multiplied by the color uniform,
// so one program serves both tinted and untinted textured drawing.
static const char* const texturedVertex = R"(attribute vec2 position;
attribute vec2 texcoord;
varying mediump vec2 v_texcoord;
vec4 applyProjection(vec2 p);
void main()
{
    v_texcoord = texcoord;
    gl_Position = applyProjection(position);
}
)";

static const char* const texturedFragment = R"(uniform sampler2D tex;
uniform vec4 color;
varying mediump vec2 v_texcoord;
void main()
{
    gl_FragColor = texture2D(tex, v_texcoord) * color;
}
)";

static const char* const flatVertex = R"(attribute vec2 position;
vec4 applyProjection(vec2 p);
void main()
{
    gl_Position = applyProjection(position);
}
)";

static const char* const flatFragment = R"(uniform vec4 color;
void main()
{
    gl_FragColor = color;
}
)";

// Fragments whose final alpha is 0 are discarded rather than written. While a clip mask is being
// drawn, this keeps fully transparent pixels from marking the stencil buffer.
static const char* const texturedDiscardFragment = R"(uniform sampler2D tex;
uniform vec4 color;
varying mediump vec2 v_texcoord;
void main()
{
    vec4 c = texture2D(tex, v_texcoord) * color;
    if (c.a > 0.0)
        gl_FragColor = c;
    else
        discard;
}
)";

static const char* const flatDiscardFragment = R"(uniform vec4 color;
void main()
{
    if (color.a > 0.0)
        gl_FragColor = color;
    else
        discard;
}
)";

static const char* const glyphVertex = R"(attribute vec2 position;
attribute vec2 texcoord;
attribute vec4 color;
varying mediump vec2 vTexCoord;
varying lowp vec4 vColor;
vec4 applyProjection(vec2 p);
void main()
{
    vTexCoord = texcoord;
    vColor = color;
    gl_Position = applyProjection(position);
}
)";

// The coverage value read from the red channel is thickened by the exponent and then shaped by
// gamma. For example, mask 0.5 with smoothing 1 gives exponent 2 and 1 − 0.5² = 0.75. A gamma of 1
// then leaves it at 0.75. A negative smoothing counts as 0, and a gamma of 0 or less counts as 1.
static const char* const glyphCoverageFragment = R"(uniform sampler2D tex;
uniform float uFontSmoothing;
uniform float uGamma;
varying mediump vec2 vTexCoord;
varying lowp vec4 vColor;
void main()
{
    float mask = texture2D(tex, vTexCoord).r;
    float smoothing = max(uFontSmoothing, 0.0);
    float exponent = 1.0 + smoothing;
    float gamma = uGamma > 0.0 ? uGamma : 1.0;
    mask = 1.0 - pow(1.0 - mask, exponent);
    mask = pow(mask, gamma);
    mask = clamp(mask, 0.0, 1.0);
    gl_FragColor = vec4(vColor.rgb, vColor.a * mask);
}
)";

// sd is the median of the three channels minus 0.5. For s = (0.6, 0.7, 0.2): max(min(0.6, 0.7),
// min(0.7, 0.2)) = 0.6, so sd = 0.1. fwidth makes the edge ramp one screen pixel wide, and
// uStrokeBias shifts that ramp. The ES prefix enables the derivatives extension that fwidth needs.
static const char* const distanceFieldFragment = R"(uniform sampler2D tex;
uniform float uStrokeBias;
varying mediump vec2 vTexCoord;
varying lowp vec4 vColor;
void main()
{
    vec3 s = texture2D(tex, vTexCoord).rgb;
    float sd = max(min(s.r, s.g), min(max(s.r, s.g), s.b)) - 0.5;
    float w = fwidth(sd);
    float alpha = smoothstep(-w + uStrokeBias, w + uStrokeBias, sd);
    gl_FragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

static const char* const vertexColorVertex = R"(attribute vec2 position;
attribute vec4 color;
varying lowp vec4 vColor;
vec4 applyProjection(vec2 p);
void main()
{
    vColor = color;
    gl_Position = applyProjection(position);
}
)";

static const char* const vertexColorFragment = R"(varying lowp vec4 vColor;
void main()
{
    gl_FragColor = vColor;
}
)";

// The 2D point is given z = 0 and w = 1, so the model-view matrix is applied first and the
// projection matrix last.
static const char* const projectionLibrary = R"(uniform mat4 projectionMatrix;
uniform mat4 modelViewMatrix;
vec4 applyProjection(vec2 p)
{
    return projectionMatrix * modelViewMatrix * vec4(p.x, p.y, 0.0, 1.0);
}
)";

const char* Gles_ShaderSource(int program, bool fragment)
{
    // Each row is {vertex, fragment}, and a program index selects the row directly. The row order
    // must therefore follow the program numbering. The glyph and the two textured pairs each reuse
    // one vertex shader.
    static const char* const sources[GLES_PROGRAM_COUNT][2] = {
        {texturedVertex, texturedFragment},        {flatVertex, flatFragment},
        {texturedVertex, texturedDiscardFragment}, {flatVertex, flatDiscardFragment},
        {glyphVertex, glyphCoverageFragment},      {glyphVertex, distanceFieldFragment},
        {vertexColorVertex, vertexColorFragment},
    };
    // An index outside the table gives null instead of reading past it.
    if (program < 0 || program >= GLES_PROGRAM_COUNT) return nullptr;
    return sources[program][fragment ? 1 : 0];
}

const char* Gles_ProjectionLibrary() { return projectionLibrary; }

const char* Gles_VersionPrefix(u32 desktop)
{
    // GLSL 1.20 has no precision qualifiers, so lowp, mediump and highp are defined away to
    // nothing. GLSL ES 1.00 needs a default float precision, and it needs the derivatives
    // extension enabled.
    return desktop ? "#version 120\n#define lowp\n#define mediump\n#define highp\n"
                   : "#version 100\n#extension GL_OES_standard_derivatives : enable\nprecision highp float;\n";
}
