#include "runtime/gfx/ShaderSources.h"

namespace ls {

// Instance layout (locations 4-11): model matrix columns, colour A, colour B, emission
// (rgb, a = 1 when the whole surface glows), walk (phase in radians, amount 0..1).
#define LS_WORLD_VERTEX_COMMON                                                                  \
    "layout(location = 0) in vec3 aPosition;\n"                                                 \
    "layout(location = 1) in vec3 aNormal;\n"                                                   \
    "layout(location = 2) in vec3 aColor;\n"                                                    \
    "layout(location = 3) in vec3 aPart;\n"                                                     \
    "layout(location = 4) in vec4 iModel0;\n"                                                   \
    "layout(location = 5) in vec4 iModel1;\n"                                                   \
    "layout(location = 6) in vec4 iModel2;\n"                                                   \
    "layout(location = 7) in vec4 iModel3;\n"                                                   \
    "layout(location = 8) in vec4 iColorA;\n"                                                   \
    "layout(location = 9) in vec4 iColorB;\n"                                                   \
    "layout(location = 10) in vec4 iEmission;\n"                                                \
    "layout(location = 11) in vec4 iWalk;\n"                                                    \
    "// Swings a limb about the x axis through its joint: arms against legs, left against right.\n" \
    "void Walk(inout vec3 p, inout vec3 n) {\n"                                                 \
    "    float joint = aPart.y;\n"                                                              \
    "    if (joint < 0.5 || iWalk.y <= 0.0) return;\n"                                          \
    "    float side = (joint < 1.5 || joint > 3.5) ? 1.0 : -1.0;\n"                             \
    "    float reach = joint < 2.5 ? 0.55 : 0.65;\n"                                            \
    "    float a = sin(iWalk.x) * iWalk.y * reach * side;\n"                                    \
    "    float c = cos(a), s = sin(a);\n"                                                       \
    "    float y = p.y - aPart.z;\n"                                                            \
    "    p = vec3(p.x, aPart.z + y * c - p.z * s, y * s + p.z * c);\n"                           \
    "    n = vec3(n.x, n.y * c - n.z * s, n.y * s + n.z * c);\n"                                 \
    "}\n"                                                                                       \
    "mat4 Model() { return mat4(iModel0, iModel1, iModel2, iModel3); }\n"                      \
    "vec3 Bob() { return vec3(0.0, abs(sin(iWalk.x)) * 0.05 * iWalk.y, 0.0); }\n"

const char* const ShaderSources::kWorldVertex =
    LS_WORLD_VERTEX_COMMON
    "uniform mat4 uViewProjection;\n"
    "uniform mat4 uLightViewProjection;\n"
    "uniform vec3 uNightGlow;\n"  // lit windows and lamps after dusk, whatever their material says
    "out vec3 vWorld;\n"
    "out vec3 vNormal;\n"
    "out vec3 vBase;\n"
    "out vec3 vEmission;\n"
    "out vec4 vLight;\n"
    "out float vReceive;\n"
    "void main() {\n"
    "    vec3 p = aPosition, n = aNormal;\n"
    "    Walk(p, n);\n"
    "    mat4 model = Model();\n"
    "    vReceive = iWalk.z;\n"
    "    vec4 world = model * vec4(p + Bob(), 1.0);\n"
    "    vWorld = world.xyz;\n"
    "    vNormal = normalize(mat3(model) * n);\n"
    "    float slot = aPart.x;\n"
    "    vEmission = vec3(0.0);\n"
    "    if (slot < 0.5) vBase = iColorA.rgb * aColor;\n"
    "    else if (slot < 1.5) vBase = iColorB.rgb * aColor;\n"
    "    else if (slot < 2.5) {\n"
    "        vBase = vec3(0.10, 0.12, 0.16);\n"
    "        vEmission = (iEmission.rgb + uNightGlow) * aColor.x;\n"
    "    } else vBase = aColor;\n"
    "    if (iEmission.a > 0.5) vEmission += iEmission.rgb;\n"
    "    vLight = uLightViewProjection * world;\n"
    "    gl_Position = uViewProjection * world;\n"
    "}\n";

const char* const ShaderSources::kWorldFragment =
    "in vec3 vWorld;\n"
    "in vec3 vNormal;\n"
    "in vec3 vBase;\n"
    "in vec3 vEmission;\n"
    "in vec4 vLight;\n"
    "in float vReceive;\n"
    "uniform vec3 uSunDirection;\n"  // where the light travels
    "uniform vec3 uSunColor;\n"
    "uniform vec3 uAmbient;\n"
    "uniform vec3 uCameraPosition;\n"
    "uniform float uFogDensity;\n"  // 0: no fog
    "uniform vec3 uFogColor;\n"
    "uniform float uShadowStrength;\n"  // 0: no shadows
    "uniform vec2 uShadowTexel;\n"
    "uniform sampler2DShadow uShadowMap;\n"
    "out vec4 fragColor;\n"
    "float Lit() {\n"
    "    float strength = uShadowStrength * vReceive;\n"
    "    if (strength <= 0.0) return 1.0;\n"
    "    vec3 c = vLight.xyz / vLight.w * 0.5 + 0.5;\n"
    "    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;\n"
    "    float sum = 0.0;\n"
    "    for (int i = 0; i < 4; ++i) {\n"
    "        vec2 o = vec2(float(i / 2) - 0.5, float(i - (i / 2) * 2) - 0.5) * uShadowTexel;\n"
    "        sum += texture(uShadowMap, vec3(c.xy + o, c.z));\n"
    "    }\n"
    "    return 1.0 - strength * (1.0 - sum * 0.25);\n"
    "}\n"
    "void main() {\n"
    "    vec3 n = normalize(vNormal);\n"
    "    float diffuse = max(dot(n, -uSunDirection), 0.0);\n"
    "    float shade = diffuse > 0.0 ? Lit() : 1.0;\n"
    "    vec3 color = vBase * (uAmbient + uSunColor * diffuse * shade) + vEmission;\n"
    "    if (uFogDensity > 0.0) {\n"
    "        float f = 1.0 - exp(-uFogDensity * distance(vWorld, uCameraPosition));\n"
    "        color = mix(color, uFogColor, clamp(f, 0.0, 1.0));\n"
    "    }\n"
    "    fragColor = vec4(color, 1.0);\n"
    "}\n";

const char* const ShaderSources::kShadowVertex =
    LS_WORLD_VERTEX_COMMON
    "uniform mat4 uLightViewProjection;\n"
    "void main() {\n"
    "    vec3 p = aPosition, n = aNormal;\n"
    "    Walk(p, n);\n"
    "    gl_Position = uLightViewProjection * (Model() * vec4(p + Bob(), 1.0));\n"
    "}\n";

const char* const ShaderSources::kShadowFragment =
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n";

// Quad instances: centre + picture, the quad's half axes, colour. The corner comes from
// gl_VertexID, so no vertex buffer but the instances is needed.
const char* const ShaderSources::kQuadVertex =
    "layout(location = 0) in vec4 iCentre;\n"  // xyz, w = picture
    "layout(location = 1) in vec4 iAxisU;\n"
    "layout(location = 2) in vec4 iAxisV;\n"
    "layout(location = 3) in vec4 iColor;\n"
    "uniform mat4 uViewProjection;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "out vec3 vWorld;\n"
    "flat out int vPicture;\n"
    "void main() {\n"
    "    vec2 uv = vec2(gl_VertexID == 1 || gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : 0.0,\n"
    "                   gl_VertexID == 2 || gl_VertexID == 4 || gl_VertexID == 5 ? 1.0 : 0.0);\n"
    "    vUv = uv;\n"
    "    vColor = iColor;\n"
    "    vPicture = int(iCentre.w + 0.5);\n"
    "    vec3 world = iCentre.xyz + iAxisU.xyz * (uv.x * 2.0 - 1.0) + iAxisV.xyz * (uv.y * 2.0 - 1.0);\n"
    "    vWorld = world;\n"
    "    gl_Position = uViewProjection * vec4(world, 1.0);\n"
    "}\n";

// Pictures: 0 solid, 1 soft dot, 2 ring, 3 cross, 4 blood, 5 landing, 6 streak, 7 flash,
// 8 circle (filled disc with a rim).
const char* const ShaderSources::kQuadFragment =
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in vec3 vWorld;\n"
    "flat in int vPicture;\n"
    "uniform vec3 uCameraPosition;\n"
    "uniform float uFogDensity;\n"
    "uniform vec3 uFogColor;\n"
    "out vec4 fragColor;\n"
    "float Disc(vec2 p, vec2 c, float r) { return 1.0 - smoothstep(r - 0.03, r, length(p - c)); }\n"
    "float Box(vec2 p, vec2 h) { vec2 d = abs(p) - h; return 1.0 - smoothstep(0.0, 0.03, max(d.x, d.y)); }\n"
    "void main() {\n"
    "    vec2 p = vUv * 2.0 - 1.0;\n"
    "    float r = length(p);\n"
    "    float a = 1.0;\n"
    "    if (vPicture == 1) a = pow(max(1.0 - r, 0.0), 1.5);\n"
    "    else if (vPicture == 2) a = smoothstep(0.72, 0.8, r) * (1.0 - smoothstep(0.92, 1.0, r));\n"
    "    else if (vPicture == 3) {\n"
    "        vec2 q = vec2(p.x + p.y, p.x - p.y) * 0.7071;\n"
    "        a = max(Box(q, vec2(0.95, 0.16)), Box(q, vec2(0.16, 0.95)));\n"
    "    } else if (vPicture == 4) {\n"
    "        a = max(Disc(p, vec2(0.0), 0.55), max(Disc(p, vec2(0.45, 0.3), 0.3), Disc(p, vec2(-0.4, -0.35), 0.28)));\n"
    "        a = max(a, max(Disc(p, vec2(-0.5, 0.5), 0.14), Disc(p, vec2(0.6, -0.55), 0.12)));\n"
    "    } else if (vPicture == 5) {\n"
    "        float ring = smoothstep(0.78, 0.82, r) * (1.0 - smoothstep(0.94, 0.98, r));\n"
    "        float h = max(max(Box(p - vec2(-0.3, 0.0), vec2(0.08, 0.45)), Box(p - vec2(0.3, 0.0), vec2(0.08, 0.45))),\n"
    "                      Box(p, vec2(0.3, 0.07)));\n"
    "        a = max(ring, h);\n"
    "    } else if (vPicture == 6) a = (1.0 - abs(p.x)) * (1.0 - smoothstep(0.6, 1.0, abs(p.y)));\n"
    "    else if (vPicture == 7) {\n"
    "        float star = max(1.0 - abs(p.x * p.y) * 12.0, 0.0) * max(1.0 - r, 0.0);\n"
    "        a = max(pow(max(1.0 - r, 0.0), 2.0), star);\n"
    "    } else if (vPicture == 8) a = Disc(p, vec2(0.0), 1.0) * (0.55 + 0.45 * smoothstep(0.75, 0.85, r));\n"
    "    vec4 c = vec4(vColor.rgb, vColor.a * a);\n"
    "    if (c.a <= 0.004) discard;\n"
    "    if (uFogDensity > 0.0) {\n"
    "        float f = 1.0 - exp(-uFogDensity * distance(vWorld, uCameraPosition));\n"
    "        c.rgb = mix(c.rgb, uFogColor, clamp(f, 0.0, 1.0));\n"
    "    }\n"
    "    fragColor = c;\n"
    "}\n";

#undef LS_WORLD_VERTEX_COMMON

}  // namespace ls
