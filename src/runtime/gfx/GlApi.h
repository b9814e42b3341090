/*
 * Turns one macro list of OpenGL functions into a table of function pointers, so that the members
 * and any other expansion of the list stay in step. Each row hands a pointer type, a member name
 * and the GL symbol to whichever macro is given as X. The struct expands the list to declare its
 * members, null at first, and Load fills them through a lookup function given by the caller.
 * Loading has to come before any GL call; the drawing classes then keep a reference to the table
 * and make their calls through its members.
 */
#pragma once
#include <string>

#include <GL/glcorearb.h>

namespace ls {

// The OpenGL 3.3 core entry points the renderer uses, loaded through the window's loader
// (SDL_GL_GetProcAddress). Held by the renderer and passed down: no global function pointers,
// and every call used is also in OpenGL ES 3.0 / WebGL2.
#define LS_GL_FUNCTIONS(X)                                                      \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                  \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                               \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, glGetIntegerv)                         \
    X(PFNGLCLEARPROC, Clear, glClear)                                           \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                            \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                  \
    X(PFNGLENABLEPROC, Enable, glEnable)                                        \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                     \
    X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc)                               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                               \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                               \
    X(PFNGLCOLORMASKPROC, ColorMask, glColorMask)                               \
    X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                  \
    X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                               \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, glPolygonOffset)                   \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                            \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                         \
    X(PFNGLFINISHPROC, Finish, glFinish)                                        \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                            \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                   \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                            \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                            \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                   \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)             \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)    \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer) \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, glVertexAttribDivisor) \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, glDrawElementsInstanced) \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced, glDrawArraysInstanced) \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                      \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                      \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                   \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)          \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                      \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                   \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                      \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                      \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)       \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                   \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                            \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)    \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                               \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                               \
    X(PFNGLUNIFORM2FPROC, Uniform2f, glUniform2f)                               \
    X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f)                               \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                               \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv)                            \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)          \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                         \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                         \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                            \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                   \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                   \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)    \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D) \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)             \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers, glDrawBuffers)                         \
    X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                            \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)          \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers) \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)          \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample, glRenderbufferStorageMultisample)

// GpuMesh and ImpostorBatch hold this by reference and call through it in their destructors too,
// so the object must outlive them, and the GL context must still be current when they are
// destroyed. A new object holds only null pointers, and calling through one is undefined
// behaviour. On Windows a pointer fetched for one context is not guaranteed to work in another, so
// a table belongs with the context that was current while it was loaded.
struct GlApi {
// Makes a row into a data member and ignores the GL symbol. X(PFNGLCLEARPROC, Clear, glClear)
// becomes PFNGLCLEARPROC Clear = nullptr; so gl.Clear(mask) reads like a method call but goes
// through the pointer. The macro is undefined again right after its use, since it means something
// only inside this struct, while the list itself stays defined for the files that include this
// header.
#define LS_GL_DECLARE(type, member, name) type member = nullptr;
    // A function added as a row of the list becomes a member here with no further edit. Every row
    // but the last must end in a backslash with nothing after it, or the list is cut short there.
    // No semicolon follows the expansion because each declaration brings its own. The pointer type
    // in a row must belong to the same function as its symbol: the loader returns a bare void*, so
    // the compiler cannot notice a mismatch.
    LS_GL_FUNCTIONS(LS_GL_DECLARE)
#undef LS_GL_DECLARE

    using Loader = void* (*)(const char* name);
    // Loads every entry point; false with the first missing name in `why`.
    bool Load(Loader loader, std::string& why);
};

}  // namespace ls
