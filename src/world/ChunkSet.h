#pragma once
#include <vector>

#include "runtime/scene/FieldTraits.h"

namespace ls {

// The chunk templates of one location type; each cell draws one element of the list it needs.
// Orientation at yaw 0: a block's front faces +z; a straight joins -x and +x; a corner joins +x
// and -z; a junction joins -x, +x and -z; a crossing joins all four sides.
struct ChunkSet {
    std::vector<TemplateRef> chunkObjects;
    std::vector<TemplateRef> chunkRoadsI;
    std::vector<TemplateRef> chunkRoadsL;
    std::vector<TemplateRef> chunkRoadsT;
    std::vector<TemplateRef> chunkRoadsX;
};
LS_DECLARE_RECORD(ChunkSet);

}  // namespace ls
