#include "runtime/gfx/ShaderSources.h"

#include "runtime/gfx/PointLightPicker.h"

#include <string>

namespace ls {

std::string ShaderSources::WorldHeader(int variant) {
    std::string h = "#version 330 core\n";
    h += (variant & kShadows) ? "#define LS_SHADOWS 1\n" : "#define LS_SHADOWS 0\n";
    h += (variant & kPointLights) ? "#define LS_POINT_LIGHTS 1\n" : "#define LS_POINT_LIGHTS 0\n";
    h += (variant & kFog) ? "#define LS_FOG 1\n" : "#define LS_FOG 0\n";
    // Without shadows or flashes a surface's light changes only with its normal, which is the
    // same all over a face of these flat-faced meshes, and with the fog's distance: the world
    // shader then lights each vertex once, not every pixel.
    h += !(variant & (kShadows | kPointLights)) ? "#define LS_VERTEX_LIT 1\n" : "#define LS_VERTEX_LIT 0\n";
    return h;
}

// Instance layout (locations 4-11): model matrix columns, colour A (a = the walk's lift),
// colour B (a = 1 when it receives shadows), emission (rgb, a = 1 when the whole surface
// glows), walk (sine and cosine of the arms' swing, then of the legs').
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
    "    if (joint < 0.5) return;\n"                                                            \
    "    float side = (joint < 1.5 || joint > 3.5) ? 1.0 : -1.0;\n"                             \
    "    vec2 swing = joint < 2.5 ? iWalk.xy : iWalk.zw;\n"                                     \
    "    float s = swing.x * side, c = swing.y;\n"                                              \
    "    float y = p.y - aPart.z;\n"                                                            \
    "    p = vec3(p.x, aPart.z + y * c - p.z * s, y * s + p.z * c);\n"                           \
    "    n = vec3(n.x, n.y * c - n.z * s, n.y * s + n.z * c);\n"                                 \
    "}\n"                                                                                       \
    "mat4 Model() { return mat4(iModel0, iModel1, iModel2, iModel3); }\n"                      \
    "vec3 Bob() { return vec3(0.0, iColorA.a, 0.0); }\n"

static_assert(PointLightPicker::kMaxLights == 8, "the world shader's point light arrays hold 8");
// The world's light, shared by the full figures' and the far figures' fragments so both look the
// same: the sun with its shadow map, ambient light, the brightest point lights and fog. The
// shader that takes it in declares vWorld, vLight and vReceive. It is built in every variant of
// LS_SHADOWS, LS_POINT_LIGHTS and LS_FOG (WorldHeader): a software rasteriser runs both sides of
// a branch, so a frame without shadows, flashes or fog would otherwise still pay for their
// lookups, their loop and their exponential at every pixel.
#define LS_WORLD_LIGHTING                                                                       \
    "#define LS_MAX_POINT_LIGHTS 8\n"                                                           \
    "uniform vec3 uSunDirection;\n"  /* where the light travels */                              \
    "uniform vec3 uSunColor;\n"                                                                 \
    "uniform vec3 uAmbient;\n"                                                                  \
    "uniform vec3 uCameraPosition;\n"                                                           \
    "uniform float uFogDensity;\n"  /* 0: no fog */                                             \
    "uniform vec3 uFogColor;\n"                                                                 \
    "uniform float uShadowStrength;\n"  /* 0: no shadows */                                     \
    "uniform vec2 uShadowTexel;\n"                                                              \
    "uniform sampler2DShadow uShadowMap;\n"                                                     \
    "uniform int uPointCount;\n"  /* lights in use */                                           \
    "uniform vec4 uPointPosition[LS_MAX_POINT_LIGHTS];\n"  /* xyz, w = range */                 \
    "uniform vec4 uPointColor[LS_MAX_POINT_LIGHTS];\n"  /* rgb times brightness */              \
    "uniform float uPointGain;\n"  /* lower by day, when the eye is used to the sun */          \
    "// Point lights cast no shadows; leaning the light towards the surface's normal keeps a flash\n" \
    "// from lighting the far side of a wall as brightly as the near one.\n"                    \
    "vec3 PointLights(vec3 n) {\n"                                                              \
    "#if !LS_POINT_LIGHTS\n"                                                                    \
    "    return vec3(0.0);\n"                                                                   \
    "#else\n"                                                                                   \
    "    vec3 sum = vec3(0.0);\n"                                                               \
    "    for (int i = 0; i < LS_MAX_POINT_LIGHTS; ++i) {\n"                                     \
    "        if (i >= uPointCount) break;\n"                                                    \
    "        vec3 d = uPointPosition[i].xyz - vWorld;\n"                                        \
    "        float dist = length(d);\n"                                                         \
    "        float x = dist / uPointPosition[i].w;\n"                                           \
    "        if (x >= 1.0) continue;\n"                                                         \
    "        // Zero with a flat slope at the range, so no ring shows where a light ends; the\n" \
    "        // divisor gathers the light near its source as a real one's would.\n"             \
    "        float fall = (1.0 - x * x) * (1.0 - x * x) / (1.0 + 4.0 * x * x);\n"               \
    "        // Facing is judged from a point a little above the light: a flash at knee height\n" \
    "        // still lights the street around it, not only the walls it faces.\n"              \
    "        vec3 toward = normalize(d + vec3(0.0, 0.3 * uPointPosition[i].w, 0.0));\n"         \
    "        float facing = dot(n, toward);\n"                                                  \
    "        sum += uPointColor[i].rgb * (fall * clamp(facing * 0.7 + 0.3, 0.0, 1.0));\n"       \
    "    }\n"                                                                                   \
    "    return sum * uPointGain;\n"                                                            \
    "#endif\n"                                                                                  \
    "}\n"                                                                                       \
    "float Lit() {\n"                                                                           \
    "#if !LS_SHADOWS\n"                                                                         \
    "    return 1.0;\n"                                                                         \
    "#else\n"                                                                                   \
    "    float strength = uShadowStrength * vReceive;\n"                                        \
    "    if (strength <= 0.0) return 1.0;\n"                                                    \
    "    vec3 c = vLight.xyz / vLight.w * 0.5 + 0.5;\n"                                         \
    "    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;\n" \
    "    float sum = 0.0;\n"                                                                    \
    "    for (int i = 0; i < 4; ++i) {\n"                                                       \
    "        vec2 o = vec2(float(i / 2) - 0.5, float(i - (i / 2) * 2) - 0.5) * uShadowTexel;\n" \
    "        sum += texture(uShadowMap, vec3(c.xy + o, c.z));\n"                                \
    "    }\n"                                                                                   \
    "    return 1.0 - strength * (1.0 - sum * 0.25);\n"                                         \
    "#endif\n"                                                                                  \
    "}\n"                                                                                       \
    "vec3 Shade(vec3 base, vec3 n, vec3 emission) {\n"                                          \
    "    float diffuse = max(dot(n, -uSunDirection), 0.0);\n"                                   \
    "    float shade = diffuse > 0.0 ? Lit() : 1.0;\n"                                          \
    "    vec3 color = base * (uAmbient + uSunColor * diffuse * shade + PointLights(n)) + emission;\n" \
    "#if LS_FOG\n"                                                                              \
    "    float f = 1.0 - exp(-uFogDensity * distance(vWorld, uCameraPosition));\n"              \
    "    color = mix(color, uFogColor, clamp(f, 0.0, 1.0));\n"                                  \
    "#endif\n"                                                                                  \
    "    return color;\n"                                                                       \
    "}\n"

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
    "#if LS_VERTEX_LIT\n"
    "out vec3 vColor;\n"
    LS_WORLD_LIGHTING
    "#endif\n"
    "void main() {\n"
    "    vec3 p = aPosition, n = aNormal;\n"
    "    Walk(p, n);\n"
    "    mat4 model = Model();\n"
    "    vReceive = iColorB.a;\n"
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
    "#if LS_VERTEX_LIT\n"
    "    vColor = Shade(vBase, vNormal, vEmission);\n"
    "#endif\n"
    "    gl_Position = uViewProjection * world;\n"
    "}\n";

const char* const ShaderSources::kWorldFragment =
    "in vec3 vWorld;\n"
    "in vec3 vNormal;\n"
    "in vec3 vBase;\n"
    "in vec3 vEmission;\n"
    "in vec4 vLight;\n"
    "in float vReceive;\n"
    LS_WORLD_LIGHTING
    "out vec4 fragColor;\n"
    "#if LS_VERTEX_LIT\n"
    "in vec3 vColor;\n"
    "void main() { fragColor = vec4(vColor, 1.0); }\n"
    "#else\n"
    "void main() { fragColor = vec4(Shade(vBase, normalize(vNormal), vEmission), 1.0); }\n"
    "#endif\n";

// Far figures: one camera-facing quad each, showing the atlas cell for the figure's kind, stride
// and the side the camera sees it from (FigureImpostor, picked per figure on the CPU), cut to
// the part of the cell the figure covers. The quad stands upright to the view through the
// figure's feet, brought a little towards the camera so that the ground in front never cuts its
// lower edge, and shrunk by as much, so it covers the same pixels. Four corners, drawn indexed.
const char* const ShaderSources::kImpostorVertex =
    "layout(location = 0) in vec4 iPlace;\n"     // feet xyz, w = heading (radians)
    "layout(location = 1) in vec4 iColorA;\n"    // rgb, a = scale
    "layout(location = 2) in vec4 iColorB;\n"    // rgb, a = the atlas row
    "layout(location = 3) in vec4 iEmission;\n"  // rgb, a = the atlas column
    "layout(location = 4) in vec4 iCell;\n"      // the covered part of the cell: left, bottom, right, top
    "uniform mat4 uViewProjection;\n"
    "uniform mat4 uLightViewProjection;\n"
    "uniform vec3 uCameraPosition;\n"
    "uniform vec4 uCell;\n"    // metres wide, metres high, the feet's height under the middle, the shift towards the camera
    "uniform vec2 uAtlas;\n"   // columns (views), rows
    "out vec2 vUv;\n"
    "out vec3 vWorld;\n"
    "out vec4 vLight;\n"
    "flat out vec3 vColorA;\n"
    "flat out vec3 vColorB;\n"
    "flat out vec3 vEmission;\n"
    "flat out vec2 vHeading;\n"  // sine and cosine
    "void main() {\n"
    "    vec2 corner = vec2(gl_VertexID == 1 || gl_VertexID == 2 ? 1.0 : 0.0, gl_VertexID >= 2 ? 1.0 : 0.0);\n"
    "    vec2 inCell = mix(iCell.xy, iCell.zw, corner);\n"
    "    float scale = iColorA.a;\n"
    "    vec3 feet = iPlace.xyz;\n"
    "    vec3 toward = feet + vec3(0.0, 0.9 * scale, 0.0) - uCameraPosition;\n"
    "    toward /= max(length(toward), 1e-4);\n"
    "    vec3 right = vec3(toward.z, 0.0, -toward.x);\n"
    "    float across = length(right);\n"
    "    right = across > 1e-4 ? right / across : vec3(1.0, 0.0, 0.0);\n"
    "    vec3 up = cross(toward, right);\n"
    "    float depth = dot(feet - uCameraPosition, toward);\n"
    "    float shrink = max(depth - uCell.w, 0.1) / max(depth, 0.1);\n"
    "    vec2 at = vec2((inCell.x - 0.5) * uCell.x, (inCell.y - 0.5) * uCell.y + uCell.z) * scale;\n"
    "    vec3 world = feet - toward * uCell.w + (right * at.x + up * at.y) * shrink;\n"
    "    vUv = vec2((iEmission.a + inCell.x) / uAtlas.x, (iColorB.a + inCell.y) / uAtlas.y);\n"
    "    vWorld = world;\n"
    "    vLight = uLightViewProjection * vec4(world, 1.0);\n"
    "    vColorA = iColorA.rgb;\n"
    "    vColorB = iColorB.rgb;\n"
    "    vEmission = iEmission.rgb;\n"
    "    vHeading = vec2(sin(iPlace.w), cos(iPlace.w));\n"
    "    gl_Position = uViewProjection * vec4(world, 1.0);\n"
    "}\n";

const char* const ShaderSources::kImpostorFragment =
    "in vec2 vUv;\n"
    "in vec3 vWorld;\n"
    "in vec4 vLight;\n"
    "flat in vec3 vColorA;\n"
    "flat in vec3 vColorB;\n"
    "flat in vec3 vEmission;\n"
    "flat in vec2 vHeading;\n"
    "const float vReceive = 1.0;\n"
    LS_WORLD_LIGHTING
    "uniform sampler2D uAtlasTexture;\n"
    "uniform vec4 uPalette[16];\n"  // rgb, a = colour slot (0 first colour, 1 second, else fixed)
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec4 t = texture(uAtlasTexture, vUv);\n"
    "    if (t.a < 0.5) discard;\n"
    "    vec4 paint = uPalette[int(t.r * 255.0 + 0.5)];\n"
    "    vec3 base = paint.a < 0.5 ? vColorA * paint.rgb : (paint.a < 1.5 ? vColorB * paint.rgb : paint.rgb);\n"
    "    vec2 nxz = t.gb * 2.0 - 1.0;\n"
    "    vec3 local = vec3(nxz.x, sqrt(max(1.0 - dot(nxz, nxz), 0.0)), nxz.y);\n"
    "    // From the figure's frame to the world's: the turn about y by its heading.\n"
    "    vec3 n = vec3(local.x * vHeading.y + local.z * vHeading.x, local.y, -local.x * vHeading.x + local.z * vHeading.y);\n"
    "    fragColor = vec4(Shade(base, n, vEmission), 1.0);\n"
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
// gl_VertexID, so no vertex buffer but the instances is needed. Each quad gets a number of its
// own from where it stands, so that ragged pictures (scorch marks, fire, smoke) differ.
const char* const ShaderSources::kQuadVertex =
    "layout(location = 0) in vec4 iCentre;\n"  // xyz, w = picture
    "layout(location = 1) in vec4 iAxisU;\n"  // xyz, w = the picture's parameter (0: its usual look)
    "layout(location = 2) in vec4 iAxisV;\n"
    "layout(location = 3) in vec4 iColor;\n"
    "uniform mat4 uViewProjection;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "out vec3 vWorld;\n"
    "flat out int vPicture;\n"
    "flat out float vSeed;\n"
    "flat out float vParam;\n"
    "void main() {\n"
    "    vec2 uv = vec2(gl_VertexID == 1 || gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : 0.0,\n"
    "                   gl_VertexID == 2 || gl_VertexID == 4 || gl_VertexID == 5 ? 1.0 : 0.0);\n"
    "    vUv = uv;\n"
    "    vColor = iColor;\n"
    "    vPicture = int(iCentre.w + 0.5);\n"
    "    vSeed = fract(sin(dot(iCentre.xyz, vec3(12.9898, 78.233, 37.719))) * 43758.5453);\n"
    "    vParam = iAxisU.w;\n"
    "    vec3 world = iCentre.xyz + iAxisU.xyz * (uv.x * 2.0 - 1.0) + iAxisV.xyz * (uv.y * 2.0 - 1.0);\n"
    "    vWorld = world;\n"
    "    gl_Position = uViewProjection * vec4(world, 1.0);\n"
    "}\n";

// Pictures (QuadPicture): 0 solid, 1 soft dot, 2 ring (the parameter: its band's share of the
// radius), 3 cross, 4 blood, 5 landing, 6 streak,
// 7 flash, 8 circle (filled disc with a rim), 9 scorch, 10 danger sign, 11 sector, 12 mine,
// 13 tracer, 14 fire ball, 15 smoke puff. p runs from -1 to 1 across the quad; most pictures
// give only coverage and take the tint's colour; the danger sign, mine and tracer shade their own
// colours (times the tint), and a fire ball burns white at its core while its tint is hot (green
// high) and only glows red when the tint has cooled.
const char* const ShaderSources::kQuadFragment =
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in vec3 vWorld;\n"
    "flat in int vPicture;\n"
    "flat in float vSeed;\n"
    "flat in float vParam;\n"
    "uniform vec3 uCameraPosition;\n"
    "uniform float uFogDensity;\n"
    "uniform vec3 uFogColor;\n"
    "out vec4 fragColor;\n"
    "float Disc(vec2 p, vec2 c, float r) { return 1.0 - smoothstep(r - 0.03, r, length(p - c)); }\n"
    "float Box(vec2 p, vec2 h) { vec2 d = abs(p) - h; return 1.0 - smoothstep(0.0, 0.03, max(d.x, d.y)); }\n"
    "float Hash(vec2 q) { return fract(sin(dot(q, vec2(127.1, 311.7))) * 43758.5453); }\n"
    "float Noise(vec2 q) {\n"
    "    vec2 i = floor(q), f = fract(q);\n"
    "    f = f * f * (3.0 - 2.0 * f);\n"
    "    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);\n"
    "}\n"
    "float Fbm(vec2 q) { return 0.55 * Noise(q) + 0.3 * Noise(q * 2.1 + 7.3) + 0.15 * Noise(q * 4.3 + 2.9); }\n"
    "// Noise round the edge of a disc: taken on a circle, so it closes up without a seam.\n"
    "float EdgeNoise(vec2 p, float freq) {\n"
    "    vec2 d = p / max(length(p), 1e-4);\n"
    "    return Fbm(d * freq + vSeed * 31.0);\n"
    "}\n"
    "// Signed distance to an upright triangle (apex at +y) of `size` from its centre.\n"
    "float Triangle(vec2 p, float size) {\n"
    "    const float k = 1.7320508;\n"
    "    p /= size;\n"
    "    p.x = abs(p.x) - 1.0;\n"
    "    p.y = p.y + 1.0 / k;\n"
    "    if (p.x + k * p.y > 0.0) p = vec2(p.x - k * p.y, -k * p.x - p.y) / 2.0;\n"
    "    p.x -= clamp(p.x, -2.0, 0.0);\n"
    "    return -length(p) * sign(p.y) * size;\n"
    "}\n"
    "void main() {\n"
    "    vec2 p = vUv * 2.0 - 1.0;\n"
    "    float r = length(p);\n"
    "    float a = 1.0;\n"
    "    vec3 rgb = vColor.rgb;\n"
    "    if (vPicture == 1) a = pow(max(1.0 - r, 0.0), 1.5);\n"
    "    else if (vPicture == 2) {\n"
    "        if (vParam > 0.0) {\n"
    "            // A band of the given share of the radius, its edges kept sharp at any size.\n"
    "            float aa = fwidth(r) * 1.5;\n"
    "            float inner = 1.0 - vParam;\n"
    "            a = smoothstep(inner - aa, inner, r) * (1.0 - smoothstep(1.0 - aa, 1.0, r));\n"
    "        } else a = smoothstep(0.72, 0.8, r) * (1.0 - smoothstep(0.92, 1.0, r));\n"
    "    }\n"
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
    "    else if (vPicture == 9) {\n"
    "        // Scorch: soot thickest at the middle, thinning out to a torn edge with flecks\n"
    "        // thrown beyond it.\n"
    "        float edge = 0.62 + 0.3 * EdgeNoise(p, 5.0) + 0.12 * (Noise(p * 9.0 + vSeed * 17.0) - 0.5);\n"
    "        float body = 1.0 - smoothstep(edge - 0.22, edge, r);\n"
    "        float flecks = step(0.8, Noise(p * 11.0 + vSeed * 5.0)) * (1.0 - smoothstep(0.7, 1.0, r));\n"
    "        float soot = 0.55 + 0.45 * (1.0 - smoothstep(0.0, edge, r)) * (0.7 + 0.3 * Fbm(p * 6.0 + vSeed * 9.0));\n"
    "        a = max(body * soot, flecks * 0.7);\n"
    "        rgb *= 0.8 + 0.4 * Noise(p * 7.0 + 3.0);\n"
    "    } else if (vPicture == 10) {\n"
    "        // Danger: a red-edged yellow triangle with a dark exclamation mark, its top at +v.\n"
    "        vec2 q = vec2(p.x, p.y + 0.12);\n"
    "        float d = Triangle(q, 0.95);\n"
    "        float outer = 1.0 - smoothstep(-0.02, 0.02, d);\n"
    "        float inner = 1.0 - smoothstep(-0.2, -0.16, d);\n"
    "        float mark = max(Box(q - vec2(0.0, 0.08), vec2(0.075, 0.28)), Disc(q, vec2(0.0, -0.36), 0.1));\n"
    "        rgb = mix(vec3(0.9, 0.08, 0.05), vec3(1.0, 0.82, 0.1), inner);\n"
    "        rgb = mix(rgb, vec3(0.08, 0.06, 0.04), mark * inner) * vColor.rgb;\n"
    "        a = outer;\n"
    "    } else if (vPicture == 11) {\n"
    "        // Sector: the watcher stands at the middle of the bottom edge (p = (0, -1)) and looks\n"
    "        // up the quad; the fan opens 45 degrees each way and reaches the top edge.\n"
    "        vec2 q = p - vec2(0.0, -1.0);\n"
    "        float dist = length(q) * 0.5;\n"  // 1 at the top edge
    "        float side = abs(atan(q.x, max(q.y, 1e-4)));\n"
    "        // How far inside the fan (quad widths), whichever of its edges or the quad's is nearest.\n"
    "        float toEdge = min(min(1.0 - dist, (0.7853982 - side) * dist), min(1.0 - abs(p.x), 1.0 - p.y) * 0.5);\n"
    "        if (q.y < 0.0) toEdge = -1.0;\n"
    "        float px = max(fwidth(toEdge), 1e-4);\n"
    "        float inside = smoothstep(0.0, px, toEdge);\n"
    "        float rim = 1.0 - smoothstep(0.02, 0.02 + px, toEdge);\n"
    "        a = inside * (0.26 + 0.12 * (1.0 - dist) + 0.6 * rim);\n"
    "    } else if (vPicture == 12) {\n"
    "        // Mine from above: a dark casing, a raised rim, the pressure plate and its red eye.\n"
    "        float casing = Disc(p, vec2(0.0), 0.95);\n"
    "        float rim = smoothstep(0.62, 0.7, r) * (1.0 - smoothstep(0.8, 0.88, r));\n"
    "        float plate = Disc(p, vec2(0.0), 0.45);\n"
    "        float eye = Disc(p, vec2(0.0), 0.14);\n"
    "        rgb = vColor.rgb * (0.55 + 0.5 * rim + 0.25 * plate + 0.15 * p.x * plate);\n"
    "        rgb = mix(rgb, vec3(1.0, 0.18, 0.1), eye);\n"
    "        a = casing * (0.85 + 0.15 * (1.0 - r));\n"
    "    } else if (vPicture == 13) {\n"
    "        // Tracer along v, head at p.y = 1: a white core in a coloured sheath, the tail fading.\n"
    "        float core = exp(-p.x * p.x * 5.0);\n"
    "        float along = (0.35 + 0.65 * smoothstep(-1.0, 0.6, p.y)) * (1.0 - smoothstep(0.9, 1.0, p.y)) * smoothstep(-1.0, -0.85, p.y);\n"
    "        rgb = mix(vColor.rgb, vec3(1.0, 1.0, 0.92), core * core * core);\n"
    "        a = min(core * along * 1.3, 1.0);\n"
    "    } else if (vPicture == 14) {\n"
    "        // Fire ball: a billowing edge round a hot core.\n"
    "        float edge = 0.7 + 0.3 * EdgeNoise(p, 3.0);\n"
    "        float body = 1.0 - smoothstep(edge * 0.55, edge, r + 0.2 * (Fbm(p * 4.0 + vSeed * 13.0) - 0.5));\n"
    "        float heat = clamp((1.0 - r / edge) * 1.3 + 0.5 * (Fbm(p * 5.0 + vSeed * 7.0) - 0.5), 0.0, 1.0);\n"
    "        rgb = vColor.rgb * (0.55 + 0.7 * heat) + vec3(0.45, 0.4, 0.3) * (heat * heat * heat * vColor.g);\n"
    "        a = body;\n"
    "    } else if (vPicture == 15) {\n"
    "        // Smoke puff: lumps of soft cloud, lit a little from above.\n"
    "        float n = Fbm(p * 2.5 + vSeed * 19.0);\n"
    "        a = clamp((1.0 - r) * 1.6 - 0.25 + (n - 0.5) * 0.9, 0.0, 1.0);\n"
    "        a *= a;\n"
    "        rgb *= 0.8 + 0.35 * p.y * 0.5 + 0.2 * n;\n"
    "    }\n"
    "    vec4 c = vec4(rgb, vColor.a * a);\n"
    "    if (c.a <= 0.004) discard;\n"
    "    if (uFogDensity > 0.0) {\n"
    "        float f = 1.0 - exp(-uFogDensity * distance(vWorld, uCameraPosition));\n"
    "        c.rgb = mix(c.rgb, uFogColor, clamp(f, 0.0, 1.0));\n"
    "    }\n"
    "    fragColor = c;\n"
    "}\n";

#undef LS_WORLD_VERTEX_COMMON
#undef LS_WORLD_LIGHTING

}  // namespace ls
