#include "runtime/mesh/FigureCoarse.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "runtime/mesh/FigureMesh.h"

namespace ls {
namespace {

// The neck and head above this height read as one skin-coloured box, the rest of the unjointed
// body as another.
constexpr float kHeadCut = FigureMesh::kShoulderY + 0.05f;

struct Part {
    Vec3 lo{std::numeric_limits<float>::max()};
    Vec3 hi{-std::numeric_limits<float>::max()};
    float pivotY = 0.0f;
    // Surface area by (slot, colour): the box wears what covers most of the part.
    std::map<std::tuple<int, float, float, float>, float> paint;
    bool empty() const { return lo.x > hi.x; }
};

}  // namespace

Mesh FigureCoarse::Build(const Mesh& figure) {
    // Parts 0..4 are the joints (None, arms, legs); 5 is the head.
    std::array<Part, 6> parts;
    for (size_t i = 0; i + 2 < figure.indices.size(); i += 3) {
        const MeshVertex& a = figure.vertices[figure.indices[i]];
        const MeshVertex& b = figure.vertices[figure.indices[i + 1]];
        const MeshVertex& c = figure.vertices[figure.indices[i + 2]];
        auto joint = static_cast<size_t>(std::lround(a.joint));
        if (joint > 4) joint = 0;
        const float centreY = (a.position.y + b.position.y + c.position.y) / 3.0f;
        Part& part = parts[joint == 0 && centreY > kHeadCut ? 5 : joint];
        for (const MeshVertex* v : {&a, &b, &c}) {
            part.lo = glm::min(part.lo, v->position);
            part.hi = glm::max(part.hi, v->position);
        }
        part.pivotY = a.pivotY;
        const float area = 0.5f * glm::length(glm::cross(b.position - a.position, c.position - a.position));
        part.paint[{static_cast<int>(std::lround(a.slot)), a.color.x, a.color.y, a.color.z}] += area;
    }
    Mesh m;
    for (size_t p = 0; p < parts.size(); ++p) {
        const Part& part = parts[p];
        if (part.empty()) continue;
        auto best = part.paint.begin();
        for (auto it = part.paint.begin(); it != part.paint.end(); ++it)
            if (it->second > best->second) best = it;
        m.paint.slot = static_cast<ColorSlot>(std::get<0>(best->first));
        m.paint.color = Vec3(std::get<1>(best->first), std::get<2>(best->first), std::get<3>(best->first));
        m.paint.joint = static_cast<Joint>(p == 5 ? 0 : p);
        m.paint.pivotY = part.pivotY;
        m.AddBox(part.lo, part.hi, false);
    }
    return m;
}

}  // namespace ls
