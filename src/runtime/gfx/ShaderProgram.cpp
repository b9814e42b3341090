/*
 * Compiles a vertex and a fragment shader behind a shared header, links them into one program and
 * passes the driver's log back on failure. Build must run before Use, Uniform or Set, because it
 * stores the GlApi pointer they call through. The destructor uses that pointer too, so the GlApi
 * must outlive this object.
 */
#include "runtime/gfx/ShaderProgram.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace ls {

ShaderProgram::~ShaderProgram() {
    if (gl_ && program_) gl_->DeleteProgram(program_);
}

GLuint ShaderProgram::Compile(GLenum type, const char* header, const char* source, const std::string& name,
                              std::string& why) {
    const GLuint shader = gl_->CreateShader(type);
    const char* parts[] = {header, source};
    // The header goes first because GLSL wants #version ahead of any other code. Null lengths mean
    // both strings end in a zero byte.
    gl_->ShaderSource(shader, 2, parts, nullptr);
    gl_->CompileShader(shader);
    GLint ok = 0;
    gl_->GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl_->GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so log.data() is a valid empty string even when the driver
        // reports no log.
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        gl_->GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        why = name + (type == GL_VERTEX_SHADER ? " vertex shader: " : " fragment shader: ") + log.data();
        gl_->DeleteShader(shader);
        return 0;
    }
    return shader;
}

bool ShaderProgram::Build(const GlApi& gl, const char* header, const char* vertex, const char* fragment,
                          const std::string& name, std::string& why) {
    gl_ = &gl;
    const GLuint vs = Compile(GL_VERTEX_SHADER, header, vertex, name, why);
    if (!vs) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header, fragment, name, why);
    if (!fs) {
        gl.DeleteShader(vs);
        return false;
    }
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vs);
    gl.AttachShader(program_, fs);
    gl.LinkProgram(program_);
    // An attached shader is only marked for deletion here and goes when the program does.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl.GetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        gl.GetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        why = name + " program: " + log.data();
        // The failed program stays in program_ for the destructor to delete.
        return false;
    }
    return true;
}

// GL_FALSE means no transpose: glm stores columns first, as GL expects. The value goes to the
// program in use, so call Use before Set.
void ShaderProgram::Set(const char* name, const Mat4& m) const {
    gl_->UniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace ls
