/*
 * Sorts a figure's triangles into two meshes by joint and by height against the belt; Lower and
 * Upper run the same test with opposite flags, so each whole triangle lands in exactly one half.
 */
#include "runtime/mesh/FigureParts.h"

#include <algorithm>

#include "runtime/mesh/FigureMesh.h"

namespace ls {

Mesh FigureParts::Lower(const Mesh& figure) { return Cut(figure, true); }

Mesh FigureParts::Upper(const Mesh& figure) { return Cut(figure, false); }

Mesh FigureParts::Cut(const Mesh& figure, bool lower) {
    // The hips box is the last piece below the belt; hands hang lower but belong to the arms.
    const float belt = FigureMesh::kHipY + 0.12f + 1e-4f;
    Mesh out;
    for (size_t i = 0; i + 2 < figure.indices.size(); i += 3) {
        const MeshVertex* v[3] = {&figure.vertices[figure.indices[i]], &figure.vertices[figure.indices[i + 1]],
                                  &figure.vertices[figure.indices[i + 2]]};
        // One vertex speaks for the triangle, because a face is pushed under a single paint state.
        const auto joint = static_cast<Joint>(static_cast<int>(v[0]->joint));
        const float top = std::max({v[0]->position.y, v[1]->position.y, v[2]->position.y});
        // A jointless triangle reaching above 0.9701 goes up whole; nothing is split.
        const bool isLower = joint == Joint::LeftLeg || joint == Joint::RightLeg || (joint == Joint::None && top <= belt);
        if (isLower != lower) continue;
        for (const MeshVertex* p : v) {
            out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
            out.vertices.push_back(*p);
        }
    }
    return out;
}

}  // namespace ls
