#pragma once
#include <string>

namespace ls {

// The renderer's GLSL, written in the subset that compiles both as GLSL 3.30 core and as
// GLSL ES 3.00 (ShaderProgram puts the #version line in front).
struct ShaderSources {
    // The world's and the far figures' shaders come in variants by what the frame has; the
    // header (desktop GLSL with its #defines) for a variant made of these bits.
    static constexpr int kShadows = 1, kPointLights = 2, kFog = 4, kWorldVariants = 8;
    static std::string WorldHeader(int variant);

    // Instanced low-poly meshes: flat colours from the material slots, the walk cycle, the sun
    // with its shadow map, ambient light, emission and exponential fog.
    static const char* const kWorldVertex;
    static const char* const kWorldFragment;
    // Far figures as camera-facing quads that show their atlas cell, lit as the world is.
    static const char* const kImpostorVertex;
    static const char* const kImpostorFragment;
    // The same vertex motion into the sun's depth map.
    static const char* const kShadowVertex;
    static const char* const kShadowFragment;
    // Instanced camera-facing or flat quads with procedural pictures: sprites, decals,
    // particles and lines.
    static const char* const kQuadVertex;
    static const char* const kQuadFragment;
};

}  // namespace ls
