#pragma once
#include <string>

#include "runtime/core/MathUtil.h"
#include "runtime/gfx/GlApi.h"

namespace ls {

// One linked GLSL program. Sources are written without a #version line: the header for the
// context is put in front (desktop GLSL 3.30 core here, GLSL ES 3.00 for a browser build).
class ShaderProgram {
public:
    static constexpr const char* kDesktopHeader = "#version 330 core\n";
    static constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False with the driver's log in `why`.
    bool Build(const GlApi& gl, const char* header, const char* vertex, const char* fragment, const std::string& name,
               std::string& why);
    void Use() const { gl_->UseProgram(program_); }
    GLint Uniform(const char* name) const { return gl_->GetUniformLocation(program_, name); }
    void Set(const char* name, int v) const { gl_->Uniform1i(Uniform(name), v); }
    void Set(const char* name, float v) const { gl_->Uniform1f(Uniform(name), v); }
    void Set(const char* name, const Vec2& v) const { gl_->Uniform2f(Uniform(name), v.x, v.y); }
    void Set(const char* name, const Vec3& v) const { gl_->Uniform3f(Uniform(name), v.x, v.y, v.z); }
    void Set(const char* name, const Vec4& v) const { gl_->Uniform4f(Uniform(name), v.x, v.y, v.z, v.w); }
    void Set(const char* name, const Mat4& m) const;
    // `count` elements of a vec4 array uniform from its first.
    void Set(const char* name, const Vec4* v, int count) const { gl_->Uniform4fv(Uniform(name), count, &v[0].x); }

private:
    GLuint Compile(GLenum type, const char* header, const char* source, const std::string& name, std::string& why);
    const GlApi* gl_ = nullptr;
    GLuint program_ = 0;
};

}  // namespace ls
