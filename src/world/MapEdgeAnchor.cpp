#include "world/MapEdgeAnchor.h"

#include <limits>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "world/GameMapGenerator.h"

namespace ls {

LS_CLASS(MapEdgeAnchor) {
    c.Field("Offset", &MapEdgeAnchor::Offset);
    c.Field("OnRoad", &MapEdgeAnchor::OnRoad);
}

void MapEdgeAnchor::Start() {
    const GameMapGenerator* gen = scene().FindFirst<GameMapGenerator>(true);
    if (!gen || gen->map.width <= 0 || gen->map.height <= 0) return;
    const Vec3 anchor = gen->CellCentre(gen->map.width / 2, 0) + Offset;
    if (!OnRoad) {
        gameObject().SetPosition(anchor);
        return;
    }
    const auto& type = gen->map.chunkType;
    float best = std::numeric_limits<float>::infinity();
    Vec3 at = anchor;
    for (int32_t x = 1; x + 1 < gen->map.width && static_cast<size_t>(x) < type.size(); ++x) {
        for (int32_t y = 1; y + 1 < gen->map.height && static_cast<size_t>(y) < type[x].size(); ++y) {
            if (type[x][y] != 1) continue;
            const Vec3 c = gen->CellCentre(x, y);
            const float d = (c.x - anchor.x) * (c.x - anchor.x) + (c.z - anchor.z) * (c.z - anchor.z);
            if (d < best) best = d, at = c + Vec3(0.0f, Offset.y, 0.0f);
        }
    }
    if (best < std::numeric_limits<float>::infinity()) gameObject().SetPosition(at);
}

}  // namespace ls
