// The sources of the canvas's gradient and blur programs. The vertex stages
// declare applyProjection; the driver supplies it and the version line.
#include "objects/canvas/canvas_gl.h"

static const char* const gradientVertex = R"(attribute vec2 position;
varying vec2 v_pos;
vec4 applyProjection(vec2 p);
void main()
{
    v_pos = position;
    gl_Position = applyProjection(position);
}
)";

// Two equal points give the first colour rather than a division by zero.
static const char* const linearFragment = R"(uniform sampler2D tex;
uniform vec2 p1;
uniform vec2 p2;
varying vec2 v_pos;
void main()
{
    vec2 d = p2 - p1;
    float len2 = dot(d, d);
    float t = len2 > 0.0 ? dot(d, v_pos - p1) / len2 : 0.0;
    gl_FragColor = texture2D(tex, vec2(t, 0.0));
}
)";

// Circle 1 is the smaller one. Equal radii have no lower limit for the
// parameter (the limit of r1 / (r1 - r2) as the radii meet).
static const char* const radialFragment = R"(uniform sampler2D tex;
uniform vec2 p1;
uniform vec2 p2;
uniform float r1;
uniform float r2;
uniform float A;
varying vec2 v_pos;
void main()
{
    const float eps = 0.0001;
    float minT = r1 == r2 ? -1.0e30 : r1 / (r1 - r2);
    vec2 v = v_pos;
    float B = 2.0 * ((p1.x - v.x) * (p2.x - p1.x) + (p1.y - v.y) * (p2.y - p1.y) - r1 * (r2 - r1));
    float C = dot(v, v) + dot(p1, p1) - 2.0 * (v.x * p1.x + v.y * p1.y) - r1 * r1;
    float f = 0.0;
    if (abs(A) < eps) {
        if (abs(B) < eps) {
            if (!(C < 0.0)) discard;
        } else {
            float k = -C / B;
            if (!(k >= minT)) discard;
            f = B > 0.0 ? 0.0 : k;
        }
    } else {
        float delta = B * B - 4.0 * A * C;
        if (abs(delta) < eps) {
            float k = A > 0.0 ? -B / (2.0 * A) : 0.0;
            if (!(k >= minT)) discard;
            f = k;
        } else if (delta < 0.0) {
            if (A >= 0.0) discard;
        } else {
            float root = sqrt(delta);
            float k1 = (-B - root) / (2.0 * A);
            float k2 = (-B + root) / (2.0 * A);
            if (A < 0.0) {
                float s = k1;
                k1 = k2;
                k2 = s;
                if (k1 >= minT) f = 0.0;
                else if (k2 >= minT) f = k2;
                else discard;
            } else {
                if (k1 >= minT) f = k1;
                else if (k2 >= minT) f = 0.0;
                else discard;
            }
        }
    }
    gl_FragColor = texture2D(tex, vec2(f, 0.0));
}
)";

static const char* const blurVertex = R"(attribute vec2 position;
attribute vec2 texCoord;
varying mediump vec2 v_pos;
varying mediump vec2 v_texCoord;
vec4 applyProjection(vec2 p);
void main()
{
    v_pos = position;
    v_texCoord = texCoord;
    gl_Position = applyProjection(position);
}
)";

// Weights gaussianX * gaussianY^(i*i), built by multiplying: the first
// multiplier is gaussianY, each next one gaussianY^2 times the one before.
// The loop has a constant bound, as GLSL ES asks; side stops it earlier.
static const char* const blurFragment = R"(uniform sampler2D tex;
uniform vec4 col;
uniform vec2 offset;
uniform vec2 blur_step;
uniform int side;
uniform float sigma;
uniform float gaussianX;
uniform float gaussianY;
varying mediump vec2 v_pos;
varying mediump vec2 v_texCoord;
void main()
{
    vec2 t = v_texCoord - offset;
    float g = gaussianX;
    float m = gaussianY;
    float c = g * texture2D(tex, t).a;
    float sum = g;
    for (int i = 1; i <= 128; i++) {
        if (i > side) break;
        g *= m;
        m *= gaussianY * gaussianY;
        vec2 d = float(i) * blur_step;
        c += g * (texture2D(tex, t + d).a + texture2D(tex, t - d).a);
        sum += 2.0 * g;
    }
    gl_FragColor = vec4(col.rgb, col.a * c / sum);
}
)";

const char* Canvas_ProgramSource(int program, bool fragment)
{
    switch (program) {
    case CANVAS_PROGRAM_LINEAR: return fragment ? linearFragment : gradientVertex;
    case CANVAS_PROGRAM_RADIAL: return fragment ? radialFragment : gradientVertex;
    case CANVAS_PROGRAM_BLUR: return fragment ? blurFragment : blurVertex;
    default: return nullptr;
    }
}
