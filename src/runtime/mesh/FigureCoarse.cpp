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
    // A face whose middle lies inside or against another box never shows (a sleeve's inner side
    // on the shirt, a trouser leg's top in the hips): it is left out.
    auto hidden = [&](size_t self, const Vec3& centre) {
        for (size_t o = 0; o < parts.size(); ++o) {
            if (o == self || parts[o].empty()) continue;
            const Vec3 lo = parts[o].lo - Vec3(1e-4f), hi = parts[o].hi + Vec3(1e-4f);
            if (glm::all(glm::greaterThanEqual(centre, lo)) && glm::all(glm::lessThanEqual(centre, hi))) return true;
        }
        return false;
    };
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
        const Vec3 lo = part.lo, hi = part.hi;
        const Vec3 p000{lo.x, lo.y, lo.z}, p100{hi.x, lo.y, lo.z}, p010{lo.x, hi.y, lo.z}, p110{hi.x, hi.y, lo.z};
        const Vec3 p001{lo.x, lo.y, hi.z}, p101{hi.x, lo.y, hi.z}, p011{lo.x, hi.y, hi.z}, p111{hi.x, hi.y, hi.z};
        // The box's faces as Mesh::AddBox winds them, less the bottom.
        const std::array<std::array<Vec3, 4>, 5> faces{{{p001, p101, p111, p011},
                                                        {p100, p000, p010, p110},
                                                        {p101, p100, p110, p111},
                                                        {p000, p001, p011, p010},
                                                        {p011, p111, p110, p010}}};
        for (const auto& f : faces)
            if (!hidden(p, (f[0] + f[1] + f[2] + f[3]) * 0.25f)) m.AddQuad(f[0], f[1], f[2], f[3]);
    }
    return m;
}

}  // namespace ls
