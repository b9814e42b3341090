/*
 * Moves its object once, at Start, to the middle of the generated map's row 0.
 */
#include "match/MapEdgeAnchor.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "world/GameMapGenerator.h"

namespace ls {

LS_CLASS(MapEdgeAnchor) { c.Field("Offset", &MapEdgeAnchor::Offset); }

void MapEdgeAnchor::Start() {
    const GameMapGenerator* gen = scene().FindFirst<GameMapGenerator>(true);
    if (!gen || gen->map.width <= 0 || gen->map.height <= 0) return;
    // Integer division: widths 8 and 9 both give column 4.
    gameObject().SetPosition(gen->CellCentre(gen->map.width / 2, 0) + Offset);
}

}  // namespace ls
