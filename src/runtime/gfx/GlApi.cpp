/*
 * Fills the table of OpenGL function pointers by asking the given loader for each name.
 */
#include "runtime/gfx/GlApi.h"

namespace ls {

bool GlApi::Load(Loader loader, std::string& why) {
#define LS_GL_LOAD(type, member, name)                                  \
    member = reinterpret_cast<type>(loader(#name));                     \
    if (!member) {                                                      \
        why = "the OpenGL driver has no " #name " (OpenGL 3.3 needed)"; \
        return false;                                                   \
    }
    // The first function not found ends the load and is named in why; pointers set before it stay
    // set.
    LS_GL_FUNCTIONS(LS_GL_LOAD)
#undef LS_GL_LOAD
    return true;
}

}  // namespace ls
