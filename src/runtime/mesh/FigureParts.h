#pragma once
#include "runtime/mesh/Mesh.h"

namespace ls {

// A figure cut at the belt, for units whose upper body turns on its own (a soldier aiming while
// its legs walk another way): the legs, shoes and hips below, everything else above. Both keep
// the figure's joints, so the walk cycle still swings arms and legs.
class FigureParts {
public:
    static Mesh Lower(const Mesh& figure);
    static Mesh Upper(const Mesh& figure);

private:
    static Mesh Cut(const Mesh& figure, bool lower);
};

}  // namespace ls
